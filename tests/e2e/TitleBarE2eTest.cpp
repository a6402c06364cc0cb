// The title bar during a trader's session: a double click on the logo maximises and restores the
// frame, the account label offers the other environment, the trade-panel button brings back the
// order panel and the minimise button makes the frame an icon.
#include <QAction>
#include <QMenu>

#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Menu.h"
#include "shell/bars/TitlBar.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"

namespace e2e {

class TitleBarE2e : public E2eTest {
 protected:
  void ClickCentre(CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
  void Pictures(CTitlBar* bar, const std::string& state) {
    for (int skin : {0, 1}) {
      CColorManager::GetInstance()->m_nSkin = skin;
      bar->GetTopLogo().ApplySkin(skin);
      bar->RecalcLayout();  // the menu bar takes the skin's colours
      bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Terminal().RenderPng(bar, "e2e-titlebar-" + state + (skin ? "-light.png" : "-dark.png"));
    }
    CColorManager::GetInstance()->m_nSkin = 0;
    bar->GetTopLogo().ApplySkin(0);
  }
};

TEST_F(TitleBarE2e, TheLogoTheAccountLabelAndTheCaptionButtons) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CTitlBar* bar = frame->GetTitleBar();
  ASSERT_NE(bar, nullptr);
  CTopLogoWnd& top = bar->GetTopLogo();
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsZoomed() != FALSE; }, 10s)) << "the frame opens maximised";
  Pictures(bar, "maximised");

  // A double click on the logo restores the frame, another maximises it again; the button shows
  // the glyph of the state.
  const CPoint logo = bar->GetLogoRect().CenterPoint();
  input::DoubleClick(bar->GetTitleLogo().m_hWnd, logo.x, logo.y);
  ASSERT_TRUE(t.RunUntil([&] { return !frame->IsZoomed(); }, 10s)) << "the double click did not restore";
  EXPECT_EQ(top.GetMaximizeImage(), 5669u) << "the maximise glyph (dark)";
  Pictures(bar, "normal");
  input::DoubleClick(bar->GetTitleLogo().m_hWnd, logo.x, logo.y);
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsZoomed() != FALSE; }, 10s)) << "the double click did not maximise";
  EXPECT_EQ(top.GetMaximizeImage(), 5671u) << "the restore glyph (dark)";

  // The account label of the demo environment offers the real one.
  EXPECT_EQ(top.GetAccountText(), CString(u"模擬賬戶"));
  std::vector<QString> offered;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) offered.push_back(a->text());
    return nullptr;
  });
  ClickCentre(top.Button(CTopLogoWnd::kAccountId));
  EXPECT_TRUE(t.RunUntil([&] { return !offered.empty(); }, 10s)) << "no account menu";
  SetMenuChooser(nullptr);
  // In the interface language.
  const char* const real[] = {"真实", "真實", "Real"};
  EXPECT_EQ(offered, std::vector<QString>{QString(real[GetCurrentLanguage()])});

  // The trade-panel button shows the order panel.
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  ASSERT_NE(panel, nullptr);
  if (panel->IsWindowVisible()) panel->ShowWindow(SW_HIDE);
  ClickCentre(top.Button(CTopLogoWnd::kTradePanelId));
  EXPECT_TRUE(t.RunUntil([&] { return panel->IsWindowVisible() != FALSE; }, 10s)) << "the order panel stayed hidden";

  // Minimise: the frame is an icon.
  ClickCentre(top.Button(CTopLogoWnd::kMinimizeId));
  EXPECT_TRUE(t.RunUntil([&] { return frame->IsIconic() != FALSE; }, 10s)) << "the frame was not minimised";
  frame->ShowWindow(SW_RESTORE);
}

}  // namespace e2e
