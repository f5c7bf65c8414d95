// The reference host's tabbed document area: opens the workspaces the module asks
// for (report and analysis workspaces, local workspace files, web pages) as
// documents of the main frame, and is what a tab click or a tab's close button
// reaches (the text session's `tab N` and `close N`, the desktop window's tabs).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/MDI.h"

namespace verdan_app {

class DocumentArea {
 public:
  struct Opened {
    UINT message = 0;
    std::string record;                       // record name
    std::map<std::string, std::string> keys;  // the record's keys that the host reads
    std::string title;                        // document title
    int panelKind = 0;                        // 0: plain document
    std::string profilePage;                  // a company page of the current security
  };

  explicit DocumentArea(TavMDIFrameWnd& frame) : frame_(frame) {}

  // The frame's message handler: opens documents for 26092, 26093, 26094 and 25737
  // (a 25737 record naming an open workspace activates its tab instead).
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  // Every document opened so far, closed ones included, in opening order.
  const std::vector<Opened>& OpenedDocuments() const { return opened_; }
  // The address a web document shows now: its record's, or for a company page the
  // page of the workspace's current security. Empty for other documents.
  std::string PageUrl(const Opened& o) const;

  // Tab N (1-based, in tab order) clicked: brought to the front, the workspace
  // quote context told (UpdateWorkspaceHQData). False when there is no tab N.
  bool Activate(size_t n);
  // Tab N's close button: its workspace is destroyed and the close reported to user
  // tracking (the browse record is uploaded). False when there is no tab N.
  bool Close(size_t n);
  // Closes every tab (leaving the terminal).
  void CloseAll() { frame_.CloseAllDocuments(); }
  size_t Count() const { return frame_.Documents().size(); }

 private:
  ORBPanelContainer* OpenPanel(int kind, const std::string& name);

  TavMDIFrameWnd& frame_;
  std::vector<Opened> opened_;
  int nextId_ = 0;
};

}  // namespace verdan_app
