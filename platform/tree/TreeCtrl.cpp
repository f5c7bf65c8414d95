/*
 * Provides a tree control held entirely in memory, where each item is a Node owned by its parent
 * through unique_ptr under a hidden root, and an HTREEITEM is simply that Node's address. Every
 * call turns a handle back into a node through NodeOf, which searches the live tree, so handles
 * not found there yield null or FALSE. The window's procedure returns 0 for every message, and
 * rows, rectangles and hit tests are computed from the expanded flags, the firstVisible_ scroll
 * row, itemHeight_ and fixed pixel widths. Clicks are reported to the parent as WM_NOTIFY, with
 * the point kept in lastInput_.
 */
#include "host/TreeCtrl.h"

#include <algorithm>
#include <functional>

#include "chart/WidgetRegistry.h"
#include "host/SysKit.h"
#include "host/Window.h"

struct TavTreeCtrl::Node {
  utility::string_t text;
  uintptr_t data = 0;
  bool expanded = false;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  int Depth() const {
    // Counting starts at -1, so top-level items (whose parent is the root) get depth 0 and the
    // root itself gets -1.
    int d = -1;
    for (const Node* p = parent; p; p = p->parent) ++d;
    return d;
  }
};

namespace {
// These are pixel sizes; label width is estimated as character count times 12 rather than
// measured.
constexpr int kIndent = 19;
constexpr int kCharWidth = 12;

HTREEITEM Handle(const void* n) { return reinterpret_cast<HTREEITEM>(const_cast<void*>(n)); }

}  // namespace

TavTreeCtrl::TavTreeCtrl() : root_(new Node()) {
  root_->expanded = true;
  Quillon::UI::Widgets::AddTree(this);
}

TavTreeCtrl::~TavTreeCtrl() {
  Quillon::UI::Widgets::RemoveTree(this);
  if (m_hWnd) DestroyWindow(m_hWnd);
}

BOOL TavTreeCtrl::Create(DWORD style, const RECT& rc, HWND parent, UINT id) {
  // A second Create fails, as does one with an invalid parent.
  if (m_hWnd || !IsWindow(parent)) return FALSE;
  style_ = style;
  parent_ = parent;
  id_ = id;
  m_hWnd =
      Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent, "SysTreeView32");
  // This runs even if window creation failed, so rc_ still records the size used for rows and hit
  // tests.
  MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  // A created tree is shown with its parent (as a visible child control).
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_SHOW);
  return m_hWnd ? TRUE : FALSE;
}

TavTreeCtrl::Node* TavTreeCtrl::NodeOf(HTREEITEM item) const {
  // TVI_ROOT maps to the hidden root, which most setters then reject.
  if (item == TVI_ROOT) return root_.get();
  if (!item) return nullptr;
  Node* target = reinterpret_cast<Node*>(item);
  // The search is depth-first over the whole tree, O(n) per lookup, and compares addresses only,
  // so target is never dereferenced unless found.
  std::function<bool(Node*)> find = [&](Node* n) {
    for (auto& c : n->children)
      if (c.get() == target || find(c.get())) return true;
    return false;
  };
  return find(root_.get()) ? target : nullptr;
}

bool TavTreeCtrl::IsItem(HTREEITEM item) const { return item != TVI_ROOT && NodeOf(item) != nullptr; }

// The insert-after handle is ignored: the new item always becomes the last child.
HTREEITEM TavTreeCtrl::InsertItem(const utility::string_t& text, HTREEITEM parent, HTREEITEM) {
  Node* p = NodeOf(parent);
  if (!p) return nullptr;
  std::unique_ptr<Node> n(new Node());
  n->text = text;
  n->parent = p;
  Node* raw = n.get();
  p->children.push_back(std::move(n));
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);  // a new row shows at the next paint
  return Handle(raw);
}

BOOL TavTreeCtrl::DeleteItem(HTREEITEM item) {
  Node* n = NodeOf(item);
  if (!n) return FALSE;
  std::function<bool(Node*, Node*)> inside = [&](Node* sub, Node* x) {
    if (sub == x) return true;
    for (auto& c : sub->children)
      if (inside(c.get(), x)) return true;
    return false;
  };
  // Selection and drop highlight are cleared before the subtree is freed whenever they lie inside
  // it, so neither is left pointing at a deleted node.
  if (selected_ && inside(n, selected_)) selected_ = nullptr;
  if (dropHilite_ && inside(n, dropHilite_)) dropHilite_ = nullptr;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
  // Deleting TVI_ROOT removes every item but keeps the root itself.
  if (n == root_.get()) {
    root_->children.clear();
    firstVisible_ = 0;
    return TRUE;
  }
  auto& sib = n->parent->children;
  // Erasing the owning unique_ptr frees the whole subtree, so n is invalid after this line.
  sib.erase(std::find_if(sib.begin(), sib.end(), [n](const std::unique_ptr<Node>& c) { return c.get() == n; }));
  // This clamps the scroll row to the last visible row: with 10 visible rows, a firstVisible_ of
  // 12 becomes 9, and an empty tree resets it to 0.
  firstVisible_ = std::min(firstVisible_, GetVisibleItems().empty() ? 0 : GetVisibleItems().size() - 1);
  return TRUE;
}

