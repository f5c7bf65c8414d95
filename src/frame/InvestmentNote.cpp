/*
 * Turns note replies into notes, queues them, remembers which notes were shown and places the
 * pop-up. A note is identified by an FNV-1a hash of its code and URL. ShownNoteStore keeps those
 * identifiers newest first, at most kMaxShown, in section "Notice" of the profile file. Load reads
 * that section in a single pass, and MarkShown rewrites the whole list through one profile batch.
 * InvestmentNoteList is a mutex-guarded first-in-first-out queue between the reply handler and the
 * timer. CORBRemarkNotify is a hidden host window that Show moves to the bottom-right corner of an
 * area and titles with the note.
 */
#include "frame/InvestmentNote.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "host/Log.h"
#include "host/Profile.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr const char* kSection = "Notice";
constexpr const char* kCountKey = "CountNotice";
constexpr const char* kIdKey = "InvestNote%d";
}  // namespace

uint32_t InvestmentNoteIdentifier(const InvestmentNote& note) {
  const std::string text = Text::Format("%s:%s", note.code.c_str(), note.url.c_str());
  // 32-bit FNV-1a: start from the offset basis, then for each byte xor it in and multiply by the
  // FNV prime, wrapping modulo 2^32.
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<InvestmentNote> ParseInvestmentNotes(const std::string& recordSet) {
  std::vector<InvestmentNote> out;
  TavRecordSet rs;
  // A record set that does not load gives no notes at all.
  if (!rs.LoadText(recordSet)) return out;
  for (int row = 0; row < rs.GetRowCount(); ++row) {
    InvestmentNote n{rs.GetString(row, "seccode"), rs.GetString(row, "title"), rs.GetString(row, "url")};
    if (!n.url.empty()) out.push_back(n);
  }
  return out;
}

void InvestmentNoteList::Add(const std::vector<InvestmentNote>& notes) {
  std::lock_guard<std::mutex> lock(mutex_);
  notes_.insert(notes_.end(), notes.begin(), notes.end());
}

bool InvestmentNoteList::PopNext(InvestmentNote& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (notes_.empty()) return false;
  // The front is the oldest note, because Add appends at the back.
  out = notes_.front();
  notes_.pop_front();
  return true;
}

size_t InvestmentNoteList::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_.size();
}

// One pass over the file: the values of section "Notice" by lower-case key (the
// profile functions would read the whole file once per key).
static std::map<std::string, std::string> ReadNoticeSection(const std::string& path) {
  std::map<std::string, std::string> values;
  std::string text;
  if (!Path::ReadFile(path, text)) return values;
  bool inSection = false;
  size_t pos = 0;
  // Lines before any header or in other sections are ignored. Section names are compared without
  // case after stripping brackets and blanks. Keys are lower-cased, so "CountNotice" and
  // "countnotice" match, and emplace keeps the first value of a repeated key.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    const std::string line = Text::Trim(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line[0] == '[') {
      inSection = Text::EqualsNoCase(Text::Trim(line, "[] \t"), kSection);
      continue;
    }
    const size_t eq = line.find('=');
    if (inSection && eq != std::string::npos)
      values.emplace(Text::ToLowerAscii(Text::Trim(line.substr(0, eq))), Text::Trim(line.substr(eq + 1)));
  }
  return values;
}

void ShownNoteStore::Load() {
  ids_.clear();
  if (path_.empty()) return;
  const std::map<std::string, std::string> values = ReadNoticeSection(path_);
  auto countIt = values.find(Text::ToLowerAscii(kCountKey));
  // A missing count gives 0 and a larger one is capped at kMaxShown. atoi of non-numeric text
  // gives 0, and a negative count runs no iteration.
  const int count = countIt == values.end() ? 0 : std::min(atoi(countIt->second.c_str()), kMaxShown);
  for (int i = 0; i < count; ++i) {
    auto it = values.find(Text::ToLowerAscii(Text::Format(kIdKey, i)));
    if (it == values.end()) continue;
    const std::string& v = it->second;
    char* end = nullptr;
    unsigned long id = strtoul(v.c_str(), &end, 10);
    // Only a whole decimal number that fits 32 bits is taken. An empty value (as written for
    // blanked keys) or "12x" is skipped without stopping the loop.
    if (!v.empty() && end && !*end && id <= 0xFFFFFFFFul) ids_.push_back((uint32_t)id);
  }
}

bool ShownNoteStore::IsShown(uint32_t id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

bool ShownNoteStore::MarkShown(uint32_t id) {
  const size_t before = ids_.size();
  // Removing before inserting at the front keeps each identifier once, so marking an already shown
  // note moves it forward: [7, 5, 9] marked with 9 gives [9, 7, 5].
  ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
  ids_.insert(ids_.begin(), id);
  if (ids_.size() > (size_t)kMaxShown) ids_.resize(kMaxShown);
  // Without a path the in-memory list still changes, but nothing is written and the result is
  // false.
  if (path_.empty()) return false;
  Host::ProfileBatch batch(path_);
  for (size_t i = 0; i < ids_.size(); ++i) batch.Set(kSection, Text::Format(kIdKey, (int)i), std::to_string(ids_[i]));
  // Keys beyond the new count are left by an older, longer list: blank them.
  for (size_t i = ids_.size(); i < before; ++i) batch.Set(kSection, Text::Format(kIdKey, (int)i), "");
  batch.Set(kSection, kCountKey, std::to_string(ids_.size()));
  if (batch.Commit()) return true;
  TavChartLog::LogWarning("[ORBFrameBottom::ShowNote] cannot write %s", path_.c_str());
  return false;
}

CORBRemarkNotify::~CORBRemarkNotify() {
  // IsWindow guards against a handle whose window is already gone, for instance destroyed together
  // with its parent.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

BOOL CORBRemarkNotify::Create(HWND parent) {
  // The window procedure returns 0 for every message; the window stays hidden until Show.
  hwnd_ = Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent, "CORBRemarkNotify",
                                 "投资笔记");
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
  return hwnd_ != nullptr;
}

// Anchored to the area's bottom-right: the area {0, 0, 1920, 1040} gives {1622, 855, 1920, 1040}.
RECT CORBRemarkNotify::Placement(const RECT& area) {
  RECT rc;
  rc.right = area.right;
  rc.bottom = area.bottom;
  rc.left = area.right - kWidth;
  rc.top = area.bottom - kHeight;
  return rc;
}

void CORBRemarkNotify::Show(const InvestmentNote& note, const RECT& area) {
  // The note is stored even when there is no window, so GetNote reflects the last Show.
  note_ = note;
  if (!hwnd_) return;
  const RECT rc = Placement(area);
  MoveWindow(hwnd_, (int)rc.left, (int)rc.top, kWidth, kHeight, TRUE);
  SetWindowText(hwnd_, note.title);
  ::ShowWindow(hwnd_, SW_SHOW);
}

void CORBRemarkNotify::Hide() {
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
}

bool CORBRemarkNotify::IsVisible() const { return hwnd_ && IsWindowVisible(hwnd_); }

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
