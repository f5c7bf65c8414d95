/*
 * Runs the bottom bar. It shows a row of index quotes refreshed on quote pushes and runs a
 * repeating session check that posts WM_CLOSE to the main frame when the server reports another
 * hardware address. It also fetches and shows investment-note pop-ups on timers and handles links
 * clicked in the embedded page. OnCreate sets up the row, painter, first session timer and
 * callbacks; OnNcDestory kills every timer and unregisters the callbacks. Replies arrive as window
 * messages dispatched by OnMessage; stopped_, set on a session conflict, silences the note timers.
 */
#include "frame/ORBFrameBottom.h"

#include <json/json.h>

#include <cstring>

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeft.h"
#include "host/Environment.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/Process.h"
#include "host/Quotes.h"
#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "frame/MyMessageBox.h"
#include "navigation/CompetitorData.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

constexpr int kShowMaximized = 3;
constexpr const char* kUpdateSelfStock = "http://local/Fun=cmd_updateselfstock";
constexpr const char* kNoteWorkspace = "投资笔记";
constexpr const char* kEnvInvestNote = "#INVEST_NOTE_IE";

template <size_t N>
void CopyText(char (&dst)[N], const std::string& text) {
  // At most N-1 bytes of the cut text are copied into the zeroed buffer, so the field always ends
  // with a terminator even when the cut text is longer.
  const std::string cut = Text::CutChars(text, 31);
  std::memset(dst, 0, N);
  std::memcpy(dst, cut.data(), std::min(cut.size(), N - 1));
}

// The hardware address the logon reported: the one of the first usable IPv4
// address, as 12 upper-case hexadecimal digits.
utility::string_t LogonMacAddress() {
  int chosen = 0;
  for (int i = 0; i < 8; ++i) {
    const char* ip = __local_ipaddress__[i];
    // The first of the eight slots holding a non-empty dotted address with a positive leading
    // number is chosen; if none qualifies, slot 0 is used.
    if (ip[0] && atoi(ip) > 0 && strchr(ip, '.')) {
      chosen = i;
      break;
    }
  }
  utility::string_t mac;
  // Each of the six bytes becomes two hex digits; for example, bytes 00 1A 2B 3C 4D 5E give
  // "001A2B3C4D5E".
  for (int b = 0; b < 6; ++b) mac += Text::Format("%02X", __local_netaddress__[chosen][b]);
  return mac;
}

std::vector<std::string> SplitAmp(const std::string& url) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t amp = url.find('&', start);
    // Every '&' splits: "cmd_jump&A" gives {"cmd_jump","A"}, "a&&b" gives an empty middle part,
    // and text without '&' is a single part.
    parts.push_back(url.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
    if (amp == std::string::npos) return parts;
    start = amp + 1;
  }
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return s;
}

}  // namespace

ORBFrameBottomPanel::ORBFrameBottomPanel() : ORBFramePanelContainer(47, 0, "底部菜单导航", "_@Tutu_ORB_VRD_FBOTTOM") {}

ORBFrameBottom::~ORBFrameBottom() { Host::UnregisterBrowserCallback(this); }

const std::vector<std::pair<const char*, int>>& ORBFrameBottom::IndexCodes() {
  static const std::vector<std::pair<const char*, int>> codes = {
      {"000001.sh", 0}, {"399001.sz", 1}, {"399006.sz", 1}, {"000300.sh", 0}};
  return codes;
}

BOOL ORBFrameBottom::OnCreate() {
  CreateChart(0xFFFFFF);
  for (const auto& c : IndexCodes()) {
    tagFrameBottomIndex e{};
    CopyText(e.code, c.first);
    e.market = c.second;
    indexes_.Add(e);
  }
  painter_ = CreatePainter(kPainterId, "VERDAN_CHART_EXTEND_FRAME_BOTTOM", &indexes_);
  RebuildIndexRow();
  localMac_ = LogonMacAddress();
  // The session timer runs one step at a time: OnTimer kills it before checking, and
  // OnSessionReply arms it again when no conflict was found.
  SetTimer(m_hWnd, kTimerSession, kSessionPeriodMs);
  page_ = Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, m_hWnd, "ORBFrameBottomPage");
  Host::RegisterBrowserCallback(this);
  notify_.Create(m_hWnd);
  shown_.SetPath(Path::Make(kShownNotesFile, __main_home__.c_str(), __logon_account__.c_str()));
  shown_.Load();
  // The competitor groups come from the server at start-up, off the UI thread.
  CompetitorData::ReloadInBackground();
  Host::RegisterQuotePushReceiver(this);
  return TRUE;
}

