// The bottom strip of the main window: a row of market indexes with their latest
// values, the links of its embedded page turned into terminal actions, investment
// note reminders, the host's data-execution replies handed to the quote interface
// and the keyboard service, and the single-logon check (when the account has
// logged on from another computer, the user is asked whether to quit).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/InvestmentNote.h"
#include "frame/ORBFrameMenuCommon.h"
#include "frame/ORBFrameMenuPanel.h"
#include "host/Browser.h"
#include "host/ChartData.h"
#include "host/DataExec.h"
#include "host/FrameBottomIndex.h"
#include "host/QuotePush.h"
#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// One index of the row: the host's item table of the strip's painter.
using ::tagFrameBottomIndex;

class ORBFrameBottomPanel : public ORBFramePanelContainer {
 public:
  ORBFrameBottomPanel();
};

class ORBFrameBottom : public ORBFrameChartModule, public IEInterface, public IQuotePushReceiver {
 public:
  static constexpr int kPainterId = 10127;
  enum : UINT_PTR {
    kTimerSession = 52227,
    kTimerFinance = 52206,
    kTimerRelation = 52207,
    kTimerKeyboard = 52226,
    kTimerNoteRequest = 52223,
    kTimerNoteShow = 52222,
  };
  enum : UINT { kMsgSessionReply = 26064, kMsgSessionConflict = 25852, kMsgNoteReply = 25880 };
  static constexpr int kSessionPeriodMs = 60000;
  static constexpr size_t kViewerCommandChars = 259;
  static constexpr const char* kSessionPath = "%s/sx-api/API/searchLogInfo";
  static constexpr const char* kConflictText = "账户在其他地方登陆,是否退出?";
  static constexpr const char* kConflictCaption = "提示";
  // Environment-store variable that receives the answer: 2 quit, 1 stay.
  static constexpr const char* kEnvConflictAnswer = "@@LogonConflictAnswer";
  static constexpr const char* kPricePlaceholder = "----.--";
  static constexpr const char* kValuePlaceholder = "--.--";
  // Profile file of the shown notes ("%s" home, "%s" account).
  static constexpr const char* kShownNotesFile = "%ssyswsp\\%s\\__@Admin@__\\investnote.ini";

  ORBFrameBottom() = default;
  ~ORBFrameBottom() override;

  BOOL OnCreate() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnTimer(UINT_PTR id) override;
  void OnNcDestory() override;

  // Index row.
  static const std::vector<std::pair<const char*, int>>& IndexCodes();
  void RebuildIndexRow();
  // Host quote push for these securities; TRUE when the row was rebuilt.
  BOOL OnRecvMarketData(const std::vector<int32_t>& securityIds) override;
  const UI::ChartDataArray<tagFrameBottomIndex>& GetIndexRow() const { return indexes_; }

  // Data-execution reply.
  void OnRecvVDALExec(const VDALExecReply& reply);

  // Embedded page links; TRUE when the terminal handled the address.
  BOOL NewWindow(const utility::string_t& url);
  BOOL PopupWindow(const utility::string_t& url) override { return NewWindow(url); }
  // Starts the note viewer with the address; FALSE when its program is missing or
  // the address does not fit its command line.
  BOOL OpenNoteViewer(const utility::string_t& url);
  static utility::string_t NoteViewerProgram();
  const std::vector<pid_t>& GetViewerProcesses() const { return viewers_; }

  // Session check.
  void RequestSessionCheck();
  void OnSessionReply(int status, const std::string& body);
  void AskSessionConflict();
  bool IsStopped() const { return stopped_; }
  // Session replies handled so far.
  int GetSessionReplies() const { return sessionReplies_; }
  const utility::string_t& GetLocalMac() const { return localMac_; }
  void SetLocalMac(const utility::string_t& mac) { localMac_ = mac; }

  // Investment notes.
  void SetNoteRequestTemplate(const utility::string_t& tmpl) { noteTemplate_ = tmpl; }
  // The note request address for the template, or empty when there is none.
  utility::string_t NextNoteRequestUrl();
  void RequestNotes();
  void OnNoteReply(const std::string& body);
  // Shows the next pending note not shown before; FALSE when none.
  BOOL ShowNextNote();
  // The user opens the note of the pop-up.
  BOOL OpenNote(const InvestmentNote& note);
  InvestmentNoteList& GetNotes() { return notes_; }
  ShownNoteStore& GetShownNotes() { return shown_; }
  CORBRemarkNotify& GetNotify() { return notify_; }

  UI::IExtendPainting* GetPainter() const { return painter_; }
  HWND GetPageWindow() const { return page_; }

 private:
  UI::IExtendPainting* painter_ = nullptr;
  UI::ChartDataArray<tagFrameBottomIndex> indexes_;
  HWND page_ = nullptr;
  utility::string_t localMac_;
  bool stopped_ = false;
  int sessionReplies_ = 0;
  tagStockIndex noteStock_{};
  std::vector<pid_t> viewers_;
  utility::string_t noteTemplate_;
  int noteCounter_ = 0;
  InvestmentNoteList notes_;
  ShownNoteStore shown_;
  CORBRemarkNotify notify_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
