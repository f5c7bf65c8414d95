/*
 * Exports the report list to a spreadsheet workbook on a worker task. StartTo captures the list's
 * captions, widths, texts and colours on the calling thread, marks the panel as exporting, and
 * StartWrite registers a job under a fresh id before running Write on the task pool. Write posts
 * progress percentages to the owner window; the task then stores ok and error in the job and posts
 * the id to a shared hidden window. That window's handler, FinishJob, removes the job, records it
 * as the last result and calls the owner's callback. A static object installs Start as the panel's
 * export action.
 */
#include "report/ReportExport.h"

#include <map>
#include <memory>
#include <mutex>

#include "frame/MyMessageBox.h"
#include "host/Chart.h"
#include "host/Dialog.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/Spreadsheet.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ORBReportData.h"
#include "report/VirtualListData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {

constexpr UINT kMsgExportDone = WM_USER + 0x3734;
// Button ids of the file-name dialog in AskPath.
constexpr int kOkId = 1001;
constexpr int kCancelId = 1002;

// Flags 1 and 2 map to centre and right alignment. Anything else gives 0, which callers treat as
// keeping the default alignment.
int AlignmentOf(int flags) {
  if (flags == 1) return TavExcel9::xlHAlignCenter;
  if (flags == 2) return TavExcel9::xlHAlignRight;
  return 0;
}

// Exports in flight, by job id; the finishing message finds its owner here.
struct Job {
  HWND owner = nullptr;
  std::function<void(const ReportExport::Result&)> done;
  ReportExport::Result result;
};

struct Jobs {
  std::mutex mutex;  // guards the members below
  std::map<WPARAM, Job> jobs;
  // Ids start at 1 and only grow, so a finishing message finds its own job rather than a reused
  // entry.
  WPARAM nextId = 1;
  HWND window = nullptr;
  // The most recently finished result, returned by LastResult.
  ReportExport::Result last;
};

Jobs& TheJobs() {
  static Jobs* j = new Jobs;  // used by tasks that may finish during static teardown
  return *j;
}

void FinishJob(WPARAM id) {
  Jobs& jobs = TheJobs();
  // The job is moved out under the lock, and the callback then runs without it.
  Job job;
  {
    std::lock_guard<std::mutex> lock(jobs.mutex);
    auto it = jobs.jobs.find(id);
    if (it == jobs.jobs.end()) return;
    job = std::move(it->second);
    jobs.jobs.erase(it);
    // The last result is recorded even when the owner window is gone.
    jobs.last = job.result;
  }
  // The owner may have been closed while the file was written.
  if (!::IsWindow(job.owner)) return;
  // Running outside the lock matters: a callback that starts another export locks the same
  // non-recursive mutex in StartWrite.
  if (job.done) job.done(job.result);
}

HWND FinishWindow() {
  Jobs& jobs = TheJobs();
  // The window is created on first use and created again if the previous one no longer exists.
  if (!jobs.window || !::IsWindow(jobs.window))
    jobs.window = Quillon::Host::CreateHostWindow([](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      if (msg == kMsgExportDone) FinishJob(wp);
      return 0;
    });
  return jobs.window;
}

}  // namespace

ReportExportTable ReportExport::Capture(VirtualListData& table, const Quillon::UI::IExtendPainting& list) {
  ReportExportTable out;
  const int cols = list.GetColumnCount();
  for (int c = 0; c < cols; ++c) out.AddColumn(list.GetColumnCaption(c), list.GetColumnWidth(c));
  const int rows = table.GetRowCount();
  out.cells.reserve((size_t)rows);
  for (int r = 0; r < rows; ++r) {
    std::vector<ReportExportCell> line((size_t)cols);
    for (int c = 0; c < cols; ++c) {
      Quillon::UI::VirtualListItemBuffer* items = table.GetItem(r, c);
      if (!items || items->GetCount() == 0) continue;  // written as an empty cell
      // Only the first item of a cell's buffer is exported.
      const Quillon::UI::tagVirtualListItem& item = (*items)[0];
      line[(size_t)c].text = item.text;
      if (item.flag & Quillon::UI::VLIF_TEXTCOLOR) {
        line[(size_t)c].hasColor = true;
        line[(size_t)c].color = item.textColor;
      }
    }
    out.cells.push_back(std::move(line));
  }
  return out;
}