void ORBFrameBottom::OnNcDestory() {
  for (UINT_PTR id : {kTimerSession, kTimerFinance, kTimerRelation, kTimerKeyboard, kTimerNoteRequest, kTimerNoteShow})
    KillTimer(m_hWnd, id);
  Host::UnregisterBrowserCallback(this);
  Host::UnregisterQuotePushReceiver(this);
}

// ---- index row ----

void ORBFrameBottom::RebuildIndexRow() {
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  for (int i = 0; i < indexes_.GetCount(); ++i) {
    tagFrameBottomIndex& e = indexes_[i];
    // The security is looked up once and kept. Until the quote tables know it, the code stands in
    // as the name and the quote fields show placeholders.
    if (!e.stock && quotes) e.stock = quotes->GetIndex(e.code);
    CopyText(e.name, e.stock ? e.stock->Name() : std::string(e.code));
    Host::QuoteSnapshot q;
    if (!e.stock || !Host::GetQuoteSnapshot(e.stock->id, q)) {
      CopyText(e.price, kPricePlaceholder);
      CopyText(e.change, kValuePlaceholder);
      CopyText(e.ratio, kValuePlaceholder);
      continue;
    }
    // The Shenzhen component index shows the exchange's own index value.
    const double value = std::strcmp(e.code, "399001.sz") == 0 ? q.indexValue : q.price;
    CopyText(e.price, Text::Format("%.02f", value));
    CopyText(e.change, Text::Format("%.02f", value - q.preClose));
    // For example, value 3100 and previous close 3000 give "3100.00", "100.00" and "3.33%"; a zero
    // previous close shows the placeholder instead of dividing by it.
    CopyText(e.ratio, q.preClose != 0 ? Text::Format("%.02f%%", (value - q.preClose) * 100.0 / q.preClose)
                                      : std::string(kValuePlaceholder));
  }
}

BOOL ORBFrameBottom::OnRecvMarketData(const std::vector<int32_t>& securityIds) {
  bool hit = false;
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  for (int32_t id : securityIds) {
    // Only a push touching the shown note's security or one of the index securities triggers a
    // rebuild and repaint; the inner search stops once a hit is found.
    if (noteStock_.IsPresent() && noteStock_.id == id) hit = true;
    for (int i = 0; i < indexes_.GetCount() && !hit; ++i) {
      const tagStockIndex* s = indexes_[i].stock;
      if (!s && quotes) s = quotes->GetIndex(indexes_[i].code);
      if (s && s->id == id) hit = true;
    }
  }
  if (!hit) return FALSE;
  RebuildIndexRow();
  Repaint();
  return TRUE;
}

// ---- timers and messages ----

void ORBFrameBottom::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerSession:
      // The session, finance, relation and keyboard timers fire once and are killed first. The two
      // note timers keep repeating and do nothing after a session conflict.
      KillTimer(m_hWnd, id);
      RequestSessionCheck();
      break;
    case kTimerFinance:
      KillTimer(m_hWnd, id);
      HQDataService::Instance().RequestStockFinanceData(m_hWnd);
      break;
    case kTimerRelation:
      KillTimer(m_hWnd, id);
      HQDataService::Instance().RequestStockRelationData(m_hWnd);
      break;
    case kTimerKeyboard:
      KillTimer(m_hWnd, id);
      KeyboardDataService::Instance().RequestData(m_hWnd);
      break;
    case kTimerNoteRequest:
      if (!stopped_) RequestNotes();
      break;
    case kTimerNoteShow:
      // A new note is shown only when the previous pop-up has been closed.
      if (!stopped_ && !notify_.IsVisible()) ShowNextNote();
      break;
    default:
      break;
  }
}

LRESULT ORBFrameBottom::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMsgSessionReply:
    case kMsgNoteReply: {
      auto* data = reinterpret_cast<HttpMsgData*>(lp);
      if (!data) return 0;
      // The body is copied before the data is released, so the handlers work on their own copy.
      const std::string body = data->GetContent();
      data->Release();
      // Session replies are handled for any status, and a failure just re-arms the check; note
      // replies are handled only for status 200.
      if (msg == kMsgSessionReply)
        OnSessionReply((int)wp, body);
      else if ((int)wp == 200)
        OnNoteReply(body);
      return 1;
    }
    case kMsgSessionConflict:
      AskSessionConflict();
      return 1;
    case WM_VDALEXEC_REPLY:
      if (auto reply = Host::TakeVDALExecReply((int)lp)) OnRecvVDALExec(*reply);
      return 1;
    default:
      return 0;
  }
}

