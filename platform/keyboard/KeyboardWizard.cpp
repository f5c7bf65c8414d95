// The host's keyboard wizard list.
#include "host/KeyboardWizard.h"

#include "host/FrameWindows.h"
#include "host/Quotes.h"
#include "host/Window.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace Base {

namespace {
// The class and module names are handed to SetStock together with the chosen security when a
// security row is chosen.
constexpr const char* kWizardClass = "_Tutu@Keyboard__";
constexpr const char* kWizardModule = "__Tutu@键盘精灵__";
constexpr UINT kMsgKeyboardOK = 25845;  // the document area's keyboard-choice message
}  // namespace

// Rows are numbered from 0 in the order they are added, so the returned index is the new row's
// position: the third row added returns 2.
int KeyboardWizardGrid::AddRow(const std::vector<utility::string_t>& texts, COLORREF color, uint64_t itemData) {
  KeyboardWizardRow r;
  r.texts = texts;
  r.color = color;
  r.itemData = itemData;
  rows_.push_back(std::move(r));
  return (int)rows_.size() - 1;
}

// Any index outside the rows gives null, including the -1 that chosen_ holds when nothing is
// chosen, so GetChosenRow and Choose need no range checks of their own.
const KeyboardWizardRow* KeyboardWizardGrid::GetRow(int row) const {
  return row >= 0 && row < (int)rows_.size() ? &rows_[row] : nullptr;
}

// The cast yields null when the registered shortcut object does not implement the operations
// interface; callers then skip the shortcut step.
IKeyboardShortcutOperations* GetKeyboardShortcutOperations() {
  return dynamic_cast<IKeyboardShortcutOperations*>(IKeyboardShortcut::GetKeyboardShortcut());
}

// One wizard is shared by every caller, built on first use.
KeyboardWizard& KeyboardWizard::Instance() {
  static KeyboardWizard wizard;
  return wizard;
}

void KeyboardWizard::Reset() {
  grid_.Clear();
  text_.clear();
  chosen_ = -1;
  chosenSecurity_ = 0;
}

// Each call rebuilds the list from scratch. Shortcut rows come first from Fill, then securities
// whose code starts with the text, ignoring case, market by market in table order. The cap of
// kWizardMaxSecurityRows counts across all markets together. Empty text adds no securities.
int KeyboardWizard::Type(const utility::string_t& text) {
  grid_.Clear();
  chosen_ = -1;
  text_ = text;
  if (IKeyboardShortcutOperations* ops = GetKeyboardShortcutOperations()) ops->Fill(grid_, text);
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  if (quotes && !text.empty()) {
    size_t added = 0;
    for (int m = 0; m < quotes->GetMarketCount() && added < kWizardMaxSecurityRows; ++m) {
      for (const tagStockIndex& s : quotes->GetMarketTable(m)) {
        if (added >= kWizardMaxSecurityRows) break;
        if (!Quillon::Text::StartsWithNoCase(s.Code(), text)) continue;
        grid_.AddRow({s.Symbol(), s.Name(), ""}, 0x333333, MakeWizardItemData(kWizardSecurityRow, (uint32_t)s.id));
        ++added;
      }
    }
  }
  return grid_.GetRowCount();
}

bool KeyboardWizard::GetChosenRow(uint64_t& itemData) const {
  const KeyboardWizardRow* row = grid_.GetRow(chosen_);
  if (!row) return false;
  itemData = row->itemData;
  return true;
}

// chosen_ is set before OnKeyboard runs, so the shortcut operations can read the row through
// GetChosenRow on this wizard. When they handle it, 1 is returned at once and the security steps
// are skipped.
int KeyboardWizard::Choose(int row) {
  const KeyboardWizardRow* r = grid_.GetRow(row);
  if (!r) return 0;
  chosen_ = row;
  if (IKeyboardShortcutOperations* ops = GetKeyboardShortcutOperations())
    if (ops->OnKeyboard(1, this)) return 1;
  // Only security rows go on from here; their item data carries the id that is looked up again in
  // the quote tables.
  if (WizardItemKind(r->itemData) != kWizardSecurityRow) return 0;
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  IGlobalHQData* context = HQInterface::GetInstance()->GetGlobalHQData();
  const tagStockIndex* stock = quotes ? quotes->GetIndexByID((int32_t)WizardItemIndex(r->itemData)) : nullptr;
  if (!stock) return 0;
  chosenSecurity_ = stock->id;
  if (context) context->SetStock(kWizardClass, kWizardModule, *stock);
  // The document area routes the choice to a workspace that shows it.
  if (HWND client = Quillon::Host::GetMDIClientWindow())
    PostMessage(client, kMsgKeyboardOK, reinterpret_cast<WPARAM>(stock), 0);
  return 1;
}

}  // namespace Base
}  // namespace ORB
}  // namespace Quillon