bool ReportExport::Write(const ReportExportTable& t, const utility::string_t& title, const std::string& path,
                         const std::function<void(int)>& progress, std::string& error) {
  auto report = [&](int percent) {
    if (progress) progress(percent);
  };
  const int cols = (int)t.captions.size();
  const int n = (int)t.cells.size();
  // With no columns, nothing is started in the spreadsheet and the call fails with a message.
  if (cols == 0) {
    error = "the list has no columns";
    return false;
  }

  // 1-2. Application, hidden, with a new workbook.
  TavExcel9::_Application app;
  if (!app.CreateDispatch("Excel.Application")) {
    error = "no spreadsheet support on this host";
    return false;
  }
  // The application is kept hidden while it is filled; it is shown at step 9.
  app.SetVisible(false);
  TavExcel9::Workbooks books = app.GetWorkbooks();
  books.Add();
  TavExcel9::_Workbook book = books.GetItem(1);
  // The export's font is the workbook's standard font, so a column width counts
  // digits of the font the cells are drawn in.
  book.SetStandardFont(kFontName, kFontSize);

  // 3. The worksheet of this table (one table per export: sheet 1).
  const long sheetCounter = 1;
  TavExcel9::Worksheets sheets = book.GetWorksheets();
  while (sheets.GetCount() < sheetCounter) sheets.Add();
  TavExcel9::_Worksheet sheet = sheets.GetItem(sheetCounter);
  sheet.SetEnableOutlining(true);

  // 4. The array: captions, then the cell texts. A caption's "\r" is the list's
  // line break; the workbook's line break inside a cell is "\n".
  std::vector<std::vector<std::string>> values((size_t)n + 1, std::vector<std::string>((size_t)cols));
  // A single caption containing "\r" makes the whole header two lines tall.
  int headerLines = 1;
  for (int c = 0; c < cols; ++c) {
    const utility::string_t& caption = t.captions[(size_t)c];
    if (caption.find('\r') != utility::string_t::npos) headerLines = 2;
    // "\r\n" is collapsed first, so it becomes one "\n" instead of two.
    values[0][(size_t)c] = Text::ReplaceAll(Text::ReplaceAll(caption, "\r\n", "\r"), "\r", "\n");
  }
  for (int i = 1; i <= n; ++i) {
    const auto& line = t.cells[(size_t)i - 1];
    for (int c = 0; c < cols && c < (int)line.size(); ++c) values[(size_t)i][(size_t)c] = line[(size_t)c].text;
    // Filling reports 0-50 percent and styling 50-100. The loops run only when n >= 1, so n is
    // never zero here; with n = 4 the reports are 12, 25, 37 and 50.
    report(50 * i / n);
  }

  // 5. Worksheet name from the workspace title.
  if (!title.empty() && title[0] != ' ') sheet.SetName(title);

  // 6. Styling: header row, data area, text colours, alignment.
  TavExcel9::Range header = sheet.GetRange(0, 0, 0, cols - 1);
  header.GetInterior().SetColor(kHeaderFill);
  TavExcel9::Font headerFont = header.GetFont();
  headerFont.SetName(kFontName);
  headerFont.SetSize(kFontSize);
  headerFont.SetWeight(kFontWeight);
  header.SetBorders(1, kBorderColor);
  const int dpi = TavExcel9::GetScreenLogPixelsY();
  const int fontHeight = TavExcel9::GetFontHeight(kFontName, kFontSize);
  // Pixels are converted to points as pixels * 72 / dpi. For example, two lines of a 16-pixel font
  // plus 4 of padding at 96 dpi give (32 + 4) * 72 / 96 = 27 points.
  header.SetRowHeight((double)(headerLines * fontHeight + kRowPadding) * 72.0 / dpi);
  // The data range exists only when there are rows, because row 1 to row 0 would be no range.
  if (n > 0) {
    TavExcel9::Range data = sheet.GetRange(1, 0, n, cols - 1);
    data.GetInterior().SetColor(kDataFill);
    TavExcel9::Font dataFont = data.GetFont();
    dataFont.SetName(kFontName);
    dataFont.SetSize(kFontSize);
    dataFont.SetWeight(kFontWeight);
  }
  for (int i = 1; i <= n; ++i) {
    const auto& line = t.cells[(size_t)i - 1];
    for (int c = 0; c < cols && c < (int)line.size(); ++c)
      if (line[(size_t)c].hasColor) sheet.GetRange(i, c, i, c).GetFont().SetColor(line[(size_t)c].color);
    report(50 + 50 * i / n);
  }
  for (int c = 0; c < cols; ++c) {
    const int columnFlags = c < (int)t.columnFlags.size() ? t.columnFlags[(size_t)c] : 0;
    const int headerFlags = c < (int)t.headerFlags.size() ? t.headerFlags[(size_t)c] : 0;
    // Alignment is set only for flags 1 and 2, for data cells and header cells separately.
    if (n > 0 && AlignmentOf(columnFlags)) sheet.GetRange(1, c, n, c).SetHorizontalAlignment(AlignmentOf(columnFlags));
    if (AlignmentOf(headerFlags)) sheet.GetRange(0, c, 0, c).SetHorizontalAlignment(AlignmentOf(headerFlags));
  }

  // 7. Column widths.
  for (int c = 0; c < cols; ++c) {
    // A missing or non-positive width falls back to 100 before scaling by kWidthFactor.
    const int w = c < (int)t.widths.size() && t.widths[(size_t)c] > 0 ? t.widths[(size_t)c] : 100;
    sheet.GetRange(0, c, 0, c).SetColumnWidth(w * kWidthFactor);
  }

  // 8. Values in one block, wrapped; data rows fit their content.
  TavExcel9::Range all = sheet.GetRange("A1", TavExcel9::GetCellIndex(n, cols - 1));
  // All captions and texts are written in one call over A1 through row n, column cols-1.
  all.SetValue2(values);
  all.SetWrapText(true);
  // Data rows are fitted to their wrapped content.
  if (n > 0) sheet.GetRange(1, 0, n, cols - 1).GetEntireRow().AutoFit();
  // A caption line wider than its column wraps: the header then takes the height
  // its wrapped lines need.
  TavExcel9::Range headerRow = header.GetEntireRow();
  const double captionHeight = headerRow.GetRowHeight();
  headerRow.AutoFit();
  // AutoFit can shrink the row below the height set for the caption lines; that height is
  // restored, so the header never gets shorter than its lines need.
  if (headerRow.GetRowHeight() < captionHeight) headerRow.SetRowHeight(captionHeight);

  // 9. Shown without gridlines; on this host that is the written file.
  app.SetVisible(true);
  app.GetActiveWindow().SetDisplayGridlines(false);
  // On a failed save, error comes from SaveAs and the final 100 percent report is not sent.
  if (!book.SaveAs(path, error)) return false;
  report(100);
  return true;
}