void ORBFrameBottom::OnRecvVDALExec(const VDALExecReply& reply) {
  if (reply.error != 0) {
    TavChartLog::LogWarning("[ORBFrameBottom::OnRecvVDALExec] Error=%s", reply.errorText.c_str());
    return;
  }
  HQDataService& hq = HQDataService::Instance();
  switch (reply.kind) {
    case Host::kVDALStockRelation:
      hq.RecvStockRelationData(reply);
      break;
    case Host::kVDALStockFinance:
      hq.RecvStockFinanceData(reply);
      break;
    case Host::kVDALStockFlow:
      hq.RecvStockFlowData(reply);
      break;
    case Host::kVDALStockList: {
      hq.RecvStockList(reply);
      // The flow request after a stock list goes out with requests enabled whatever the current
      // setting, and that setting is then restored.
      const bool previous = hq.EnableRequest(true);
      hq.RequestStockFlowData(m_hWnd);
      hq.EnableRequest(previous);
      break;
    }
    default:
      KeyboardDataService::Instance().RecvData(reply);
      break;
  }
}

// ---- session check ----

void ORBFrameBottom::RequestSessionCheck() {
  Json::Value body(Json::objectValue);
  body["userid"] = CONVERT_UTF8(__logon_account__);
  const utility::string_t url = Text::Format(kSessionPath, FrameMenu::GetInstance().GetApiBase().c_str());
  HttpRequest(url, Quillon::JsonText::CompactAscii(body), m_hWnd, kMsgSessionReply);
}

void ORBFrameBottom::OnSessionReply(int status, const std::string& body) {
  ++sessionReplies_;
  Json::Value root;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  bool conflict = false;
  // A conflict needs all of these: status 200, a JSON object whose content.code is integer 0, a
  // string mac, and both addresses non-empty and different. Anything else, including a malformed
  // body, counts as no conflict.
  if (status == 200 && reader->parse(body.data(), body.data() + body.size(), &root, &errors) && root.isObject()) {
    const Json::Value& content = root["content"];
    if (content.isObject() && content["code"].isInt64() && content["code"].asInt64() == 0 &&
        content["mac"].isString()) {
      const utility::string_t mac = CONVERT_WIDE(content["mac"].asString());
      conflict = !localMac_.empty() && !mac.empty() && mac != localMac_;
    }
  }
  if (!conflict) {
    // The next check is scheduled only here, so checks stop for good once a conflict is found.
    SetTimer(m_hWnd, kTimerSession, kSessionPeriodMs);
    return;
  }
  stopped_ = true;
  KillTimer(m_hWnd, kTimerSession);
  // The question box is posted rather than shown here, so it runs modally after the reply handling
  // has returned.
  PostMessage(m_hWnd, kMsgSessionConflict, 0, 0);
}

void ORBFrameBottom::AskSessionConflict() {
  MyMessageBox box(kConflictText, kConflictCaption, MyMessageBox::kStyleOkCancel);
  // OK is stored as 2 and cancel as 1 in the environment variable; the main frame (or this window)
  // is then closed either way.
  const int answer = box.DoModal() == IDOK ? 2 : 1;
  g_ORBEnvirormentVariables.AddVariables(kEnvConflictAnswer, answer);
  HWND frame = Host::GetMainFrameWindow();
  PostMessage(frame ? frame : m_hWnd, WM_CLOSE, 0, 0);
}

// ---- embedded page links ----

utility::string_t ORBFrameBottom::NoteViewerProgram() {
  return Path::Make("%sExplorerDialog.exe", __main_home__.c_str());
}

BOOL ORBFrameBottom::OpenNoteViewer(const utility::string_t& url) {
  const utility::string_t program = NoteViewerProgram();
  if (!Path::Exists(program)) {
    TavChartLog::LogWarning("[ORBFrameBottom::OpenNoteViewer] %s is missing", program.c_str());
    return FALSE;
  }
  // The length is counted in characters, not bytes; a longer url is not passed to the viewer at
  // all.
  if (Text::CharCount(url) > kViewerCommandChars) {
    TavChartLog::LogWarning("[ORBFrameBottom::OpenNoteViewer] Url too long (%d characters), not opened",
                            (int)Text::CharCount(url));
    return FALSE;
  }
  // A pid of 0 means the program did not start; started viewers are kept in viewers_.
  const pid_t pid = Host::SpawnProgram(program, {url});
  if (pid == 0) {
    TavChartLog::LogWarning("[ORBFrameBottom::OpenNoteViewer] cannot start %s", program.c_str());
    return FALSE;
  }
  viewers_.push_back(pid);
  return TRUE;
}