BOOL TavTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  Node* n = NodeOf(item);
  // The root holds no data; GetItemData on TVI_ROOT returns the root's 0.
  if (!n || n == root_.get()) return FALSE;
  n->data = data;
  return TRUE;
}

uintptr_t TavTreeCtrl::GetItemData(HTREEITEM item) const {
  Node* n = NodeOf(item);
  return n ? n->data : 0;
}

BOOL TavTreeCtrl::SetItemText(HTREEITEM item, const utility::string_t& text) {
  Node* n = NodeOf(item);
  if (!n || n == root_.get()) return FALSE;
  n->text = text;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

utility::string_t TavTreeCtrl::GetItemText(HTREEITEM item) const {
  Node* n = NodeOf(item);
  return n ? n->text : utility::string_t();
}

HTREEITEM TavTreeCtrl::GetRootItem() const {
  return root_->children.empty() ? nullptr : Handle(root_->children.front().get());
}

HTREEITEM TavTreeCtrl::GetChildItem(HTREEITEM item) const {
  Node* n = NodeOf(item);
  return n && !n->children.empty() ? Handle(n->children.front().get()) : nullptr;
}

HTREEITEM TavTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  Node* n = NodeOf(item);
  if (!n || !n->parent) return nullptr;
  auto& sib = n->parent->children;
  for (size_t i = 0; i + 1 < sib.size(); ++i)
    if (sib[i].get() == n) return Handle(sib[i + 1].get());
  return nullptr;
}

HTREEITEM TavTreeCtrl::GetParentItem(HTREEITEM item) const {
  Node* n = NodeOf(item);
  // Top-level items report null as their parent rather than the hidden root.
  if (!n || !n->parent || n->parent == root_.get()) return nullptr;
  return Handle(n->parent);
}

BOOL TavTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  Node* n = NodeOf(item);
  return n && !n->children.empty();
}

std::vector<HTREEITEM> TavTreeCtrl::GetChildren(HTREEITEM item) const {
  std::vector<HTREEITEM> out;
  if (Node* n = NodeOf(item))
    for (auto& c : n->children) out.push_back(Handle(c.get()));
  return out;
}

size_t TavTreeCtrl::GetCount() const {
  // The count covers every descendant of the root, not the root itself.
  std::function<size_t(const Node*)> count = [&](const Node* n) {
    size_t k = n->children.size();
    for (auto& c : n->children) k += count(c.get());
    return k;
  };
  return count(root_.get());
}