std::string ReportExport::WithXlsxSuffix(std::string path) {
  const std::string suffix = ".xlsx";
  // The suffix is compared without regard to case: "a.XLSX" is kept, "a" becomes "a.xlsx", and
  // "a.xls" becomes "a.xls.xlsx".
  if (path.size() < suffix.size() || !Text::EqualsNoCase(path.substr(path.size() - suffix.size()), suffix))
    path += suffix;
  return path;
}

bool ReportExport::AskPath(const utility::string_t& name, std::string& path) {
  Host::DialogModel m;
  m.title = "导出数据";
  m.texts = {"Excel 工作簿 (*.xlsx)"};
  // The default file name is the given name, or 报表 when that is empty, plus ".xlsx".
  m.fields = {{1, "文件名", (name.empty() ? utility::string_t("报表") : name) + ".xlsx"}};
  m.buttons = {{kOkId, MyMessageBox::kTextOk}, {kCancelId, MyMessageBox::kTextCancel}};
  m.defaultButton = kOkId;
  m.cancelButton = kCancelId;
  Host::DialogAnswer a = Host::RunModalDialog(m);
  // Closing the dialog any way other than the OK button counts as cancel.
  if (a.how != Host::DialogAnswer::How::Button || a.button != kOkId) return false;
  // The model defines exactly one field, so position 0 is present.
  path = Text::Trim(a.fields.at(0));
  if (path.empty()) return false;
  path = WithXlsxSuffix(path);
  return true;
}

