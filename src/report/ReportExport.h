// Export of a report list to a spreadsheet: the table as the list displays it
// (captions, cell texts, display order, text colours, column widths) is taken on
// the UI thread and written on a background task through the host's spreadsheet
// wrappers, with progress posted to the data panel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace UI {
class IExtendPainting;
}
namespace ORB {
namespace VERDAN {
namespace ReportView {

class ORBReportData;
class VirtualListData;

struct ReportExportCell {
  utility::string_t text;
  bool hasColor = false;
  COLORREF color = 0;
};

// The table to write: row 0 of `cells` is the first data row.
struct ReportExportTable {
  std::vector<utility::string_t> captions;
  std::vector<int> widths;       // list column widths in pixels, -1 when unknown
  std::vector<int> headerFlags;  // 1 centre, 2 right, else unchanged
  std::vector<int> columnFlags;
  std::vector<std::vector<ReportExportCell>> cells;

  // A column with its caption and width in pixels (a width <= 0 is unknown).
  void AddColumn(const utility::string_t& caption, int width, int headerFlag = 0, int columnFlag = 0) {
    captions.push_back(caption);
    widths.push_back(width > 0 ? width : -1);
    headerFlags.push_back(headerFlag);
    columnFlags.push_back(columnFlag);
  }
};

class ReportExport {
 public:
  static constexpr const char* kTag = "[ReportExport::Export]";
  static constexpr double kWidthFactor = 0.125;
  static constexpr COLORREF kHeaderFill = 0xC8C8C8;
  static constexpr COLORREF kDataFill = 0xFFFFFF;
  static constexpr COLORREF kBorderColor = 0xE6E6E6;
  static constexpr const char* kFontName = "微软雅黑";
  static constexpr int kFontSize = 12;
  static constexpr int kFontWeight = 400;
  // Pixels a row holds beyond its lines of text.
  static constexpr int kRowPadding = 4;

  // The list as displayed: captions and widths of the list paint, the cells of
  // every display row from the table.
  static ReportExportTable Capture(VirtualListData& table, const Quillon::UI::IExtendPainting& list);

  // Writes the table into a new workbook at `path` following the automation steps
  // (title names the worksheet when it is set and does not start with a blank).
  // `progress` gets 0..100. False with `error` set when nothing could be written.
  static bool Write(const ReportExportTable& table, const utility::string_t& title, const std::string& path,
                    const std::function<void(int)>& progress, std::string& error);

  // The toolbar's export: refused while the panel downloads or exports; asks the
  // file name, then writes on a background task with progress 0x3733 to the panel.
  // True when an export was started.
  static bool Start(ORBReportData& panel);
  // Same with a given file name (no dialog).
  static bool StartTo(ORBReportData& panel, const std::string& path);

  // Result of the last finished export (UI thread).
  struct Result {
    bool ok = false;
    std::string path;
    std::string error;
  };
  static Result LastResult();

  // Writes `table` on a background task. `owner` gets the progress as message
  // 0x3733 (percent, 1); `done` runs on the UI thread with the result, unless the
  // owner window is gone by then.
  static void StartWrite(std::shared_ptr<const ReportExportTable> table, const utility::string_t& title,
                         const std::string& path, HWND owner, std::function<void(const Result&)> done);
  // "name.xlsx" for a name without that suffix.
  static std::string WithXlsxSuffix(std::string path);
  // Asks the file name of an export ("导出数据"), proposing `name`.xlsx; false when
  // the user cancels or gives none.
  static bool AskPath(const utility::string_t& name, std::string& path);
};

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
