// CTitlBar: the bar at the very top of the main frame in place of a system caption. It carries
// the logo area and the frame's menu command bar; the logo, the top logo and account bar and the
// caption buttons come with the title bar's own work.
#pragma once

#include "shell/frame/ToolBar.h"

class CMenuBar;

class CTitlBar : public CToolBar {
 public:
  static constexpr int kHeight = 30;
  static constexpr int kLogoWidth = 220;

  CTitlBar();
  ~CTitlBar() override;

  // Creates the bar docked at the top with the standard tool-bar id. FALSE when the window could
  // not be created.
  virtual BOOL Create(CWnd* parent);
  // The frame's menu command bar, which the title bar places (null: none).
  void SetMenuBar(CMenuBar* bar);
  CMenuBar* GetMenuBar() const { return m_pMenuBar; }
  // Places the parts: the logo area at the left, the menu bar right of it.
  virtual void RecalcLayout();

  const CRect& GetLogoRect() const { return m_rcLogo; }
  const CRect& GetMenuRect() const { return m_rcMenu; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaintBar(CDC* dc, const CRect& client) override;

 private:
  CMenuBar* m_pMenuBar = nullptr;
  CRect m_rcLogo;
  CRect m_rcMenu;
};
