/*
 * Sets up a host main frame and MDI client, so that workspace requests from the module have a
 * window to land on. The client's procedure records every message at or above WM_USER. Print lists
 * those records afterwards.
 */
#include "app/PostedRecords.h"
#include "app/TerminalText.h"

#include <cstdio>

#include "host/FrameWindows.h"
#include "host/Module.h"
#include "module/Config.h"

namespace verdan_app {

namespace Config = Quillon::ORB::VERDAN::Config;

PostedRecords::PostedRecords() {
  frame_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                                           "TavMDIFrameWnd", "Verdan");
  Quillon::Host::SetMainFrame(frame_);
  HWND client = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        // wParam is the record number; its data is popped from the shared message-data cache as
        // the message arrives and kept here with it.
        if (msg >= WM_USER) posted_.push_back({msg, (int)wp, g_ORBMessageDataChace.PopMessageData((int)wp)});
        return 0;
      },
      frame_, "SubMDIClient");
  Quillon::Host::SetMDIClientWindow(client);
}

void PostedRecords::Print(std::initializer_list<const char*> keys) const {
  for (const Posted& p : posted_) {
    printf("posted message %u, record %d \"%s\"\n", p.msg, p.id, p.record ? p.record->GetName().c_str() : "");
    if (!p.record) continue;
    for (const char* key : keys)
      if (p.record->HasKey(Config::kRecordSection, key))
        printf("  %s = %s\n", key, ForTerminal(p.record->GetKey(Config::kRecordSection, key)).c_str());
  }
}

}  // namespace verdan_app
