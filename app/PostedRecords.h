// A stand-in document area for commands that only show what the module asks to
// open: a main frame and an MDI client window that keep every workspace request
// posted to the client (message, record number and the record itself).
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "host/MessageData.h"
#include "host/Window.h"

namespace verdan_app {

class PostedRecords {
 public:
  struct Posted {
    UINT msg = 0;
    int id = 0;
    std::shared_ptr<SysKit_keyvar> record;
  };

  // Creates the frame ("TavMDIFrameWnd") and its client ("SubMDIClient") and makes
  // them the host's main frame and MDI client.
  PostedRecords();
  PostedRecords(const PostedRecords&) = delete;
  PostedRecords& operator=(const PostedRecords&) = delete;

  HWND Frame() const { return frame_; }
  bool Empty() const { return posted_.empty(); }

  // One line a request ("posted message M, record N \"name\""), then the
  // given keys of the record's section that it has, one "  key = value" a line.
  void Print(std::initializer_list<const char*> keys) const;

 private:
  HWND frame_ = nullptr;
  std::vector<Posted> posted_;
};

}  // namespace verdan_app
