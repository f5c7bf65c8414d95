// The host's keyboard wizard: the pop-up list the user types into anywhere in the
// terminal. The installed keyboard shortcut provider (IKeyboardShortcut) adds its
// own rows to the list and is told which row the user chose.
//
// A provider takes part by also deriving from IKeyboardShortcutOperations; the
// wizard finds those operations on the provider installed with
// IKeyboardShortcut::SetKeyboardShortcut.
//
// Rows carry 64-bit item data: a 16-bit row kind in the low word and a 32-bit
// index in the high half (MakeWizardItemData). The wizard's own security rows use
// kind kWizardSecurityRow and the security identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostServices.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace Base {

constexpr uint16_t kWizardSecurityRow = 0x1771;
constexpr size_t kWizardMaxSecurityRows = 20;

inline uint64_t MakeWizardItemData(uint16_t kind, uint32_t index) { return ((uint64_t)index << 32) | kind; }
inline uint16_t WizardItemKind(uint64_t data) { return (uint16_t)(data & 0xFFFF); }
inline uint32_t WizardItemIndex(uint64_t data) { return (uint32_t)(data >> 32); }

// One row of the list: its cell texts, text colour and item data.
struct KeyboardWizardRow {
  std::vector<utility::string_t> texts;
  COLORREF color = 0x333333;
  uint64_t itemData = 0;
};

class KeyboardWizardGrid {
 public:
  int AddRow(const std::vector<utility::string_t>& texts, COLORREF color, uint64_t itemData);
  int GetRowCount() const { return (int)rows_.size(); }
  // Null out of range.
  const KeyboardWizardRow* GetRow(int row) const;
  void Clear() { rows_.clear(); }

 private:
  std::vector<KeyboardWizardRow> rows_;
};

class KeyboardWizard;

// What the wizard calls on the provider, in slot order after the destructor.
class IKeyboardShortcutOperations {
 public:
  virtual ~IKeyboardShortcutOperations() = default;
  // The user chose a row (kind 1) of the wizard; 1 when the provider handled it.
  virtual int OnKeyboard(int kind, KeyboardWizard* wizard) = 0;
  // Adds the provider's rows for the typed text; 0 for an empty text.
  virtual int Fill(KeyboardWizardGrid& grid, const utility::string_t& text) = 0;
  // Opens the workspace of the current security through the given window.
  virtual int OnGoTo(HWND hwnd) = 0;
  // The terminal's "jump" key.
  virtual int Jump() = 0;
  // Whether a workspace name of that kind is the system's own.
  virtual int IsSystem(const utility::string_t& text, int kind) = 0;
  // Opens the workspace of the current security, preferring an open trend view.
  virtual int OnGoTo() = 0;
};

class KeyboardWizard {
 public:
  static KeyboardWizard& Instance();

  // Lists the rows for the typed text: the provider's rows, then securities whose
  // code begins with the text (at most kWizardMaxSecurityRows). Returns the number
  // of rows.
  int Type(const utility::string_t& text);
  const KeyboardWizardGrid& GetGrid() const { return grid_; }
  const utility::string_t& GetText() const { return text_; }

  // The user picks a row: the provider is asked first (OnKeyboard, kind 1); a
  // security row the provider leaves becomes the wizard's current security.
  // 1 when someone handled the row, 0 for a row out of range or one nobody took.
  int Choose(int row);
  // The chosen row's item data; false when no row is chosen.
  bool GetChosenRow(uint64_t& itemData) const;
  // The security that the last chosen security row named (0 when none).
  int32_t GetChosenSecurity() const { return chosenSecurity_; }

  void Reset();

 private:
  KeyboardWizard() = default;
  KeyboardWizardGrid grid_;
  utility::string_t text_;
  int chosen_ = -1;
  int32_t chosenSecurity_ = 0;
};

// The provider's wizard operations, null when the installed provider has none.
IKeyboardShortcutOperations* GetKeyboardShortcutOperations();

}  // namespace Base
}  // namespace ORB
}  // namespace Quillon
