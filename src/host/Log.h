// Host log: one line per call, printf-style, with a level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Types.h"

class TavChartLog {
 public:
  enum Level { Normal = 0, Warning = 1, Error = 2 };

  // Wide forms (UTF-8 text on Linux) and 8-bit forms; both write one line.
  static void LogNormal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void LogWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void LogError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void LogNormalA(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void LogWarningA(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void LogErrorA(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  static void Write(Level level, const std::string& line);

  // Where lines go: the file "<dir>/verdan.log" (set by the host at start-up) and
  // optionally stderr.
  static void SetLogDirectory(const std::string& dir);
  static void SetEchoToStderr(bool on);

  // Test capture: every line written while a capture is active is also recorded.
  struct Line {
    Level level;
    std::string text;
  };
  static void StartCapture();
  static std::vector<Line> StopCapture();
  static std::vector<Line> CapturedLines();
};
