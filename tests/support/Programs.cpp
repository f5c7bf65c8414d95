/*
 * Runs the command through popen with 2>&1 appended, so both streams arrive merged, then decodes
 * pclose's wait status.
 */
#include "support/Programs.h"

#include <sys/wait.h>

#include <cstdio>

namespace verdan_test {

int RunShell(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace verdan_test
