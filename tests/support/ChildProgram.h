// A program the test starts as a child process (the `verdan` program, the sample
// services, helper programs): standard input from /dev/null (or, when asked, a pipe
// the test writes lines to), standard output read as it comes, standard error to a
// file. Signals, waits with a limit, exit status.
//
//   verdan_test::ChildProgram p(verdan_test::BesideTest("verdan"), {"--home", home, "logon"}, errFile);
//   verdan_test::ChildProgram::Result r = p.Wait(std::chrono::seconds(60));
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace verdan_test {

// A program built beside the test executable.
std::string BesideTest(const std::string& name);

class ChildProgram {
 public:
  struct Result {
    int status = -1;  // exit status, -1 when killed by a signal or not started
    int signal = 0;   // the signal that ended it
    bool timedOut = false;
    std::string out;  // standard output
    std::string err;  // standard error (the file's content)
  };

  // With `input`, the child's standard input is a pipe fed by SendLine.
  ChildProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errFile,
               bool input = false);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Reads standard output until it holds `text`; false when the limit passes or
  // the output ends first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit, size_t from = 0);
  // Writes a line to the child's standard input (a pipe only when asked for);
  // false when it cannot be written (the child has ended). CloseInput ends it.
  bool SendLine(const std::string& line);
  void CloseInput();
  const std::string& Output() const { return out_; }
  void Signal(int sig);
  // SIGKILL and reaps it; true when it was still running at the kill.
  bool Kill();
  // Waits for the end; after `limit` the child is killed (timedOut).
  Result Wait(std::chrono::milliseconds limit);

 private:
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int inFd_ = -1;
  bool reaped_ = false;
  std::string out_;
  std::string errFile_;
};

}  // namespace verdan_test
