// verdan-services: the sample edition services as a program.
//   verdan-services [--port N] [--seed N] [--access-log FILE] [--quiet] [--fault-admin]
// Prints the base URL on the first line of standard output, then serves until
// SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ParseError.h"
#include "services/SampleServices.h"

int main(int argc, char** argv) {
  Quillon::Services::ServicesOptions options;
  options.accessLogToStdout = true;
  CLI::App app(
      "The sample edition services: prints the base URL on the first line, then serves until SIGINT or "
      "SIGTERM.",
      "verdan-services");
  app.get_formatter()->column_width(28);
  app.add_option("--port", options.port, "listen on 127.0.0.1:N (default: a free port)")
      ->type_name("N")
      ->check(CLI::Range(1, 65535));
  app.add_option("--seed", options.seed, "sample data seed")->type_name("N")->default_str(std::to_string(options.seed));
  app.add_option("--access-log", options.accessLogPath, "append one line per request to FILE")->type_name("FILE");
  bool quiet = false;
  app.add_flag("--quiet", quiet, "do not print access lines on standard output");
  app.add_flag("--fault-admin", options.faultAdmin, "serve POST /__verdan/fault (test fault injection)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::Error& e) {
    std::fprintf(stderr, "verdan-services: %s\nrun \"verdan-services --help\" for the options\n",
                 verdan_app::DescribeParseError(e).c_str());
    return 2;
  }
  if (quiet) options.accessLogToStdout = false;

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
