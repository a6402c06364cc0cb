// The title strip above the order panel: its two buttons ask the pane manager to float, dock or
// close the panel (never moving it itself), follow the placement and skin notices, and act at
// once when pressed on an inactive floating panel.
#include "IndentPanelKit.h"
#include "core/DataChangeKind.h"
#include "core/PublicDraw.h"
#include "tradepanels/DlgIndentTop.h"

// Drives the strip by sending its button, mouse and notice messages directly and checks what comes
// out: commands recorded by the pane manager, or the colours and images of the buttons. Commands
// first pumps the message queue, then returns what was recorded and empties the record, so each
// comparison sees what happened since the previous call. Calling it before a press therefore
// discards leftovers. Images are compared by bitmap handle, so a button must use the very same
// bitmap and not a copy.
class IndentTitleStripTest : public IndentPanelTest {
 protected:
  CDlgIndentTop& Strip(CDlgIndent& p) {
    EXPECT_NE(p.m_pTitle, nullptr);
    return *p.m_pTitle;
  }
  std::vector<std::pair<int, LPARAM>> Commands() {
    PumpMessages();
    std::vector<std::pair<int, LPARAM>> out;
    for (const auto& c : panes.commands) out.push_back({c.wParam, c.lParam});
    panes.commands.clear();
    return out;
  }
  static HBITMAP Brush(int kind) {
    CBitmap* bitmap = CPublicDraw::GetInstance()->GetBrush(kind);
    return bitmap ? HBITMAP(bitmap->GetSafeHandle()) : nullptr;
  }
  static HBITMAP Strip(const CSkinButton& b) { return b.m_pStrip ? HBITMAP(*b.m_pStrip) : nullptr; }
};

TEST_F(IndentTitleStripTest, TheButtonsSitAtTheRightAndAskThePaneManager) {
  CDlgIndent& p = Open();
  CDlgIndentTop& strip = Strip(p);
  // A fixed width of 800 makes the button rectangles below predictable, as they are measured from
  // the right edge.
  strip.SetWindowPos(nullptr, 0, 0, 800, 25, SWP_NOMOVE | SWP_NOZORDER);
  CRect placement, close;
  strip.m_btnPlacement.GetWindowRect(&placement);
  strip.m_btnClose.GetWindowRect(&close);
  strip.ScreenToClient(&placement);
  strip.ScreenToClient(&close);
  // Both buttons are 30 by 20. This one spans 736 to 766 and the close button 765 to 795, so they
  // share one pixel column and leave 5 pixels at the right.
  EXPECT_EQ(placement, CRect(800 - 64, 1, 800 - 34, 21));
  EXPECT_EQ(close, CRect(800 - 35, 1, 800 - 5, 21));
  CString text;
  strip.m_btnPlacement.GetWindowText(text);
  EXPECT_EQ(text, CString(u"△"));
  strip.m_btnClose.GetWindowText(text);
  EXPECT_EQ(text, CString(u"×"));

  // A fresh panel hands the manager the compact height the manager started with: floated and
  // docked again, the panel keeps it.
  panes.m_nState = CPaneManager::kStateDocked;
  // Opening the panel may have left commands behind, and they are dropped here.
  Commands();
  strip.SendMessage(CDlgIndentTop::kMsgPlacement, CDlgIndentTop::kPlacementButton, 0);
  Commands();
  EXPECT_EQ(panes.m_nCollapsed, 1);

  const LPARAM panel = LPARAM(p.m_hWnd);
  struct Case {
    int state;
    std::vector<std::pair<int, LPARAM>> placed;
  };
  // The command depends on the manager's state at the time of the press. State 3 is neither
  // floating nor docked: the message still returns 1, but no command goes out.
  const Case cases[] = {{CPaneManager::kStateFloating, {{2, panel}}}, {CPaneManager::kStateDocked, {{1, panel}}}, {3, {}}};
  for (const Case& c : cases) {
    panes.m_nState = c.state;
    Commands();
    // The panel's value is set before the press, and the manager's has to match it afterwards,
    // even in state 3 where no command is sent.
    p.m_nCollapsed = c.state == 1 ? 1 : 0;
    EXPECT_EQ(strip.SendMessage(CDlgIndentTop::kMsgPlacement, CDlgIndentTop::kPlacementButton, 0), 1);
    EXPECT_EQ(Commands(), c.placed) << c.state;
    EXPECT_EQ(panes.m_nCollapsed, p.m_nCollapsed) << c.state;
    // A double click on the strip does the same.
    strip.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(200, 10));
    EXPECT_EQ(Commands(), c.placed) << c.state;
  }
  EXPECT_EQ(strip.SendMessage(CDlgIndentTop::kMsgClose, CDlgIndentTop::kCloseButton, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, LPARAM>>{{3, 0}}));
  // The strip never moved the panel itself.
  EXPECT_TRUE(p.IsWindowVisible());
}

