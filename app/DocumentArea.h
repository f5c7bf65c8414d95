// The reference host's tabbed document area: opens the workspaces the module asks
// for (report and analysis workspaces, local workspace files, web pages) as
// documents of the main frame.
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
  };

  explicit DocumentArea(TavMDIFrameWnd& frame) : frame_(frame) {}
  ~DocumentArea();

  // The frame's message handler: opens documents for 26092, 26093, 26094 and 25737.
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  const std::vector<Opened>& OpenedDocuments() const { return opened_; }

 private:
  ORBPanelContainer* OpenPanel(int kind, const std::string& name);

  TavMDIFrameWnd& frame_;
  std::vector<Opened> opened_;
  std::vector<ORBPanelContainer*> containers_;
};

}  // namespace verdan_app
