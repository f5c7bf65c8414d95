#include "session/LogonSplash.h"

#include "host/SysKit.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr size_t kMaxStatusChars = 63;
}

CDialogLogonSplash::~CDialogLogonSplash() {
  if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CDialogLogonSplash::Create(HWND parent) {
  m_hWnd = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent,
                                           "CDialogLogonSplash");
  return m_hWnd != nullptr;
}

void CDialogLogonSplash::SetStatusText(const utility::string_t& text) {
  text_ = Quillon::Text::CutChars(text, kMaxStatusChars);
  ::SetWindowText(m_hWnd, text_);
}

void CDialogLogonSplash::Repaint(bool erase) { InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE); }

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
