#include "trading/SkinSeam.h"

#include "controls/ScrollBarSkin.h"
#include "controls/SkinResources.h"
#include "core/UnboundSeam.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Wnd.h"

namespace {

// The controller's reconnect button: a plain button that posts its notify
// message to the parent when clicked.
class PlainNotifyButton : public ISkinButton, public CWnd {
 public:
  using CWnd::Create;
  // The unnamed parameters, the bitmap id and the two text colours, are ignored. The style has no
  // WS_VISIBLE, so the button starts hidden, 69 by 23 at the parent's origin, until the caller
  // places and shows it.
  BOOL Create(HWND parent, UINT id, UINT notifyMessage, UINT, COLORREF, COLORREF) override {
    // Stored before the window exists, so a click can never post the initial 0.
    notify_ = notifyMessage;
    return CreateEx(0, u"Button", u"", WS_CHILD | BS_PUSHBUTTON, 0, 0, 69, 23, parent, id);
  }
  HWND GetHwnd() const override { return m_hWnd; }
  void SetText(const CString& text) override {
    SetWindowText(text.GetString());
    Invalidate();
  }
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // For WM_COMMAND the high word of wParam is the notification code. The click is posted, not
    // sent, so the parent handles it after this message is finished; wParam of the posted message
    // carries the control id. Everything else goes to the base class.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      ::PostMessageW(::GetParent(m_hWnd), notify_, WPARAM(GetDlgCtrlID()), 0);
      return TRUE;
    }
    return CWnd::OnChildNotify(msg, wParam, lParam, result);
  }

 private:
  UINT notify_ = 0;
};

TradeSkinServices* g_skinSeamServices = nullptr;

void SkinSeamRefuse(const char* member) { ReportUnboundSeam("TradeSkinServices", member); }

class UnboundTradeSkinServices final : public TradeSkinServices {
 public:
  std::unique_ptr<ISkinButton> MakeButton() override {
    SkinSeamRefuse("MakeButton");
    return nullptr;
  }
  std::unique_ptr<IInfoTip> MakeInfoTip() override {
    SkinSeamRefuse("MakeInfoTip");
    return nullptr;
  }
  void LoadSkinResources() override { SkinSeamRefuse("LoadSkinResources"); }
  void FreeSkinResources() override { SkinSeamRefuse("FreeSkinResources"); }
  void CreateScrollBarSkinDC(HBITMAP, BOOL) override { SkinSeamRefuse("CreateScrollBarSkinDC"); }
  int ReleaseScrollBarSkinDC() override {
    SkinSeamRefuse("ReleaseScrollBarSkinDC");
    return 0;
  }
};

}  // namespace

std::unique_ptr<ISkinButton> ControlsTradeSkin::MakeButton() { return std::make_unique<PlainNotifyButton>(); }
// The controller's tool tip is not built: the controller runs without one.
std::unique_ptr<IInfoTip> ControlsTradeSkin::MakeInfoTip() { return nullptr; }
// The leading colons matter in these forwarders: without them this member would call itself
// without end.
void ControlsTradeSkin::LoadSkinResources() { ::LoadSkinResources(); }
void ControlsTradeSkin::FreeSkinResources() { ::FreeSkinResources(); }
void ControlsTradeSkin::CreateScrollBarSkinDC(HBITMAP bitmap, BOOL dark) { ::CreateScrollBarSkinDC(0, bitmap, dark); }
int ControlsTradeSkin::ReleaseScrollBarSkinDC() { return ::ReleaseScrollBarSkinDC(0); }

void RegisterTradeSkinServices() {
  // Static, because the registration only borrows the object; a repeated call registers the same
  // one again.
  static ControlsTradeSkin skin;
  SetTradeSkinServices(&skin);
}

const SeamSlot kTradeSkinSlot("TradeSkinServices", [] { return g_skinSeamServices != nullptr; });

void SetTradeSkinServices(TradeSkinServices* services) { g_skinSeamServices = services; }
TradeSkinServices& GetTradeSkinServices() {
  static UnboundTradeSkinServices unbound;
  return g_skinSeamServices ? *g_skinSeamServices : unbound;
}
