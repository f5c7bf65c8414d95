/*
 * Gives the fuzz targets one scratch home per process and two ways to parse input as JSON.
 * FuzzHome makes the folder once and points the host's home, account, registry and log globals
 * into it. WriteHomeFile builds its paths on that folder. ParseJson calls jsoncpp directly, while
 * ParseReply goes through the request layer's parser and turns its exceptions into false.
 */
#include "FuzzSupport.h"

#include <stdlib.h>

#include <memory>
#include <vector>

#include "host/Log.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "net/HttpJson.h"

namespace verdan_fuzz {

const std::string& FuzzHome() {
  static const std::string home = [] {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/verdan-fuzz-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* dir = mkdtemp(buf.data());
    // If mkdtemp fails, the home falls back to "/tmp/", so it always ends in '/'.
    std::string path = dir ? std::string(dir) + "/" : std::string("/tmp/");
    __main_home__ = path;
    __logon_account__ = "fuzz01";
    Quillon::Host::SetRegistryDirectory(path + "registry");
    TavChartLog::SetLogDirectory(path + "log");
    TavChartLog::SetEchoToStderr(false);
    return path;
  }();
  return home;
}

bool ParseJson(const uint8_t* data, size_t size, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const char* begin = reinterpret_cast<const char*>(data);
  return reader->parse(begin, begin + size, &out, &errors);
}

bool ParseReply(const uint8_t* data, size_t size, Json::Value& out) {
  if (size == 0) {  // an empty body reaches the owner as null
    out = Json::Value();
    return true;
  }
  try {
    out = Quillon::ORB::VERDAN::Net::ParseJsonCpp(Text(data, size));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool WriteHomeFile(const std::string& relative, const uint8_t* data, size_t size) {
  const std::string path = FuzzHome() + relative;
  // Keeps everything through the last '/'; "a/b.json" gives "<home>a/". With no slash, npos + 1
  // wraps to 0 and the string is empty.
  Quillon::Path::CreateDirectories(path.substr(0, path.rfind('/') + 1));
  return Quillon::Path::WriteFileAtomic(path, Text(data, size));
}

}  // namespace verdan_fuzz
