// CTitlBar: the bar at the very top of the main frame in place of a system caption: the broker's
// logo (drag the frame, double-click to maximise or restore, its left edge opens the system menu),
// the frame's menu command bar and, at the right, the top logo and account bar with the caption
// buttons. The frame creates it and gives it the menu bar.
#pragma once

#include "platform/win/MenuModel.h"
#include "shell/bars/TitleLogo.h"
#include "shell/bars/TopLogoWnd.h"
#include "shell/frame/ToolBar.h"

class CMenuBar;

class CTitlBar : public CToolBar {
 public:
  static constexpr int kHeight = 30;
  static constexpr int kLogoWidth = 220;

  CTitlBar();
  ~CTitlBar() override;

  using CToolBar::Create;
  // Creates the bar docked at the top with the standard tool-bar id, with the title logo and the
  // top logo and account bar. FALSE when the bar or the top logo bar could not be created.
  virtual BOOL Create(CWnd* parent);
  // The frame's menu command bar, which the title bar places (null: none).
  void SetMenuBar(CMenuBar* bar);
  CMenuBar* GetMenuBar() const { return m_pMenuBar; }
  // Places the parts: logo, menu bar, top logo bar, the system-menu spot inside the logo.
  virtual void RecalcLayout();
  // The bar's background (the title logo and the top logo bar paint theirs with it).
  static void FillBackground(CDC* dc, const CRect& rc);

  const CRect& GetLogoRect() const { return m_rcLogo; }
  const CRect& GetMenuRect() const { return m_rcMenu; }
  const CRect& GetTopLogoRect() const { return m_rcTopLogo; }
  const CRect& GetSystemMenuRect() const { return m_rcSystemMenu; }
  CTitleLogo& GetTitleLogo() { return m_wndTitleLogo; }
  CTopLogoWnd& GetTopLogo() { return m_wndTopLogo; }

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;

 private:
  // The frame's system menu at the screen point; the choice comes back as WM_COMMAND.
  void TrackSystemMenu(CPoint screen);

  CTopLogoWnd m_wndTopLogo;
  CRect m_rcLogo;
  CRect m_rcMenu;
  CRect m_rcTopLogo;
  CRect m_rcSystemMenu;
  CTitleLogo m_wndTitleLogo;
  CMenuBar* m_pMenuBar = nullptr;
  CMenu m_menuSystem;
};
