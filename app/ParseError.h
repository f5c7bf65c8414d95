// CLI11's errors in the words of the verdan programs ("--filter needs a value",
// "unexpected argument --bogus"); shared by verdan and verdan-services.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <string>

namespace verdan_app {

inline std::string DescribeParseError(const CLI::Error& e) {
  std::string what = e.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    // "--filter: 1 required TEXT missing", "--block: At least 2 required but received 1"
    size_t colon = what.find(": ");
    if (colon != std::string::npos) {
      std::string option = what.substr(0, colon);
      std::string rest = what.substr(colon + 2);
      bool atLeast = rest.compare(0, 9, "At least ") == 0;
      int n = std::atoi(rest.c_str() + (atLeast ? 9 : 0));
      if (n == 1 && (atLeast || rest.find("missing") != std::string::npos)) return option + " needs a value";
      if (n > 1) return option + " needs " + std::to_string(n) + " values";
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    size_t colon = what.find(": ");
    return "unexpected argument" + std::string(what.find("arguments") != std::string::npos ? "s " : " ") +
           (colon == std::string::npos ? what : what.substr(colon + 2));
  }
  return what;
}

}  // namespace verdan_app
