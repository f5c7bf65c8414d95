// Item tables of the chart library.
#include "host/ChartData.h"

#include <algorithm>

namespace Quillon {
namespace UI {

VirtualListItemBuffer* ChartData::GetItem(int, int) { return nullptr; }

// Row numbers are one-based, so row 0 gives 1.
int ChartData::GetIndex(int row) { return row + 1; }

// typeSize_ is kept, so a later SetCount grows the table with the same item size.
void ChartData::Empty() {
  count_ = 0;
  bytes_.clear();
}

// Copying into null or into the table itself does nothing.
void ChartData::CopyTo(ChartData* dst) const {
  if (!dst || dst == this) return;
  dst->typeSize_ = typeSize_;
  dst->count_ = count_;
  dst->bytes_ = bytes_;
  dst->name_ = name_;
  dst->typeId_ = typeId_;
}

// Items are records of typeSize_ bytes laid end to end; item k starts at k * typeSize_.
bool ChartData::GetItem(int index, void* out) const {
  if (!out || index < 0 || index >= count_ || typeSize_ == 0) return false;
  std::memcpy(out, bytes_.data() + (size_t)index * typeSize_, typeSize_);
  return true;
}

bool ChartData::SetItem(int index, const void* item) {
  if (!item || index < 0 || index >= count_ || typeSize_ == 0) return false;
  std::memcpy(bytes_.data() + (size_t)index * typeSize_, item, typeSize_);
  return true;
}

void* ChartData::GetIndexData(int index) {
  if (index < 0 || index >= count_ || typeSize_ == 0) return nullptr;
  return bytes_.data() + (size_t)index * typeSize_;
}

// The pointer must be an item's first byte. With typeSize 8, offset 16 gives 2, while offset 17
// gives -1.
int ChartData::GetItemIndex(const void* p) const {
  if (!p || count_ == 0 || typeSize_ == 0) return -1;
  const unsigned char* b = static_cast<const unsigned char*>(p);
  const unsigned char* begin = bytes_.data();
  if (b < begin || b >= begin + (size_t)count_ * typeSize_) return -1;
  size_t off = (size_t)(b - begin);
  if (off % typeSize_ != 0) return -1;
  return (int)(off / typeSize_);
}

// Changing the size zeroes every item, so it must be set before items are filled.
void ChartData::SetTypeSize(size_t size) {
  typeSize_ = size;
  bytes_.assign((size_t)count_ * typeSize_, 0);
}

// A negative count becomes 0. Growing keeps the existing items and zero-fills the new ones.
void ChartData::SetCount(int n) {
  if (n < 0) n = 0;
  count_ = n;
  bytes_.resize((size_t)n * typeSize_, 0);
}

// Stops at the first zero byte or at the item's end, so a full item with no terminator still
// yields at most typeSize_ bytes.
std::string ChartData::GetItemText(int i) const {
  if (i < 0 || i >= count_ || typeSize_ == 0) return std::string();
  const char* p = reinterpret_cast<const char*>(bytes_.data() + (size_t)i * typeSize_);
  size_t n = 0;
  while (n < typeSize_ && p[n] != '\0') ++n;
  return std::string(p, n);
}

bool ChartData::SetItemText(int i, const std::string& text, size_t maxBytes) {
  void* item = GetIndexData(i);
  if (!item) return false;
  // The text fits into the smaller of maxBytes and the item size, less one byte for the
  // terminating zero. Everything after the text up to cap is zeroed.
  size_t cap = maxBytes == 0 ? typeSize_ : std::min(maxBytes, typeSize_);
  if (cap == 0) return false;
  size_t n = std::min(text.size(), cap - 1);
  // Step back over continuation bytes so that no UTF-8 sequence is split.
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  char* p = static_cast<char*>(item);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, 0, cap - n);
  return true;
}

}  // namespace UI
}  // namespace Quillon
