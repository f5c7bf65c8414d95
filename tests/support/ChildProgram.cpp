/*
 * Starts one program with posix_spawn. Its standard output goes to a pipe the parent reads, its
 * standard error goes to a file, and its standard input can be a pipe. ReadSome is the only
 * reader: it appends to out_, which WaitForOutput searches and Wait returns. Kill and Wait both
 * reap the child and set reaped_. After that, Signal, Kill and Wait do nothing, and the destructor
 * no longer kills.
 */
#include "support/ChildProgram.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace verdan_test {

std::string BesideTest(const std::string& name) {
  char self[PATH_MAX];
  // readlink adds no terminator, so the string is built from the length n. On failure the bare
  // name is returned. For example, /b/tests/unit with "verdan" gives /b/tests/verdan.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string path(self, (size_t)n);
  return path.substr(0, path.rfind('/') + 1) + name;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errFile,
                           bool input)
    : errFile_(errFile) {
  int fds[2], in[2] = {-1, -1};
  // O_CLOEXEC keeps the parent's pipe ends out of the program after exec. The copies made onto
  // descriptors 0 and 1 do not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  if (input && pipe2(in, O_CLOEXEC) != 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input)
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // If the spawn fails, pid_ becomes -1 but outFd_ is still set below. The closed write end then
  // makes its reads see end of file.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed, or the pipe never reaches end of file after
  // the child exits.
  close(fds[1]);
  outFd_ = fds[0];
  if (input) {
    close(in[0]);
    inFd_ = in[1];
    signal(SIGPIPE, SIG_IGN);  // a child that has ended fails the write instead
  }
}

bool ChildProgram::SendLine(const std::string& line) {
  if (inFd_ < 0) return false;
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(inFd_, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

void ChildProgram::CloseInput() {
  if (inFd_ >= 0) close(inFd_);
  inFd_ = -1;
}

ChildProgram::~ChildProgram() {
  // Input is closed first so that a child reading standard input sees end of file.
  CloseInput();
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
}

bool ChildProgram::ReadSome(int timeoutMs) {
  pollfd p{outFd_, POLLIN, 0};
  // A timeout or a poll failure returns true, meaning still open with nothing read. Only end of
  // file or a read error returns false.
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[4096];
  ssize_t n = read(outFd_, buf, sizeof buf);
  if (n <= 0) return false;
  out_.append(buf, (size_t)n);
  return true;
}

bool ChildProgram::WaitForOutput(const std::string& text, std::chrono::milliseconds limit, size_t from) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (out_.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // Each read waits at most the time left, so the limit holds across many partial reads.
    if (left.count() <= 0 || !ReadSome((int)left.count())) return out_.find(text, from) != std::string::npos;
  }
  return true;
}

void ChildProgram::Signal(int sig) {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

bool ChildProgram::Kill() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  // WNOHANG returns 0 while the child runs. A return of the pid has already reaped an exited
  // child, so the result is false.
  bool running = waitpid(pid_, &status, WNOHANG) == 0;
  if (running) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    running = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  reaped_ = true;
  return running;
}

ChildProgram::Result ChildProgram::Wait(std::chrono::milliseconds limit) {
  Result r;
  if (pid_ <= 0 || reaped_) return r;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() > end) {
      r.timedOut = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    ReadSome(5);  // keeps the pipe drained while waiting
  }
  reaped_ = true;
  // What the child wrote before it ended.
  for (;;) {
    pollfd p{outFd_, POLLIN, 0};
    // Drains only what is already buffered, stopping at end of file or when nothing is ready.
    if (poll(&p, 1, 0) <= 0 || !ReadSome(0)) break;
  }
  r.out = out_;
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  std::ifstream err(errFile_);
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace verdan_test
