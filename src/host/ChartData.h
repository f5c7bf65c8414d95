// Item tables that chart paints draw: ChartData (a table of fixed-size items),
// ChartDataArray<T> (the same table typed by its item struct) and the virtual-list
// item buffer (BufferT of tagVirtualListItem) that a list asks its data source for.
//
// A table holds raw items of GetTypeSize() bytes each. The module fills the items,
// then invalidates the window; the paints read them when they draw. Items are plain
// bytes: a typed view is valid only when the item size is at least sizeof(T).
//
// Text items: paints that draw text from a table (menu lists, label lists, plain
// lists) read each item's leading bytes as NUL-terminated UTF-8 text, bounded by the
// item size. Item structs that are meant to be drawn as text put their text first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace UI {

// A growable buffer of items.
template <class T>
class BufferT {
 public:
  void Empty() { items_.clear(); }
  bool IsEmpty() const { return items_.empty(); }
  int GetCount() const { return (int)items_.size(); }
  void Add(const T& item) { items_.push_back(item); }
  void SetCount(int n) { items_.resize(n < 0 ? 0 : (size_t)n); }
  T* GetBuffer() { return items_.empty() ? nullptr : items_.data(); }
  const T* GetBuffer() const { return items_.empty() ? nullptr : items_.data(); }
  T& operator[](int i) { return items_[(size_t)i]; }
  const T& operator[](int i) const { return items_[(size_t)i]; }

 private:
  std::vector<T> items_;
};

// Flag bits of a virtual-list item.
enum : unsigned char {
  VLIF_NONE = 0x00,
  VLIF_TEXTCOLOR = 0x01,  // draw the text in the item's text colour, not the list's
  VLIF_UNDERLINE = 0x02,  // draw the text underlined (a clickable cell)
  VLIF_BOLD = 0x04,
  // The item's row is the list's selected row, told by the data source rather than
  // by the list's selection attributes: the row is drawn on the selection colour
  // (the list's "Chart_Extend_BG_Sel_GDIBrush", else a blue that white text reads on).
  VLIF_SELECTED = 0x80,
};

// One display item of a virtual-list cell. A cell may consist of several items,
// drawn one after the other from left to right.
struct tagVirtualListItem {
  std::string text;        // UTF-8
  unsigned char flag = 0;  // VLIF_* bits
  COLORREF textColor = 0;  // 0x00BBGGRR, used when VLIF_TEXTCOLOR is set
};

typedef BufferT<tagVirtualListItem> VirtualListItemBuffer;

// Item of a label list (extend type 10199) that shows the state of its labels:
// a table whose items are at least kLabelListItemSize bytes has items that begin
// with this layout (modules may append fields of their own); a selected label is
// filled with its colour and written in its text colour, the others are outlined
// in their colour. Items of smaller tables are drawn as plain texts.
#pragma pack(push, 1)
struct tagLabelListItem {
  char text[196];      // UTF-8, NUL-terminated (at most 64 characters)
  COLORREF textColor;  // text of the label when selected
  COLORREF color;      // the label's colour (its series' colour)
  COLORREF borderColor;
  int8_t enabled;  // 0: drawn greyed
  int8_t selected;
};
#pragma pack(pop)
constexpr size_t kLabelListItemSize = 210;
static_assert(sizeof(tagLabelListItem) == kLabelListItemSize, "label list items are 210 bytes");

class ChartData {
 public:
  ChartData() = default;
  explicit ChartData(size_t typeSize) : typeSize_(typeSize) {}
  ChartData(const ChartData&) = delete;
  ChartData& operator=(const ChartData&) = delete;
  virtual ~ChartData() = default;

  // Virtual-list data source. A list paint asks its data for the items of the
  // cell (row, col) and for the number shown in front of a row. The default table
  // has no cells (returns null) and numbers rows from 1.
  virtual VirtualListItemBuffer* GetItem(int row, int col);
  virtual int GetIndex(int row);

  // Removes every item (the item size stays).
  virtual void Empty();
  // Copies item size, items, name and type id into dst.
  virtual void CopyTo(ChartData* dst) const;
  // Copies item index into out (GetTypeSize() bytes); false when out of range.
  virtual bool GetItem(int index, void* out) const;
  // Overwrites item index with GetTypeSize() bytes from item; false when out of range.
  virtual bool SetItem(int index, const void* item);
  // Address of item index, null when out of range.
  virtual void* GetIndexData(int index);
  // Index of the item at address p inside this table, -1 when p is not an item.
  virtual int GetItemIndex(const void* p) const;
  virtual void SetDataTypeID(int id) { typeId_ = id; }
  int GetDataTypeID() const { return typeId_; }

  // Item size in bytes. Changing it keeps the count and clears the items.
  void SetTypeSize(size_t size);
  size_t GetTypeSize() const { return typeSize_; }
  // Number of items. Growing zero-fills the new items; shrinking keeps the first n.
  void SetCount(int n);
  int GetCount() const { return count_; }
  // The contiguous items (GetCount() * GetTypeSize() bytes); null when empty.
  unsigned char* GetBuffer() { return count_ > 0 && typeSize_ > 0 ? bytes_.data() : nullptr; }
  const unsigned char* GetBuffer() const { return count_ > 0 && typeSize_ > 0 ? bytes_.data() : nullptr; }
  // Item i, null when out of range.
  unsigned char* operator[](int i) { return static_cast<unsigned char*>(GetIndexData(i)); }

  // Typed view of item i: null when out of range or when the item size is smaller
  // than sizeof(T).
  template <class T>
  T* Item(int i) {
    static_assert(std::is_trivially_copyable<T>::value, "chart items are plain bytes");
    if (typeSize_ < sizeof(T)) return nullptr;
    return reinterpret_cast<T*>(GetIndexData(i));
  }

  void SetDataName(const std::string& name) { name_ = name; }
  const std::string& GetDataName() const { return name_; }
  // Opaque value the owner attaches to the table (not owned).
  void SetExtendData(void* data) { extend_ = data; }
  void* GetExtendData() const { return extend_; }

  // Leading text of item i (see the note at the top); empty when out of range.
  std::string GetItemText(int i) const;
  // Writes text as the leading NUL-terminated text of item i, cut without splitting
  // a UTF-8 sequence so that it fits maxBytes (including the NUL; at most the item
  // size). False when out of range.
  bool SetItemText(int i, const std::string& text, size_t maxBytes = 0);

 private:
  size_t typeSize_ = 0;
  int count_ = 0;
  std::vector<unsigned char> bytes_;
  std::string name_;
  void* extend_ = nullptr;
  int typeId_ = 0;
};

// A table whose item size is sizeof(T), with typed access.
template <class T>
class ChartDataArray : public ChartData {
  static_assert(std::is_trivially_copyable<T>::value, "chart items are plain bytes");

 public:
  ChartDataArray() : ChartData(sizeof(T)) {}
  T* GetBuffer() { return reinterpret_cast<T*>(ChartData::GetBuffer()); }
  const T* GetBuffer() const { return reinterpret_cast<const T*>(ChartData::GetBuffer()); }
  // Item i; i must be in range.
  T& operator[](int i) { return *reinterpret_cast<T*>(GetIndexData(i)); }
  // Appends a copy of item and returns its index.
  int Add(const T& item) {
    int n = GetCount();
    SetCount(n + 1);
    std::memcpy(GetIndexData(n), &item, sizeof(T));
    return n;
  }
};

}  // namespace UI
}  // namespace Quillon
