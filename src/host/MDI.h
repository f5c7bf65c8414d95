// The host's main frame with its tabbed document area, and the sub-MDI client base
// that a module derives from to replace the document area's client.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Module.h"
#include "host/Types.h"
#include "host/Window.h"

// Messages between views and the frame.
enum : UINT {
  WM_ORB_GETPANELCONTAINER = 25844,  // wParam: ORBPanelContainer** to fill; > 0 when filled
  WM_ORB_OPENPANELRECORD = 25737,    // wParam: message-data record number of a panel to open
};

// A document window of the tabbed area: its title ("[行情]"), its view window and
// the panel container shown in the view.
class TavMDIChildWnd {
 public:
  HWND m_hWnd = nullptr;
  HWND m_hView = nullptr;
  utility::string_t m_strTitle;
  ORBPanelContainer* m_pContainer = nullptr;
  bool m_bOwnsContainer = false;  // the container goes with the document when it closes

  // The workspace the tab shows: its title without the surrounding "[" and "]".
  utility::string_t WorkspaceName() const;
};

class TavMDIFrameWnd : public CWnd {
 public:
  TavMDIFrameWnd();
  ~TavMDIFrameWnd() override;
  // Creates the frame window (m_hWnd) and its MDI area window (m_hWndMDIClient).
  BOOL Create(const utility::string_t& title, const RECT& rc);
  HWND m_hWndMDIClient = nullptr;

  // Document windows, in tab order. The view answers WM_ORB_GETPANELCONTAINER with
  // the container (which may be null for plain documents); a record posted to the
  // view (WM_ORB_OPENPANELRECORD) named by its own workspace activates the document,
  // any other record goes on to the frame window.
  //
  // Opening a tab brings it to the front (its panel shows, the others hide) and
  // reports the open to the installed user tracking; with `ownsContainer` the
  // container is destroyed with the document.
  TavMDIChildWnd* AddDocument(const utility::string_t& title, ORBPanelContainer* container, bool ownsContainer = false);
  // Removes the window only: no tracking, an owned container stays (for callers
  // that manage the container themselves).
  void RemoveDocument(TavMDIChildWnd* doc);
  const std::vector<std::unique_ptr<TavMDIChildWnd>>& Documents() const { return docs_; }
  TavMDIChildWnd* GetActiveDocument() const { return active_; }
  // The document at tab position `index` (0-based), or null.
  TavMDIChildWnd* DocumentAt(size_t index) const;
  // A tab click: the document's panel shows, the others hide, and the workspace
  // quote context updates the workspace (UpdateWorkspaceHQData: 25856, or 26102 for
  // quote-free workspaces, to the panel's windows). False for an unknown document.
  bool ActivateDocument(TavMDIChildWnd* doc);
  // The tab's close button: the close is reported to user tracking (which uploads the
  // workspace's browse record), an owned container is destroyed with its modules, the
  // window goes and the last remaining tab is activated. False for an unknown document.
  bool CloseDocument(TavMDIChildWnd* doc);
  // Closes every tab as CloseDocument does (the frame shutting down).
  void CloseAllDocuments();

  // Messages the frame's window receives (after the host's own handling).
  void SetMessageHandler(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler) { handler_ = std::move(handler); }

 private:
  std::vector<std::unique_ptr<TavMDIChildWnd>> docs_;
  TavMDIChildWnd* active_ = nullptr;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> handler_;
};

// Custom tab colours of the document area (eight colour references).
class GlobalResource {
 public:
  static void SetCustomTabColor(const COLORREF colours[8]);
  static const COLORREF* GetCustomTabColor();
};

// A batch of window moves applied together (z-order kept, windows shown without
// activation).
class DeferredWindowPos {
 public:
  explicit DeferredWindowPos(size_t capacity) { moves_.reserve(capacity); }
  void Add(HWND hwnd, int x, int y, int w, int h) { moves_.push_back({hwnd, x, y, w, h}); }
  void Apply();
  size_t Count() const { return moves_.size(); }

 private:
  struct Move {
    HWND hwnd;
    int x, y, w, h;
  };
  std::vector<Move> moves_;
};

// The client that replaces the frame's document area. The derived class lays out
// its panels in CalcWindowRect and handles messages through its message map.
class TavSubMDIClient {
 public:
  struct MessageEntry {
    UINT message;
    std::function<LRESULT(TavSubMDIClient*, WPARAM, LPARAM)> handler;
  };

  TavSubMDIClient() = default;
  virtual ~TavSubMDIClient();

  // Creates the client window and the tab strip under the frame; (1, 0) shows the
  // tab strip. Returns 1 on success.
  virtual int Attach(TavMDIFrameWnd* frame, int showTabs, int flags);
  // Lays out the frame's client rectangle; the base gives the remaining rectangle
  // to the client window.
  virtual void CalcWindowRect(RECT* rc, UINT adjustType);
  virtual COLORREF GetBackgroupColor() { return 0xFFFFFF; }
  virtual const std::vector<MessageEntry>& GetMessageMap();
  // Timers of the client window (those not in the message map).
  virtual void OnTimer(UINT_PTR id) { (void)id; }

  // Recalculates the layout for the frame's current client rectangle.
  void RecalcLayout();

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND m_hWnd = nullptr;
  HWND m_hTabStrip = nullptr;
  TavMDIFrameWnd* m_pFrame = nullptr;
  int m_nLayout[3] = {0, 0, 0};
  RECT m_rcClient;  // what the last layout left to the client

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
};

// The host's extension of the client with the right-side panel (kind 8) and its
// configuration object and file.
class ORBSubMDIClient : public TavSubMDIClient {
 public:
  struct PanelSlot {
    HWND hFrame = nullptr;
    HWND hMDIClient = nullptr;
    ORBPanelContainer* container = nullptr;
    ORBModuleParams params;
  };
  PanelSlot m_rightPanel;
  std::string m_strRightPanelConfig;  // configuration file of the right-side panel
};
