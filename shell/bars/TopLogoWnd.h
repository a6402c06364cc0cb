// CTopLogoWnd: the right part of the title bar: the frame's caption buttons (minimise, maximise or
// restore, close), the mini-mode button, the button that brings back the order panel and the
// label of the real or demo environment whose menu offers the other one, and a promotional
// picture with a link. It drags the frame and toggles its maximisation like a caption. The title
// bar creates and places it.
#pragma once

#include "controls/GifImage.h"
#include "controls/PngButtonEx.h"
#include "controls/SkinImage.h"
#include "platform/win/MenuModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

class CTopLogoWnd : public CWnd {
 public:
  // The buttons' ids and the messages their clicks post to the bar.
  static constexpr UINT kMinimizeId = 10001, kMaximizeId = 10002, kCloseId = 10003, kMiniModeId = 10004;
  static constexpr UINT kAccountId = 10010, kTradePanelId = 10015;
  static constexpr UINT WM_TOPLOGO_MINIMIZE = 0x6CD;
  static constexpr UINT WM_TOPLOGO_MAXIMIZE = 0x6CE;
  static constexpr UINT WM_TOPLOGO_CLOSE = 0x6CF;
  static constexpr UINT WM_TOPLOGO_MINI_MODE = 0x6DA;
  static constexpr UINT WM_TOPLOGO_TRADE_PANEL = 0x6E3;
  static constexpr UINT WM_TOPLOGO_ACCOUNT = 0x6E4;
  // The account menu's items: the switch to the real or to the demo environment.
  static constexpr UINT kSwitchToReal = 1825, kSwitchToDemo = 1826;

  // The parts' rectangles in client coordinates.
  struct Layout {
    CRect close, maximize, minimize, miniMode, account, tradePanel, ad;
  };

  CTopLogoWnd();
  ~CTopLogoWnd() override;

  using CWnd::Create;
  // Creates the bar as a child of the title bar (id 1) with its buttons and registers for the
  // language change. FALSE when the window could not be created.
  BOOL Create(CWnd* parent);
  // The account label: "游客" during a guest login, else the demo or the real environment's text.
  void UpdateAccountText();
  // Every existing button takes the images of the skin (1 light); the maximise button the glyph
  // of the frame's state.
  void ApplySkin(int skin);
  // The promotional picture of the current environment from the login image cache (kind 101):
  // ".gif" (any case) animated, else static, at the ad rectangle's corner, 210 x 25. Nothing
  // without a cached record.
  void LoadAd();
  // 0 no picture, 1 static, 2 animated; the link a click opens; the local picture file.
  int GetAdMode() const { return m_nAdMode; }
  const CString& GetAdLink() const { return m_strAdLink; }
  const CString& GetAdFile() const { return m_strAdFile; }
  HWND GetAdWindow() const { return m_nAdMode == 2 ? m_adGif.m_hWnd : m_adImage.m_hWnd; }

  const Layout& GetLayout() const { return m_layout; }
  CPngButtonEx& Button(UINT id);
  // The image resource the maximise button shows now (restore or maximise glyph of the skin).
  UINT GetMaximizeImage() const { return m_nMaximizeImage; }
  CString GetAccountText() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void RecalcLayout();
  void OnPaint();
  void ShowAccountMenu();
  void SwitchEnvironment(UINT command);
  void SetMaximizeGlyph(bool light);
  CWnd* Frame() const;

  Layout m_layout;
  CFont m_fontAccount;
  CPngButtonEx m_btnMinimize, m_btnMaximize, m_btnClose, m_btnMiniMode, m_btnTradePanel, m_btnAccount;
  CMenu m_menuAccount;
  UINT m_nMaximizeImage = 0;
  bool m_bTracking = false;
  // The promotional picture: its local file (deleted with the bar), its link and views.
  CString m_strAdFile;
  CString m_strAdLink;
  int m_nAdMode = 0;
  CSkinImage m_adImage;
  CGifImage m_adGif;
};
