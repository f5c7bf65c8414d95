// Start-up of the verdan program as a user meets it, each run a fresh process
// against the embedded sample services (as `make run` does):
//   init, new home      `verdan --home NEW init`: seeding a home that does not exist
//                       (target: under 2 s)
//   init, seeded home   the same on a home seeded before (nothing left to write)
//   run, new home       `verdan --home NEW run --script FILE` from the start to the
//                       session's first prompt ("verdan> " echoed before the first
//                       line of the script): seeding, services, logon, menu, rights,
//                       Initialize, frame, default workspace
//   run, used home      the same on a home an earlier session has used
// measured next to the floor of the same run: `verdan --version` (process start and
// the loading of the program's libraries). Prints the best and median times of each
// and their ratio to the floor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProgram.h"
#include "support/TestHome.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string VerdanProgram() {
  // The benchmarks live in <build>/bench, the program in <build>.
  std::string beside = verdan_test::BesideTest("");
  return beside + "../verdan";
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Figures {
  double best = 0, median = 0;
  int failures = 0;
};

Figures Rounds(int rounds, const std::function<double()>& one) {
  std::vector<double> times;
  Figures f;
  for (int i = 0; i < rounds; ++i) {
    double t = one();
    if (t < 0)
      ++f.failures;
    else
      times.push_back(t);
  }
  if (times.empty()) return f;
  std::sort(times.begin(), times.end());
  f.best = times.front();
  f.median = times[times.size() / 2];
  return f;
}

// Seconds until `text` appears on the program's standard output (-1 when it does
// not within a minute, or the program fails); the program is then left to finish.
double UntilOutput(const std::vector<std::string>& args, const std::string& text, const std::string& errFile) {
  const auto start = Clock::now();
  verdan_test::ChildProgram p(VerdanProgram(), args, errFile);
  if (!p.WaitForOutput(text, std::chrono::seconds(60))) {
    fprintf(stderr, "no \"%s\" from verdan %s (see %s)\n", text.c_str(), args.back().c_str(), errFile.c_str());
    p.Kill();
    return -1;
  }
  const double t = Seconds(start);
  verdan_test::ChildProgram::Result r = p.Wait(std::chrono::seconds(120));
  return r.status == 0 ? t : -1;
}

double WholeRun(const std::vector<std::string>& args, const std::string& errFile) {
  const auto start = Clock::now();
  verdan_test::ChildProgram p(VerdanProgram(), args, errFile);
  verdan_test::ChildProgram::Result r = p.Wait(std::chrono::seconds(60));
  return r.status == 0 ? Seconds(start) : -1;
}

void Print(const char* what, const Figures& f, double floor) {
  std::string ratio = floor > 0 ? std::to_string(f.median / floor).substr(0, 5) + " x floor" : "";
  printf("%-22s best %7.3f s  median %7.3f s  %s%s\n", what, f.best, f.median, ratio.c_str(),
         f.failures ? "  (FAILED runs)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  verdan_test::TempDir dir;
  const std::string err = dir.path() + "stderr.txt";
  const std::string script = dir.path() + "session.txt";
  std::ofstream(script) << "left\n";
  int homes = 0;
  auto newHome = [&] { return dir.path() + "home" + std::to_string(++homes) + "/"; };

  Figures floor = Rounds(rounds, [&] { return WholeRun({"--version"}, err); });
  Figures initNew = Rounds(rounds, [&] { return WholeRun({"--home", newHome(), "init"}, err); });
  const std::string seeded = newHome();
  WholeRun({"--home", seeded, "init"}, err);
  Figures initSeeded = Rounds(rounds, [&] { return WholeRun({"--home", seeded, "init"}, err); });
  Figures runNew = Rounds(rounds, [&] {
    return UntilOutput({"--home", newHome(), "run", "--script", script}, "verdan> ", err);
  });
  const std::string used = newHome();
  UntilOutput({"--home", used, "run", "--script", script}, "verdan> ", err);
  Figures runUsed = Rounds(rounds, [&] {
    return UntilOutput({"--home", used, "run", "--script", script}, "verdan> ", err);
  });

  printf("verdan start-up, %d rounds each (program %s)\n", rounds, VerdanProgram().c_str());
  Print("floor: --version", floor, 0);
  Print("init, new home", initNew, floor.median);
  Print("init, seeded home", initSeeded, floor.median);
  Print("run to prompt, new", runNew, floor.median);
  Print("run to prompt, used", runUsed, floor.median);
  printf("target: a new home seeded in under 2 s: %s (median %.3f s)\n", initNew.median < 2.0 ? "met" : "MISSED",
         initNew.median);
  const int failures = floor.failures + initNew.failures + initSeeded.failures + runNew.failures + runUsed.failures;
  return failures ? 1 : 0;
}
