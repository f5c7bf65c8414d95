// Tree control of the chart library: a child window holding a tree of text items,
// each with 32-bit item data, expanded or collapsed, one of them selected. User
// input (Click, DoubleClick at a point) sends WM_NOTIFY to the parent with the
// control id and NM_CLICK / NM_DBLCLK; the parent asks HitTest for the point.
//
// Layout: one row of GetItemHeight() pixels per visible item, starting at the first
// visible item; an item at depth d (top-level items d = 0) has its button at
// x = [d * 19, d * 19 + 19) and its label from x = (d + 1) * 19, 12 pixels per
// character plus 4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

typedef struct _TREEITEM* HTREEITEM;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))

enum : UINT { WM_NOTIFY = 0x004E };

struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  int code = 0;
};

enum : int { NM_CLICK = -2, NM_DBLCLK = -3 };

// Tree styles.
enum : DWORD { TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4 };
// Hit-test flags.
enum : UINT {
  TVHT_NOWHERE = 0x1,
  TVHT_ONITEMICON = 0x2,
  TVHT_ONITEMLABEL = 0x4,
  TVHT_ONITEMINDENT = 0x8,
  TVHT_ONITEMBUTTON = 0x10,
  TVHT_ONITEMRIGHT = 0x20,
  TVHT_ONITEMSTATEICON = 0x40,
  TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON,
};
enum : UINT { TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3 };

class TavTreeCtrl {
 public:
  TavTreeCtrl();
  ~TavTreeCtrl();
  TavTreeCtrl(const TavTreeCtrl&) = delete;
  TavTreeCtrl& operator=(const TavTreeCtrl&) = delete;

  BOOL Create(DWORD style, const RECT& rc, HWND parent, UINT id);
  HWND GetSafeHwnd() const { return m_hWnd; }
  UINT GetDlgCtrlID() const { return id_; }
  DWORD GetStyle() const { return style_; }

  // Inserts as the last child of parent (TVI_ROOT for a top-level item).
  HTREEITEM InsertItem(const utility::string_t& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // Deletes the item and its subtree (TVI_ROOT: everything).
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  bool IsItem(HTREEITEM item) const;

  BOOL SetItemData(HTREEITEM item, uintptr_t data);
  uintptr_t GetItemData(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const utility::string_t& text);
  utility::string_t GetItemText(HTREEITEM item) const;

  HTREEITEM GetRootItem() const;  // first top-level item
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;  // null for top-level items
  BOOL ItemHasChildren(HTREEITEM item) const;
  std::vector<HTREEITEM> GetChildren(HTREEITEM item) const;  // TVI_ROOT: top-level items
  size_t GetCount() const;

  BOOL Expand(HTREEITEM item, UINT code);
  bool IsExpanded(HTREEITEM item) const;
  BOOL SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  // Drop highlight (the item drawn as the current target).
  BOOL SelectDropTarget(HTREEITEM item);
  HTREEITEM GetDropHilightItem() const;
  // Expands the item's ancestors and scrolls so that the item is visible.
  BOOL EnsureVisible(HTREEITEM item);
  HTREEITEM GetFirstVisibleItem() const;
  // Visible items in display order (ancestors expanded).
  std::vector<HTREEITEM> GetVisibleItems() const;

  void SetItemHeight(int h) { itemHeight_ = h; }
  int GetItemHeight() const { return itemHeight_; }
  void SetBkColor(COLORREF c) { bk_ = c; }
  COLORREF GetBkColor() const { return bk_; }
  void SetTextColor(COLORREF c) { text_ = c; }
  COLORREF GetTextColor() const { return text_; }
  void MoveWindow(int x, int y, int w, int h);
  RECT GetRect() const { return rc_; }

  HTREEITEM HitTest(POINT pt, UINT* flags) const;
  // Rectangle of the item's row (or of its label only) in client coordinates; false
  // when the item is not visible.
  BOOL GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const;

  // User input at a client point: remembers the point and notifies the parent.
  void Click(POINT pt);
  void DoubleClick(POINT pt);
  // The same on the middle of an item's label (its ancestors are expanded first).
  BOOL ClickItem(HTREEITEM item);
  BOOL DoubleClickItem(HTREEITEM item);
  // Point of the last user input (what a handler hit-tests).
  POINT GetLastInputPoint() const { return lastInput_; }

  HWND m_hWnd = nullptr;

 private:
  struct Node;
  Node* NodeOf(HTREEITEM item) const;
  void Notify(int code);
  BOOL InputOnItem(HTREEITEM item, int code);

  std::unique_ptr<Node> root_;
  HWND parent_ = nullptr;
  UINT id_ = 0;
  DWORD style_ = 0;
  RECT rc_;
  int itemHeight_ = 19;
  COLORREF bk_ = 0xFFFFFF;
  COLORREF text_ = 0x000000;
  Node* selected_ = nullptr;
  Node* dropHilite_ = nullptr;
  size_t firstVisible_ = 0;
  POINT lastInput_;
};
