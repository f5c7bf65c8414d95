// The lock annotations of host/ThreadAnnotations.h, as the compiler sees them:
// small programs compiled with clang's thread-safety analysis must be refused
// when they touch guarded data without its lock (and accepted when they hold
// it), so a store annotated with them is really checked; gcc, which ignores the
// annotations, must compile them without a warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "support/Workbooks.h"

namespace {

// Each case is a member function of this store, one per line.
const char* const kStore = R"(#include "host/ThreadAnnotations.h"
#include <vector>
struct Store {
  Quillon::Mutex m;
  int value GUARDED_BY(m) = 0;
  mutable Quillon::SharedMutex s;
  std::vector<int> rows GUARDED_BY(s);
  void Locked() REQUIRES(m) { ++value; }
  template <int N>
  void Case();
};
)";

struct AnnotationCase {
  const char* name;
  const char* body;
  const char* refusal;  // the analysis' complaint; null: accepted
};

const AnnotationCase kCases[] = {
    {"write under the lock", "Quillon::MutexLock l(m); ++value; Locked();", nullptr},
    {"write without the lock", "++value;", "writing variable 'value' requires holding mutex 'm' exclusively"},
    {"read after the lock's scope", "{ Quillon::MutexLock l(m); } int v = value; (void)v;",
     "reading variable 'value' requires holding mutex 'm'"},
    {"call without the lock a function requires", "Locked();",
     "calling function 'Locked' requires holding mutex 'm' exclusively"},
    {"read under the shared lock", "Quillon::ReaderLock l(s); (void)rows.size();", nullptr},
    {"write under the shared lock", "Quillon::ReaderLock l(s); rows = {};",
     "writing variable 'rows' requires holding shared mutex 's' exclusively"},
    {"write under the exclusive lock", "Quillon::WriterLock l(s); rows = {1};", nullptr},
    {"unlocked reads, then the write under the lock",
     "{ Quillon::UnlockedReads r(s); (void)rows.size(); } Quillon::WriterLock l(s); rows = {};", nullptr},
    {"write in an unlocked-reads scope", "Quillon::UnlockedReads r(s); rows = {};",
     "writing variable 'rows' requires holding shared mutex 's' exclusively"},
    {"read without any lock", "(void)rows.size();", "reading variable 'rows' requires holding shared mutex 's'"},
};

// The store with the cases (all, or only those the analysis accepts); the line of
// each case in `lines`.
std::string StoreWithCases(bool acceptedOnly, std::vector<int>& lines) {
  std::string text = kStore;
  int line = (int)std::count(text.begin(), text.end(), '\n');
  int n = 0;
  for (const AnnotationCase& c : kCases) {
    ++n;
    if (acceptedOnly && c.refusal) continue;
    text += "template <> void Store::Case<" + std::to_string(n) + ">() { " + c.body + " }\n";
    lines.push_back(++line);
  }
  return text;
}

class ThreadAnnotationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/verdan-annotations-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    for (const auto& f : files_) unlink(f.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  // Writes the text as a source file; returns the file.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name + ".cpp";
    EXPECT_TRUE(Quillon::Path::WriteFileAtomic(path, text));
    files_.push_back(path);
    return path;
  }

  // Compiles the file for its diagnostics only; the exit status (-1: no compiler).
  static int Compile(const std::string& compiler, const std::vector<std::string>& flags, const std::string& file,
                     std::string& diagnostics) {
    std::vector<std::string> argv = {compiler, "-std=c++17", "-fsyntax-only", "-Werror", "-I" VERDAN_SOURCE_DIR "/src"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.push_back(file);
    return verdan_test::RunProgram(argv, nullptr, &diagnostics);
  }

  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(ThreadAnnotationsTest, ClangRefusesGuardedDataWithoutItsLock) {
  if (verdan_test::RunProgram({"clang++", "--version"}) == -1) GTEST_SKIP() << "no clang++ here";
  std::vector<int> lines;
  const std::string file = Write("cases", StoreWithCases(false, lines));
  std::string diagnostics;
  EXPECT_NE(Compile("clang++", {"-Wthread-safety"}, file, diagnostics), 0);
  // The diagnostics of each case: those on its line.
  for (size_t i = 0; i < lines.size(); ++i) {
    const AnnotationCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    const std::string at = file + ":" + std::to_string(lines[i]) + ":";
    std::string own;
    for (size_t p = diagnostics.find(at); p != std::string::npos; p = diagnostics.find(at, p + 1))
      own += diagnostics.substr(p, diagnostics.find('\n', p) - p) + "\n";
    if (!c.refusal)
      EXPECT_EQ(own, "");
    else
      EXPECT_NE(own.find(c.refusal), std::string::npos) << own;
  }
}

TEST_F(ThreadAnnotationsTest, GccCompilesTheAnnotatedStoreWithoutWarnings) {
  if (verdan_test::RunProgram({"g++", "--version"}) == -1) GTEST_SKIP() << "no g++ here";
  std::vector<int> lines;
  std::string diagnostics;
  EXPECT_EQ(Compile("g++", {"-Wall", "-Wextra", "-Wshadow"}, Write("gcc", StoreWithCases(true, lines)), diagnostics), 0)
      << diagnostics;
}

}  // namespace
