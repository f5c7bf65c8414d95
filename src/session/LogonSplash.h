// The logon splash: a modeless window over the desktop with a status text.
#pragma once

#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class CDialogLogonSplash {
 public:
  CDialogLogonSplash() = default;
  ~CDialogLogonSplash();

  // Creates the window as a child of the desktop.
  bool Create(HWND parent);
  void SetKeepCover(int keep) { keepCover_ = keep; }
  int GetKeepCover() const { return keepCover_; }
  // Status text, at most 63 characters.
  void SetStatusText(const utility::string_t& text);
  const utility::string_t& GetStatusText() const { return text_; }
  // Repaints the window (erase or not).
  void Repaint(bool erase);

  HWND m_hWnd = nullptr;

 private:
  int keepCover_ = 0;
  utility::string_t text_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