BOOL ORBFrameBottom::NewWindow(const utility::string_t& url) {
  TavChartLog::LogNormal("[ORBFrameBottom::NewWindow] Url=%s", url.c_str());
  // Checked, ignoring case, before splitting on '&'. The list is reloaded only in the reset and
  // common versions, but the link counts as handled either way.
  if (Text::EqualsNoCase(url, kUpdateSelfStock)) {
    // The page changed the self-selected stocks on its side: the host's list is
    // read again (and the host tells the workspaces when it changed).
    if (g_ORBEnvirormentVariables.IsResetVersion() || g_ORBEnvirormentVariables.IsCommonVersion())
      Quillon::Host::SelfStockManager::GetInstance().Reload();
    return TRUE;
  }
  const std::vector<std::string> parts = SplitAmp(url);
  if (parts.size() >= 2) {
    if (parts[0] == "cmd_jump") {
      OpenWorkspace(parts[1]);
      return TRUE;
    }
    if (parts[0] == "cmd_openurl") {
      const std::string& page = parts.size() >= 3 ? parts[2] : parts[1];
      OpenNoteViewer(Text::Format("%s#%s", page.c_str(), parts[1].c_str()));
      return TRUE;
    }
  }
  // The note links are matched on an upper-cased copy so the case of the url does not matter; the
  // url itself is passed on unchanged.
  const std::string upper = UpperAscii(url);
  // This search starts at offset 1, so a match at the very start of the url is not taken.
  if (upper.find("NEWNOTE/INDEX/NOTESDETAILS?", 1) != std::string::npos) {
    TavChartLog::LogNormal("[ORBFrameBottom::NewWindow] Pop note content. Url=%s", url.c_str());
    OpenNoteViewer(url);
    return TRUE;
  }
  if (upper.find("NEWNOTE/INDEX/ADDNOTE") != std::string::npos) {
    TavChartLog::LogNormal("[ORBFrameBottom::NewWindow] Pop create note. Url=%s", url.c_str());
    Host::ShellOpen(url, kShowMaximized);
    return TRUE;
  }
  if (upper.find("NEWNOTE/INDEX/SEARCHDETAIL") != std::string::npos ||
      upper.find("NEWNOTE?CODEID=BBSSEARCH") != std::string::npos) {
    TavChartLog::LogNormal("[ORBFrameBottom::NewWindow] search note. Url=%s", url.c_str());
    PostWorkspaceRecord(Config::kRecordIe, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
      r.SetKey(Config::kRecordSection, Config::kKeyIeUrl, url);
      r.SetKey(Config::kRecordSection, Config::kKeyIeTitle, "笔记搜索");
    });
    return TRUE;
  }
  return FALSE;
}

// ---- investment notes ----

utility::string_t ORBFrameBottom::NextNoteRequestUrl() {
  if (noteTemplate_.empty()) return utility::string_t();
  // {0} becomes the URL-encoded account and {1} the counter. The counter is set to 1 after each
  // built url, so only the first request can carry another value.
  utility::string_t url = Text::ReplaceAll(noteTemplate_, "{0}", UrlEncodeComponent(__logon_account__));
  url = Text::ReplaceAll(url, "{1}", std::to_string(noteCounter_));
  noteCounter_ = 1;
  return url;
}

void ORBFrameBottom::RequestNotes() {
  const utility::string_t url = NextNoteRequestUrl();
  if (!url.empty()) HttpRequest(url, std::string(), m_hWnd, kMsgNoteReply);
}

void ORBFrameBottom::OnNoteReply(const std::string& body) { notes_.Add(ParseInvestmentNotes(body)); }

BOOL ORBFrameBottom::ShowNextNote() {
  InvestmentNote note;
  // Notes already marked shown are dropped until an unshown one is found; an empty queue returns
  // FALSE.
  while (notes_.PopNext(note)) {
    const uint32_t id = InvestmentNoteIdentifier(note);
    if (shown_.IsShown(id)) continue;
    RECT area{};
    HWND frame = Host::GetMainFrameWindow();
    if (!frame || !GetClientRect(frame, &area) || area.right - area.left <= 0 || area.bottom - area.top <= 0)
      GetWindowRect(GetDesktopWindow(), &area);
    const tagStockIndex* s = note.code.empty() ? nullptr : HQInterface::GetInstance()->GetStock(note.code);
    // Remembered so OnRecvMarketData repaints when this note's security gets a push; a note
    // without a code, or with an unknown code, clears it.
    noteStock_ = s ? *s : tagStockIndex{};
    notify_.Show(note, area);
    shown_.MarkShown(id);
    return TRUE;
  }
  return FALSE;
}

BOOL ORBFrameBottom::OpenNote(const InvestmentNote& note) {
  // The note's security becomes the global current one before the workspace opens, and the note's
  // url is stored in the environment variable.
  if (!note.code.empty()) GlobalHQData::GetInstance()->SetStock("ORBFrameBottom", m_strModuleName, note.code);
  g_ORBEnvirormentVariables.AddVariables(kEnvInvestNote, note.url);
  notify_.Hide();
  return OpenWorkspace(kNoteWorkspace);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
