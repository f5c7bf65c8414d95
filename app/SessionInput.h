// Command lines of a `verdan run` session. On a terminal the line is edited with
// libedit (emacs keys: arrows, Home, End, Delete, Backspace, Ctrl-U, Ctrl-W, Ctrl-A,
// Ctrl-E), earlier lines come back with up/down, also from earlier sessions (kept in
// a private file in the home), and Tab completes the command word or, after "open ",
// a menu entry. Elsewhere (a pipe, a script) lines are read as they come.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace verdan_app {

class SessionInput {
 public:
  // Completions for the text typed so far (the whole line up to the cursor).
  using Completer = std::function<std::vector<std::string>(const std::string& typed)>;

  // `editing` turns the line editor on (for a terminal); `historyPath`, when not
  // empty, is where the edited lines are kept from one session to the next.
  SessionInput(FILE* in, bool editing, Completer completer, std::string historyPath = "");
  ~SessionInput();
  SessionInput(const SessionInput&) = delete;
  SessionInput& operator=(const SessionInput&) = delete;

  // Reads the next line; false at end of input or when interrupted (Ctrl-C).
  [[nodiscard]] bool ReadLine(const std::string& prompt, std::string& line);
  // The lines read in this session and, when editing, those kept from earlier ones.
  const std::vector<std::string>& History() const { return history_; }

  // Completion of `typed` from candidates: the candidates starting with it, and
  // their longest common start (at least `typed`).
  static std::string CommonStart(const std::string& typed, const std::vector<std::string>& candidates,
                                 std::vector<std::string>* matches = nullptr);

  // The most lines the history file keeps.
  static constexpr size_t kHistoryLimit = 1000;

 private:
  struct Editor;

  bool ReadPlain(std::string& line);
  bool ReadEdited(const std::string& prompt, std::string& line);
  void LoadHistory();
  void SaveHistory();

  FILE* in_;
  bool editing_;
  Completer completer_;
  std::string historyPath_;
  std::vector<std::string> history_;
  std::unique_ptr<Editor> editor_;
};

// Set by SIGINT; the session leaves its loop (and long waits) when it is set.
bool SessionInterrupted();
void InstallInterruptHandler();

}  // namespace verdan_app
