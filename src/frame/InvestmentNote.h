// Investment-note reminders of the bottom strip: the pending notes (filled by the
// note reply, read by the timer, hence locked), the identifiers of the notes
// already shown (kept in a profile file so that a note is not shown twice) and the
// pop-up that shows one note.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct InvestmentNote {
  utility::string_t code;  // security code ("600000.sh"), may be empty
  utility::string_t title;
  utility::string_t url;
};

// 32-bit identifier (FNV-1a) of the text "%s:%s" made of the note's code and URL.
uint32_t InvestmentNoteIdentifier(const InvestmentNote& note);

// Notes of a note reply: a record set with "seccode", "title" and "url"; rows
// without a URL are left out.
std::vector<InvestmentNote> ParseInvestmentNotes(const std::string& recordSet);

class InvestmentNoteList {
 public:
  void Add(const std::vector<InvestmentNote>& notes);
  // Takes the oldest pending note; false when none.
  bool PopNext(InvestmentNote& out);
  size_t Size() const;

 private:
  mutable std::mutex mutex_;  // guards notes_ (added by the download, taken on the UI thread)
  std::deque<InvestmentNote> notes_;
};

// Section "Notice": "InvestNote0".."InvestNote<n-1>" (newest first) and
// "CountNotice" = n, at most kMaxShown.
class ShownNoteStore {
 public:
  static constexpr int kMaxShown = 3000;
  explicit ShownNoteStore(const utility::string_t& path = utility::string_t()) : path_(path) {}
  void SetPath(const utility::string_t& path) { path_ = path; }
  const utility::string_t& GetPath() const { return path_; }
  // Reads the file (a missing file gives none; unreadable entries are skipped).
  void Load();
  bool IsShown(uint32_t id) const;
  // Puts the identifier first (dropping the oldest beyond kMaxShown) and writes the
  // file in one atomic replace. False when the file cannot be written.
  bool MarkShown(uint32_t id);
  const std::vector<uint32_t>& Ids() const { return ids_; }

 private:
  utility::string_t path_;
  std::vector<uint32_t> ids_;
};

// The note pop-up (298 x 185 pixels) in the bottom-right corner of an area.
class CORBRemarkNotify {
 public:
  static constexpr int kWidth = 298;
  static constexpr int kHeight = 185;
  ~CORBRemarkNotify();
  BOOL Create(HWND parent);
  // Where the pop-up goes for an area (the main view, or the desktop work area).
  static RECT Placement(const RECT& area);
  void Show(const InvestmentNote& note, const RECT& area);
  void Hide();
  bool IsVisible() const;
  const InvestmentNote& GetNote() const { return note_; }
  HWND GetSafeHwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
  InvestmentNote note_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
