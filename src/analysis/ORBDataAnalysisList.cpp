/*
 * Serves the rows and cells of the list under an analysis chart from a shared store. Rebuild must
 * run again after the store or its selection changes, because rows_ caches the selected
 * indicators. GetItem reads captions from those rows and values from the store, offset by
 * SetFirstPosition.
 */
#include "analysis/ORBDataAnalysisList.h"

#include "analysis/AnalysisFormat.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

void VirtualListData::Rebuild() {
  rows_.clear();
  if (!store_) return;
  for (const VirtaulIndexDataPtr& index : store_->GetIndexes())
    if (index && index->selected) rows_.push_back(index);
}

VirtaulIndexDataPtr VirtualListData::GetRowIndex(int row) const {
  if (row < 0 || row >= (int)rows_.size()) return nullptr;
  return rows_[(size_t)row];
}

int VirtualListData::GetRowIcon(int row) const {
  VirtaulIndexDataPtr index = GetRowIndex(row);
  return index && index->position >= 0 ? index->position : -1;
}

Quillon::UI::VirtualListItemBuffer* VirtualListData::GetItem(int row, int col) {
  VirtaulIndexDataPtr index = GetRowIndex(row);
  if (!index || col < 0 || !store_) return nullptr;
  // A single member buffer backs every call, so the pointer returned here is overwritten by the
  // next GetItem.
  cell_.Empty();
  Quillon::UI::tagVirtualListItem item;
  if (col == 0) {
    item.text = index->caption;
    item.flag = Quillon::UI::VLIF_TEXTCOLOR;
    item.textColor = 0x333333;
  } else {
    // Value columns start at 1, so with first_ 5 and col 3 this reads store position 7; a missing
    // or invalid cell leaves the text empty.
    VirtualItemDataPtr cell = store_->GetCell(first_ + col - 1, index->column);
    if (cell && !cell->invalid) item.text = FormatListValue(index->caption, cell->value);
  }
  cell_.Add(item);
  return &cell_;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
