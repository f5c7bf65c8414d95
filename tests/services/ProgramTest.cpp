// The verdan-services program: prints its URL, serves, stops on SIGTERM.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/net_TinyProxy.h"

// Declared by hand so the spawned child gets this process's environment unchanged.
extern char** environ;

namespace {

// Locates verdan-services beside the running test binary by reading the /proc/self/exe link and
// swapping its last path component; it returns "" when the link cannot be read, and access() then
// fails, so the tests skip.
std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  std::string self(buf, n);
  return self.substr(0, self.rfind('/')) + "/verdan-services";
}

struct Child {
  pid_t pid = -1;
  int out = -1;
  // Reads one byte at a time so nothing past the newline is consumed; it stops at the newline, at
  // end of pipe or on a read error, and returns the text without the newline.
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Returns the exit code, or -1 when the child ended by a signal, so a child killed by an
  // unhandled SIGTERM fails the check for 0.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    if (out >= 0) close(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The child's stdout is the pipe's write end and its stderr is /dev/null. The parent closes its
// copy of the write end, so ReadLine sees end of file once the child exits. args is taken by value
// so &a[0] gives writable char pointers for argv.
Child Spawn(std::vector<std::string> args) {
  Child c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // A failed spawn leaves pid at -1, which the tests' ASSERT_GT(c.pid, 0) catches.
  if (posix_spawn(&c.pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  c.out = fds[0];
  return c;
}

TEST(VerdanServicesProgram, PrintsItsUrlServesAndStops) {
  std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "not built: " << program;
  int port = Quillon::Testing::NetFreePort();
  Child c = Spawn({program, "--port", std::to_string(port), "--seed", "7", "--quiet"});
  ASSERT_GT(c.pid, 0);
  std::string url = c.ReadLine();
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(port));
  web::http::client::http_client client(url);
  auto rs = client.request(web::http::methods::GET, "/verdan/info").get();
  EXPECT_EQ(rs.status_code(), 200);
  EXPECT_EQ(rs.extract_json().get().at("seed").as_integer(), 7);
  // The program must treat SIGTERM as a normal stop and exit 0.
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 0);
}

TEST(VerdanServicesProgram, FreePortByDefaultAndBadArgumentsExitTwo) {
  std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "not built: " << program;
  Child c = Spawn({program, "--quiet"});
  ASSERT_GT(c.pid, 0);
  std::string url = c.ReadLine();
  EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  // SIGINT must also give exit status 0.
  kill(c.pid, SIGINT);
  EXPECT_EQ(c.Wait(), 0);

  // No ReadLine here: a bad port must exit with status 2 before printing a URL.
  Child bad = Spawn({program, "--port", "notaport"});
  ASSERT_GT(bad.pid, 0);
  EXPECT_EQ(bad.Wait(), 2);
}

}  // namespace
