// verdan-services: the sample edition services as a program.
//   verdan-services [--port N] [--seed N] [--access-log FILE] [--quiet] [--fault-admin]
// Prints the base URL on the first line of standard output, then serves until
// SIGINT or SIGTERM.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "services/SampleServices.h"

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: verdan-services [--port N] [--seed N] [--access-log FILE] [--quiet] [--fault-admin]\n"
               "  --port N          listen on 127.0.0.1:N (default: a free port)\n"
               "  --seed N          sample data seed (default 20261213)\n"
               "  --access-log FILE append one line per request to FILE\n"
               "  --quiet           do not print access lines on standard output\n"
               "  --fault-admin     serve POST /__verdan/fault (test fault injection)\n");
}

bool ParseNumber(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  Quillon::Services::ServicesOptions options;
  options.accessLogToStdout = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    long v = 0;
    if (a == "--port" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1, 65535, v)) return Usage(), 2;
      options.port = static_cast<int>(v);
    } else if (a == "--seed" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 0, 4294967295L, v)) return Usage(), 2;
      options.seed = static_cast<unsigned>(v);
    } else if (a == "--access-log" && i + 1 < argc) {
      options.accessLogPath = argv[++i];
    } else if (a == "--quiet") {
      options.accessLogToStdout = false;
    } else if (a == "--fault-admin") {
      options.faultAdmin = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      Usage();
      return 2;
    }
  }

  // Block the stop signals before the listener's threads start, then wait for one.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  Quillon::Services::SampleServices services;
  if (!services.Start(options)) {
    std::fprintf(stderr, "verdan-services: cannot listen on 127.0.0.1%s\n",
                 options.port ? (":" + std::to_string(options.port)).c_str() : "");
    return 1;
  }
  std::printf("%s\n", services.BaseUrl().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "verdan-services: listening on %s (seed %u, %zu securities)\n", services.BaseUrl().c_str(),
               options.seed, services.Data().Securities().size());

  int sig = 0;
  sigwait(&stop, &sig);
  services.Stop();
  return 0;
}