bool ReportExport::Start(ORBReportData& panel) {
  // The busy check comes before the file dialog, so no path is asked for while a download or
  // export runs.
  if (panel.IsBusy()) {
    TavChartLog::LogWarning("%s refused: a download or export is running", kTag);
    return false;
  }
  std::string path;
  if (!AskPath(panel.GetPanelContainer() ? panel.GetPanelContainer()->GetName() : utility::string_t(), path))
    return false;
  return StartTo(panel, path);
}

bool ReportExport::StartTo(ORBReportData& panel, const std::string& path) {
  // Checked again here because StartTo can be reached without Start's check. A panel without a
  // list is refused with the same message.
  if (panel.IsBusy() || !panel.GetList()) {
    TavChartLog::LogWarning("%s refused: a download or export is running", kTag);
    return false;
  }
  // Captured on the calling thread; the task holds the shared table until Write returns.
  auto table = std::make_shared<ReportExportTable>(Capture(*panel.GetListData(), *panel.GetList()));
  const utility::string_t title =
      panel.GetPanelContainer() ? panel.GetPanelContainer()->GetName() : utility::string_t();
  panel.SetExporting(true);
  panel.OnExportProgress(0);
  // The callback uses this raw pointer, and FinishJob calls it only while the panel's window still
  // exists.
  ORBReportData* owner = &panel;
  StartWrite(table, title, path, panel.GetSafeHwnd(), [owner](const Result& r) {
    owner->SetExporting(false);
    owner->OnExportProgress(100);
    if (!r.ok)
      MyMessageBox("导出数据失败：" + r.error, MyMessageBox::kDefaultCaption, MyMessageBox::kStyleOk).ShowNotice();
  });
  return true;
}

void ReportExport::StartWrite(std::shared_ptr<const ReportExportTable> table, const utility::string_t& title,
                              const std::string& path, HWND owner, std::function<void(const Result&)> done) {
  // The finish window is created here, before the task starts.
  const HWND finish = FinishWindow();
  WPARAM id;
  {
    Jobs& jobs = TheJobs();
    std::lock_guard<std::mutex> lock(jobs.mutex);
    // Registered under the lock before the task exists, so the task always finds its job.
    id = jobs.nextId++;
    Job& job = jobs.jobs[id];
    job.owner = owner;
    job.done = std::move(done);
    job.result.path = path;
  }
  TavChartLog::LogNormal("%s %s", kTag, path.c_str());
  Host::TaskPool::Run([table, title, path, owner, finish, id] {
    std::string error;
    bool ok = false;
    try {
      ok = Write(
          *table, title, path,
          [owner](int percent) { ::PostMessage(owner, kMsgReportExportProgress, (WPARAM)percent, 1); }, error);
    } catch (const std::exception& e) {
      // An exception from Write becomes the error text, and ok stays false.
      error = e.what();
    }
    if (!ok) TavChartLog::LogWarning("%s %s failed: %s", kTag, path.c_str(), error.c_str());
    {
      Jobs& jobs = TheJobs();
      std::lock_guard<std::mutex> lock(jobs.mutex);
      auto it = jobs.jobs.find(id);
      // The outcome is written into the job under the lock; FinishJob reads it after the posted
      // message arrives.
      if (it != jobs.jobs.end()) {
        it->second.result.ok = ok;
        it->second.result.error = error;
      }
    }
    ::PostMessage(finish, kMsgExportDone, id, 0);
  });
}

ReportExport::Result ReportExport::LastResult() {
  Jobs& jobs = TheJobs();
  std::lock_guard<std::mutex> lock(jobs.mutex);
  // Returns a copy taken under the lock.
  return jobs.last;
}

namespace {
struct InstallExportAction {
  // Runs during static initialization, so the panel's export action is set before any panel can
  // use it.
  InstallExportAction() {
    ORBReportData::SetExportAction([](ORBReportData& panel) { ReportExport::Start(panel); });
  }
} g_installExportAction;
}  // namespace

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
