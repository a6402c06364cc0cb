#include "trading/SkinSeam.h"

#include "controls/ScrollBarSkin.h"
#include "controls/SkinResources.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Wnd.h"

namespace {

// The stand-in until the skinned button is registered: a plain button that posts its notify
// message to the parent when clicked.
class PlainNotifyButton : public ISkinButton, public CWnd {
 public:
  BOOL Create(HWND parent, UINT id, UINT notifyMessage, UINT, COLORREF, COLORREF) override {
    notify_ = notifyMessage;
    return CreateEx(0, u"Button", u"", WS_CHILD | BS_PUSHBUTTON, 0, 0, 69, 23, parent, id);
  }
  HWND GetHwnd() const override { return m_hWnd; }
  void SetText(const CString& text) override {
    SetWindowText(text.GetString());
    Invalidate();
  }
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      ::PostMessageW(::GetParent(m_hWnd), notify_, WPARAM(GetDlgCtrlID()), 0);
      return TRUE;
    }
    return CWnd::OnChildNotify(msg, wParam, lParam, result);
  }

 private:
  UINT notify_ = 0;
};

TradeSkinServices& Defaults() {
  static TradeSkinServices defaults;
  return defaults;
}
TradeSkinServices* g_skinSeamServices = nullptr;

}  // namespace

std::unique_ptr<ISkinButton> TradeSkinServices::MakeButton() { return std::make_unique<PlainNotifyButton>(); }
void TradeSkinServices::LoadSkinResources() { ::LoadSkinResources(); }
void TradeSkinServices::FreeSkinResources() { ::FreeSkinResources(); }
void TradeSkinServices::CreateScrollBarSkinDC(HBITMAP bitmap, BOOL dark) { ::CreateScrollBarSkinDC(0, bitmap, dark); }
int TradeSkinServices::ReleaseScrollBarSkinDC() { return ::ReleaseScrollBarSkinDC(0); }

void SetTradeSkinServices(TradeSkinServices* services) { g_skinSeamServices = services; }
TradeSkinServices& GetTradeSkinServices() { return g_skinSeamServices ? *g_skinSeamServices : Defaults(); }