// The root cannot be expanded or collapsed, and an unknown code returns FALSE without changing
// anything.
BOOL TavTreeCtrl::Expand(HTREEITEM item, UINT code) {
  Node* n = NodeOf(item);
  if (!n || n == root_.get()) return FALSE;
  if (code == TVE_EXPAND)
    n->expanded = true;
  else if (code == TVE_COLLAPSE)
    n->expanded = false;
  else if (code == TVE_TOGGLE)
    n->expanded = !n->expanded;
  else
    return FALSE;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

bool TavTreeCtrl::IsExpanded(HTREEITEM item) const {
  Node* n = NodeOf(item);
  return n && n->expanded;
}

BOOL TavTreeCtrl::SelectItem(HTREEITEM item) {
  if (!item) {
    selected_ = nullptr;
    return TRUE;
  }
  Node* n = NodeOf(item);
  if (!n || n == root_.get()) return FALSE;
  selected_ = n;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

HTREEITEM TavTreeCtrl::GetSelectedItem() const { return selected_ ? Handle(selected_) : nullptr; }

BOOL TavTreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (!item) {
    dropHilite_ = nullptr;
    return TRUE;
  }
  Node* n = NodeOf(item);
  if (!n || n == root_.get()) return FALSE;
  dropHilite_ = n;
  return TRUE;
}

HTREEITEM TavTreeCtrl::GetDropHilightItem() const { return dropHilite_ ? Handle(dropHilite_) : nullptr; }

std::vector<HTREEITEM> TavTreeCtrl::GetVisibleItems() const {
  std::vector<HTREEITEM> out;
  // This is a pre-order walk that skips the descendants of collapsed nodes, so list position
  // equals screen row.
  std::function<void(const Node*)> walk = [&](const Node* n) {
    for (auto& c : n->children) {
      out.push_back(Handle(c.get()));
      if (c->expanded) walk(c.get());
    }
  };
  walk(root_.get());
  return out;
}

BOOL TavTreeCtrl::EnsureVisible(HTREEITEM item) {
  Node* n = NodeOf(item);
  if (!n || n == root_.get()) return FALSE;
  // Every ancestor is expanded so that the item becomes a visible row.
  for (Node* p = n->parent; p && p != root_.get(); p = p->parent) p->expanded = true;
  std::vector<HTREEITEM> vis = GetVisibleItems();
  size_t row = std::find(vis.begin(), vis.end(), item) - vis.begin();
  // Page size is the window height divided by row height, at least 1: with a height of 100 and
  // rows of 20 there are 5 rows, so row 7 with firstVisible_ 0 moves firstVisible_ to 3, making
  // row 7 the last shown.
  size_t rows = itemHeight_ > 0 ? std::max<long>(1, (rc_.bottom - rc_.top) / itemHeight_) : 1;
  if (row < firstVisible_)
    firstVisible_ = row;
  else if (row >= firstVisible_ + rows)
    firstVisible_ = row - rows + 1;
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

HTREEITEM TavTreeCtrl::GetFirstVisibleItem() const {
  std::vector<HTREEITEM> vis = GetVisibleItems();
  return firstVisible_ < vis.size() ? vis[firstVisible_] : nullptr;
}

void TavTreeCtrl::MoveWindow(int x, int y, int w, int h) {
  rc_.left = x;
  rc_.top = y;
  rc_.right = x + w;
  rc_.bottom = y + h;
  if (m_hWnd) ::MoveWindow(m_hWnd, x, y, w, h, TRUE);
}

BOOL TavTreeCtrl::GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const {
  Node* n = NodeOf(item);
  if (!n || n == root_.get() || !rc) return FALSE;
  std::vector<HTREEITEM> vis = GetVisibleItems();
  size_t row = std::find(vis.begin(), vis.end(), item) - vis.begin();
  // Rows scrolled above the top fail, while rows below the page still succeed, with a top past the
  // window.
  if (row >= vis.size() || row < firstVisible_) return FALSE;
  long top = static_cast<long>(row - firstVisible_) * itemHeight_;
  rc->top = top;
  rc->bottom = top + itemHeight_;
  if (textOnly) {
    // The label starts one indent past the depth: depth 0 gives 19 and depth 2 gives 57, and a
    // 5-character label at depth 0 ends at 19 + 60 + 4 = 83.
    rc->left = (n->Depth() + 1) * kIndent;
    rc->right = rc->left + static_cast<long>(Quillon::Text::CharCount(n->text)) * kCharWidth + 4;
  } else {
    rc->left = 0;
    rc->right = rc_.right - rc_.left;
  }
  return TRUE;
}

HTREEITEM TavTreeCtrl::HitTest(POINT pt, UINT* flags) const {
  UINT f = TVHT_NOWHERE;
  HTREEITEM hit = nullptr;
  std::vector<HTREEITEM> vis = GetVisibleItems();
  if (pt.y >= 0 && itemHeight_ > 0) {
    // With y = 45, rows of 20 and firstVisible_ 2, the hit row is 2 + 2 = 4.
    size_t row = firstVisible_ + static_cast<size_t>(pt.y / itemHeight_);
    if (row < vis.size()) {
      hit = vis[row];
      Node* n = reinterpret_cast<Node*>(hit);
      RECT label;
      GetItemRect(hit, &label, TRUE);
      // The button column lies between depth*19 and the label's left edge; anything further left
      // is indent.
      long buttonLeft = n->Depth() * kIndent;
      if (pt.x < buttonLeft)
        f = TVHT_ONITEMINDENT;
      else if (pt.x < label.left)
        f = (style_ & TVS_HASBUTTONS) && !n->children.empty() ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
      else if (pt.x < label.right)
        f = TVHT_ONITEMLABEL;
      else
        f = TVHT_ONITEMRIGHT;
    }
  }
  if (flags) *flags = f;
  return hit;
}

void TavTreeCtrl::Notify(int code) {
  if (!parent_ || !IsWindow(parent_)) return;
  NMHDR hdr;
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = id_;
  hdr.code = code;
  // SendMessage is synchronous, so the stack NMHDR stays valid for the handler. The header carries
  // no point; it is kept in lastInput_.
  SendMessage(parent_, WM_NOTIFY, id_, reinterpret_cast<LPARAM>(&hdr));
}

void TavTreeCtrl::Click(POINT pt) {
  lastInput_ = pt;
  Notify(NM_CLICK);
}

void TavTreeCtrl::DoubleClick(POINT pt) {
  lastInput_ = pt;
  Notify(NM_DBLCLK);
}

BOOL TavTreeCtrl::ClickItem(HTREEITEM item) { return InputOnItem(item, NM_CLICK); }

BOOL TavTreeCtrl::DoubleClickItem(HTREEITEM item) { return InputOnItem(item, NM_DBLCLK); }

BOOL TavTreeCtrl::InputOnItem(HTREEITEM item, int code) {
  // EnsureVisible expands and scrolls first so that GetItemRect below finds the row; the centre of
  // the label becomes the reported point.
  if (!EnsureVisible(item)) return FALSE;
  RECT rc;
  GetItemRect(item, &rc, TRUE);
  lastInput_.x = (rc.left + rc.right) / 2;
  lastInput_.y = (rc.top + rc.bottom) / 2;
  Notify(code);
  return TRUE;
}
