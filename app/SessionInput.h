// Command lines of a `verdan run` session. On a terminal the line can be edited
// (left/right, backspace), earlier lines come back with up/down, and Tab completes
// the command word or, after "open ", a menu entry. Elsewhere (a pipe, a script)
// lines are read as they come.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace verdan_app {

class SessionInput {
 public:
  // Completions for the text typed so far (the whole line up to the cursor).
  using Completer = std::function<std::vector<std::string>(const std::string& typed)>;

  SessionInput(FILE* in, bool editing, Completer completer);

  // Reads the next line; false at end of input or when interrupted (Ctrl-C).
  bool ReadLine(const std::string& prompt, std::string& line);
  const std::vector<std::string>& History() const { return history_; }

  // Completion of `typed` from candidates: the candidates starting with it, and
  // their longest common start (at least `typed`).
  static std::string CommonStart(const std::string& typed, const std::vector<std::string>& candidates,
                                 std::vector<std::string>* matches = nullptr);

 private:
  bool ReadPlain(std::string& line);
  bool ReadEdited(const std::string& prompt, std::string& line);

  FILE* in_;
  bool editing_;
  Completer completer_;
  std::vector<std::string> history_;
};

// Set by SIGINT; the session leaves its loop (and long waits) when it is set.
bool SessionInterrupted();
void InstallInterruptHandler();

}  // namespace verdan_app
