// Host log: one line per call to "<dir>/verdan.log", optional stderr echo, capture.
#include "host/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

struct LogState {
  std::mutex mutex;  // guards the members below and the writes to file
  std::string dir;
  FILE* file = nullptr;
  bool echo = false;
  bool capturing = false;
  std::vector<TavChartLog::Line> captured;
};

LogState& State() {
  static LogState* s = new LogState();  // lives through static destruction
  return *s;
}

const char* LevelName(TavChartLog::Level l) {
  switch (l) {
    case TavChartLog::Warning:
      return "WARN";
    case TavChartLog::Error:
      return "ERROR";
    default:
      return "INFO";
  }
}

void WriteV(TavChartLog::Level level, const char* fmt, va_list ap) {
  char stackBuf[1024];
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(stackBuf, sizeof stackBuf, fmt ? fmt : "", copy);
  va_end(copy);
  std::string line;
  if (n < 0) return;
  if ((size_t)n < sizeof stackBuf) {
    line.assign(stackBuf, (size_t)n);
  } else {
    line.resize((size_t)n + 1);
    vsnprintf(&line[0], line.size(), fmt, ap);
    line.resize((size_t)n);
  }
  TavChartLog::Write(level, line);
}

}  // namespace

// A line longer than this reaches the file and the terminal cut, with its full
// size: a reply that a parser rejects and logs must not copy megabytes into the log.
constexpr size_t kMaxWrittenLine = 16 * 1024;

void TavChartLog::Write(Level level, const std::string& line) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.capturing) s.captured.push_back({level, line});
  if (!s.file && !s.echo) return;
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
  const bool cut = line.size() > kMaxWrittenLine;
  int shown = static_cast<int>(cut ? kMaxWrittenLine : line.size());
  // Never half a UTF-8 sequence at the cut.
  while (cut && shown > 0 && (static_cast<unsigned char>(line[(size_t)shown]) & 0xC0) == 0x80) --shown;
  char tail[64] = "";
  if (cut) snprintf(tail, sizeof tail, " ... [cut, %zu bytes in all]", line.size());
  if (s.file) {
    fprintf(s.file, "%s [%s] %.*s%s\n", stamp, LevelName(level), shown, line.data(), tail);
    fflush(s.file);
  }
  if (s.echo) fprintf(stderr, "[%s] %.*s%s\n", LevelName(level), shown, line.data(), tail);
}

#define VERDAN_LOG_FN(name, level)               \
  void TavChartLog::name(const char* fmt, ...) { \
    va_list ap;                                  \
    va_start(ap, fmt);                           \
    WriteV(level, fmt, ap);                      \
    va_end(ap);                                  \
  }

VERDAN_LOG_FN(LogNormal, Normal)
VERDAN_LOG_FN(LogWarning, Warning)
VERDAN_LOG_FN(LogError, Error)
VERDAN_LOG_FN(LogNormalA, Normal)
VERDAN_LOG_FN(LogWarningA, Warning)
VERDAN_LOG_FN(LogErrorA, Error)

void TavChartLog::SetLogDirectory(const std::string& dir) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.file) {
    fclose(s.file);
    s.file = nullptr;
  }
  s.dir = dir;
  if (dir.empty()) return;
  // The log holds user names, request bodies and server replies: the folder and
  // the file are readable by their owner only, also when they existed before.
  mkdir(dir.c_str(), 0700);
  chmod(dir.c_str(), 0700);
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += "verdan.log";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  fchmod(fd, 0600);
  s.file = fdopen(fd, "a");
  if (!s.file) close(fd);
}

void TavChartLog::SetEchoToStderr(bool on) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.echo = on;
}

void TavChartLog::StartCapture() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = true;
  s.captured.clear();
}

std::vector<TavChartLog::Line> TavChartLog::StopCapture() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = false;
  std::vector<Line> out;
  out.swap(s.captured);
  return out;
}

std::vector<TavChartLog::Line> TavChartLog::CapturedLines() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.captured;
}