TEST_F(IndentTitleStripTest, NoticesAndTheSkinChangeTheButtonsLook) {
  CDlgIndent& p = Open();
  CDlgIndentTop& strip = Strip(p);
  strip.ApplySkin();
  strip.SendMessage(kDataChangeMessage, 135, 0);
  EXPECT_EQ(Strip(strip.m_btnClose), Brush(18));
  struct Case {
    int style;
    LPARAM placement;
    COLORREF text;
  };
  for (const Case& c : {Case{0, 1, 0x1A1A1A}, Case{1, 2, 0xDDDDDD}}) {
    // The style has to be set before the notice goes out, because the buttons take their colours
    // from it when the notice arrives.
    CConfig::GetInstance()->SetStyle(c.style);
    strip.SendMessage(kDataChangeMessage, 133, c.placement);
    EXPECT_EQ(strip.m_btnPlacement.m_clrText, c.text) << c.style;
    EXPECT_EQ(strip.m_btnClose.m_clrText, c.text) << c.style;
    EXPECT_EQ(strip.m_btnPlacement.m_clrBase, PaletteEntry(93)) << c.style;
    // Style 1 uses an image of the colour manager, style 0 a bitmap held by the strip itself. When
    // the bitmap has no handle the comparison is skipped.
    const HBITMAP skinImage = c.style == 1 ? HBITMAP(*CColorManager::GetInstance()->GetBitmap(17)) : HBITMAP(strip.m_bmp507);
    if (skinImage) { EXPECT_EQ(Strip(strip.m_btnPlacement), skinImage) << c.style; }
  }
  // The panel passes its placement notice on to the strip.
  CConfig::GetInstance()->SetStyle(0);
  // Setting the colour to 0 makes sure the expected one comes from the notice passed on by the
  // panel and not from an earlier pass.
  strip.m_btnPlacement.m_clrText = 0;
  p.SendMessage(kDataChangeMessage, 133, 2);
  PumpMessages();
  EXPECT_EQ(strip.m_btnPlacement.m_clrText, COLORREF(0x1A1A1A));
}

TEST_F(IndentTitleStripTest, APressOnAButtonOfAnInactiveStripActsAtOnce) {
  CDlgIndent& p = Open();
  CDlgIndentTop& strip = Strip(p);
  // The message is built by hand and given straight to PreTranslateMessage. True means it was
  // handled there, and the button is already pressed without a normal dispatch.
  MSG press;
  press.hwnd = strip.m_btnClose.m_hWnd;
  press.message = WM_LBUTTONDOWN;
  press.lParam = MAKELPARAM(3, 3);
  EXPECT_TRUE(strip.PreTranslateMessage(&press));
  EXPECT_TRUE(strip.m_btnClose.m_bPressed);
  MSG elsewhere = press;
  elsewhere.hwnd = strip.m_hWnd;
  EXPECT_FALSE(strip.PreTranslateMessage(&elsewhere)) << "a press on the strip itself is left to it";
}

TEST_F(IndentTitleStripTest, PicturesOfTheStripInBothSkins) {
  for (int light : {0, 1}) {
    SetTheme(light);
    CConfig::GetInstance()->SetStyle(light);
    CDlgIndent& p = Open();
    CDlgIndentTop& strip = Strip(p);
    strip.ApplySkin();
    ASSERT_TRUE(strip.IsWindowVisible()) << "docked: the strip shows";
    const std::string name = std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/title-strip-") + (light ? "light" : "dark") + ".png";
    const QImage image = RenderWindow(strip.m_hWnd);
    ASSERT_FALSE(image.isNull());
    image.save(QString::fromStdString(name));
    // The middle of the strip is clear of the buttons at the right, so this pixel shows the
    // background.
    const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
    // QRgb and COLORREF order their channels differently, so the colour is put together again with
    // red in the low byte before comparing.
    EXPECT_EQ(COLORREF(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16), PaletteEntry(87)) << name;
    panel.reset();
  }
}
