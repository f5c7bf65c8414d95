/*
 * Spawns a program and feeds a string to its standard input from a writer thread. Meanwhile the
 * calling thread reads its standard output to end of file. It then reaps the child and loads
 * standard error from the file. VerdanProgramPath gives an empty string when the executable's own
 * path cannot be read.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace verdan_test {

std::string VerdanProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  std::string self(buf, (size_t)n);
  return self.substr(0, self.rfind('/')) + "/verdan";
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const std::map<std::string, std::string>& env, const std::string& errPath) {
  ProgramResult r;
  int out[2], in[2];
  if (pipe(out) != 0) return r;
  if (pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // These pipes have no close-on-exec flag, so the child closes all four originals after the dup2
  // steps. A stray write end of its own input would keep the child from seeing end of file.
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // Parent variables named in env are dropped, then only non-empty values are added back, so an
    // entry of HOME with "" removes HOME.
    if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
  }
  for (const auto& kv : env)
    if (!kv.second.empty()) vars.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends so its read loop sees end of file once the child and the
  // writer are done.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return r;
  }
  // The input is written beside the read of the output, so neither pipe fills up.
  std::thread writer([fd = in[1], input] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The SIGPIPE setting is process-wide. Ignoring it makes a write to a child that stopped
    // reading fail instead of ending the test program.
    sigaction(SIGPIPE, &ignore, nullptr);
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += (size_t)n;
    }
    // Closing the write end is what tells the child its input has ended.
    close(fd);
  });
  char chunk[4096];
  ssize_t n;
  while ((n = read(out[0], chunk, sizeof chunk)) > 0) r.out.append(chunk, (size_t)n);
  close(out[0]);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errPath);
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace verdan_test
