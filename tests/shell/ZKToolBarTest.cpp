// The command tool bar: buttons from the environment's server settings file, the overflow button
// when the bar is too narrow, the commands its clicks send and what it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>

#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "controls/TradeDraw.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/bars/ZKToolBar.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

// The bar's owner: records the commands it is sent.
class OwnerWnd : public CWnd {
 public:
  // WM_COMMAND carries the command id in the low word of wParam. The message still goes on to
  // CWnd, so recording it does not change how the owner handles it.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<UINT> commands;
};

// QRgb keeps red in its third byte and COLORREF in its lowest, so a pixel is rebuilt before it is
// compared with a palette colour. Alpha is dropped.
COLORREF Rgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

class ZKToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  // Runs before the members are destroyed, so the windows and singletons end while the temporary
  // home and the text metrics still stand. The bar goes before its owner.
  void TearDown() override {
    bar.DestroyWindow();
    owner.DestroyWindow();
    delete CClientConfig::GetInstance();
    delete CConfig::GetInstance();
    CTextRes::DestroyInstance();
  }
  // The server file of the real environment holds `section` and the bar is `width` wide.
  void Make(const std::string& section, int width) {
    // The file has to be there before Create: tests that use Make never call LoadButtons
    // themselves, so the bar must read its buttons while it is set up.
    home.Write("config/zksvrreal.ini", section);
    owner.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 1000, 100}, nullptr, 0);
    ASSERT_TRUE(bar.Create(&owner));
    bar.MoveWindow(0, 0, width, 27);
  }
  void Click(CRect rc) {
    // The position is in the bar's client coordinates, as GetCommandRect gives them. SendMessage
    // returns only once the message is handled, so callers can look at the result without pumping
    // messages.
    const LPARAM at = MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Four shown buttons of two-letter captions, ids out of ascending order.
  static std::string FourButtons() {
    std::string s = "[COMMONTOOLBAR]\n";
    const char* ids[] = {"40004", "40001", "40003", "40002"};
    // The caption number follows the place on the bar, not the id: n = 3 gives 40003 the caption
    // b3, while n = 4 gives 40002 the caption b4.
    for (int n = 1; n <= 4; ++n)
      s += "buttonid" + std::to_string(n) + "=" + ids[n - 1] + "\nbuttonshow" + std::to_string(n) +
           "=1\nbuttonname" + std::to_string(n) + "=b" + std::to_string(n) + "\n";
    return s;
  }

  TempHome home;
  // At 8 px a character a two-letter caption takes 16 px, which leaves 34 px of a 50 px button for
  // the picture and the margins.
  FixedTextMetrics metrics{8, 16};
  // Declared after metrics and so destroyed before it, which keeps the installed metrics valid for
  // as long as they are in use.
  ScopedTextMetrics useMetrics{&metrics};
  OwnerWnd owner;
  CZKToolBar bar;
};

TEST_F(ZKToolBarTest, ButtonsComeFromTheServerFile) {
  struct Case {
    const char* name;
    std::string section;
    std::vector<UINT> commands;
  } cases[] = {
      {"no section", "", {}},
      {"first id zero", "[COMMONTOOLBAR]\nbuttonid1=0\nbuttonshow1=1\nbuttonid2=51056\nbuttonshow2=1\n", {}},
      {"a hidden button does not end the list",
       "[COMMONTOOLBAR]\nbuttonid1=32896\nbuttonshow1=0\nbuttonid2=32897\nbuttonshow2=1\n",
       {32897, kToolBarOverflowCommand}},
      {"the first zero id does",
       "[COMMONTOOLBAR]\nbuttonid1=51056\nbuttonshow1=1\nbuttonid2=0\nbuttonid3=33221\nbuttonshow3=1\n",
       {51056, kToolBarOverflowCommand}},
  };
  // No window is created here; LoadButtons works on the bare object. One bar serves every case, so
  // each load must replace the previous list. The overflow command follows the shown buttons and
  // is absent when there are none.
  for (const auto& c : cases) {
    home.Write("config/zksvrreal.ini", c.section);
    bar.LoadButtons();
    EXPECT_EQ(bar.GetCommands(), c.commands) << c.name;
  }
}

TEST_F(ZKToolBarTest, CaptionFollowsTheLanguage) {
  Make("[COMMONTOOLBAR]\nbuttonid1=51056\nbuttonshow1=1\nbuttonname1=存款\nbuttonnamew1=Deposit\n"
       "buttonnametr1=存款入金\n",
       800);
  const int chinese = bar.GetCommandRect(51056).Width();
  // The type is set first because ApplyLanguage is what makes the bar take up the caption of the
  // current language and measure its buttons again.
  CTextRes::GetInstance()->SetLangType(2);
  bar.ApplyLanguage();
  const int english = bar.GetCommandRect(51056).Width();
  EXPECT_EQ(english, chinese + 5 * 8);  // "Deposit" is five letters longer
  // The traditional interface has its own caption, two characters longer than the simplified.
  CTextRes::GetInstance()->SetLangType(1);
  bar.ApplyLanguage();
  const int traditional = bar.GetCommandRect(51056).Width();
  EXPECT_GT(traditional, chinese);
  EXPECT_NE(traditional, english);
}

TEST_F(ZKToolBarTest, NarrowBarHidesTheTailBehindTheOverflowButton) {
  // Buttons 50 px wide from x 2 (right edges 52, 102, 152, 202); the overflow button is 30 wide
  // and the bar keeps 225 px for itself.
  Make(FourButtons(), 500);
  // 500 - 225 leaves 275 px, and the last button's right edge plus the overflow button, 202 + 30 =
  // 232, fits.
  EXPECT_TRUE(bar.GetHiddenCommands().empty());
  EXPECT_FALSE(bar.IsCommandShown(kToolBarOverflowCommand));

  bar.MoveWindow(0, 0, 400, 27);  // 175 px: the third button's right edge + 30 no longer fits
  // 152 + 30 = 182 exceeds 175 but 102 + 30 = 132 does not, so two buttons stay. The hidden ids
  // come in ascending order, the reverse of b3 and b4 on the bar.
  EXPECT_EQ(bar.GetHiddenCommands(), (std::vector<UINT>{40002, 40003}));
  EXPECT_TRUE(bar.IsCommandShown(40004));
  EXPECT_TRUE(bar.IsCommandShown(40001));
  EXPECT_TRUE(bar.IsCommandShown(kToolBarOverflowCommand));
  // The overflow button starts at the right edge of the last button still shown.
  EXPECT_EQ(bar.GetCommandRect(kToolBarOverflowCommand), CRect(102, 2, 132, 25));
  EXPECT_TRUE(RenderWindowToPng(bar.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/toolbar-overflow.png"));

  // The menu lists the hidden commands by ascending id, not by their place on the bar.
  std::vector<UINT> listed;
  std::vector<QString> texts;
  // The chooser answers in place of a user; returning null picks nothing. It writes to locals by
  // reference, so it must be removed before they go out of scope.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) listed.push_back(MenuActionId(a)), texts.push_back(a->text());
    return nullptr;
  });
  bar.ShowOverflowMenu(&owner);
  SetMenuChooser(nullptr);
  EXPECT_EQ(listed, (std::vector<UINT>{40002, 40003}));
  EXPECT_EQ(texts, (std::vector<QString>{"b4", "b3"}));

  bar.MoveWindow(0, 0, 500, 27);  // wide again: both come back, the overflow button goes
  EXPECT_TRUE(bar.GetHiddenCommands().empty());
  EXPECT_TRUE(bar.IsCommandShown(40003));
  EXPECT_TRUE(bar.IsCommandShown(40002));
  EXPECT_FALSE(bar.IsCommandShown(kToolBarOverflowCommand));
}

TEST_F(ZKToolBarTest, ClickSendsTheButtonsCommandToTheOwner) {
  Make(FourButtons(), 500);
  Click(bar.GetCommandRect(40001));
  // The last button ends at x 202, so this click lands on empty bar. Comparing the whole command
  // list below shows that it sent nothing.
  Click(CRect(300, 2, 310, 25));  // no button there
  EXPECT_EQ(owner.commands, (std::vector<UINT>{40001}));
}

TEST_F(ZKToolBarTest, PaintsCaptionAndThePictureOfTheSkin) {
  // A picture per skin, one flat colour each.
  auto picture = [&](const char* name, QRgb colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    home.MakeDir("img");
    ASSERT_TRUE(image.save(QString::fromStdString(home.Path(std::string("img/") + name)), "PNG"));
  };
  picture("dark.png", qRgb(0, 200, 0));
  picture("light.png", qRgb(0, 0, 200));
  Make("[COMMONTOOLBAR]\nbuttonid1=51056\nbuttonshow1=1\nbuttonname1=MMMMMMMM\n"
       "buttonimage_black1=dark.png\nbuttonimage_white1=light.png\n",
       600);
  const CRect rc = bar.GetCommandRect(51056);
  // Read once for both passes: switching the bar's skin changes its pictures here, while the
  // background is expected to stay the same.
  const COLORREF background = CColorManager::GetInstance()->GetColor(9);
  struct Case {
    BOOL light;
    COLORREF picture;
  } cases[] = {{FALSE, RGB(0, 200, 0)}, {TRUE, RGB(0, 0, 200)}};
  for (const auto& c : cases) {
    bar.ApplySkin(c.light);
    const QImage shot = RenderWindow(bar.m_hWnd);
    EXPECT_TRUE(RenderWindowToPng(bar.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/toolbar-" +
                                                  (c.light ? "light" : "dark") + ".png"));
    // The picture begins 4 px right of and 5 px below the button's corner and is 15 px square, so
    // this point lies 8 px inside it both ways.
    EXPECT_EQ(Rgb(shot.pixel(rc.left + 12, rc.top + 13)), c.picture) << c.light;
    int caption = 0;  // pixels of the caption's letters right of the picture
    // The picture ends at left + 19 and the caption starts at left + 26, so the pixels counted
    // here belong to the letters. The check asks only for more than 20, not for exact glyph
    // shapes.
    for (int x = rc.left + 26; x < rc.right; ++x)
      for (int y = rc.top; y < rc.bottom; ++y) caption += Rgb(shot.pixel(x, y)) != background;
    EXPECT_GT(caption, 20) << c.light;
    EXPECT_EQ(Rgb(shot.pixel(rc.right + 40, 13)), background) << c.light;
  }
}

TEST_F(ZKToolBarTest, TheEnvironmentsServerFileGivesTheButtons) {
  home.Write("config/zksvrdemo.ini", "[COMMONTOOLBAR]\nbuttonid1=32891\nbuttonshow1=1\n");
  home.Write("config/zksvrreal.ini", "[COMMONTOOLBAR]\nbuttonid1=51056\nbuttonshow1=1\n");
  const struct {
    int demo;
    UINT first;
  } rows[] = {{1, 32891}, {0, 51056}, {3, 32891}};
  // The rows go from demo to real and back, so a list kept from the row before would show the
  // wrong id. Value 3 reads the demo file just as 1 does.
  for (const auto& r : rows) {
    CConfig::GetInstance()->SetDemo(r.demo);
    bar.LoadButtons();
    EXPECT_EQ(bar.GetCommands(), (std::vector<UINT>{r.first, kToolBarOverflowCommand})) << r.demo;
  }
  CConfig::GetInstance()->SetDemo(0);
}

TEST_F(ZKToolBarTest, CreationMakesTheTradePainterAndTheBarNeverErases) {
  Make(FourButtons(), 500);
  EXPECT_NE(GetTradeDraw(), nullptr);
  // A nonzero answer to WM_ERASEBKGND tells the system that no further erasing is needed.
  EXPECT_NE(bar.SendMessage(WM_ERASEBKGND, 0, 0), 0) << "erasing is left to the painting";
}

TEST_F(ZKToolBarTest, AvailableWidthLeavesRoomForTheFramesOwnParts) {
  // Four 50-pixel buttons from x 2; the overflow button is 30 wide. The bar keeps 225 px for
  // itself; under 115 px it would keep 125, which leaves nothing: the layout stays as it was.
  Make(FourButtons(), 500);
  const struct {
    int width;
    std::vector<UINT> hidden;
  } rows[] = {{500, {}}, {400, {40002, 40003}}, {350, {40001, 40002, 40003}}, {114, {40001, 40002, 40003}},
              {600, {}}};
  // The order of the rows matters. 350 leaves 125 px, where only the first button fits (52 + 30 =
  // 82, but 102 + 30 = 132). 114 - 125 is negative, so the result of 350 must still stand; 600
  // then brings every button back.
  for (const auto& r : rows) {
    bar.MoveWindow(0, 0, r.width, 27);
    EXPECT_EQ(bar.GetHiddenCommands(), r.hidden) << r.width;
  }
}

TEST_F(ZKToolBarTest, PicturesAreDrawnFifteenSquareWithoutTheirMagenta) {
  home.MakeDir("img");
  // Left half green, right half magenta.
  QImage image(30, 30, QImage::Format_ARGB32);
  // The whole image is filled with magenta first, then columns 0 to 14 are overwritten with green.
  // Drawn at half size, the colours meet near column 7.
  image.fill(qRgb(255, 0, 255));
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 30; ++y) image.setPixel(x, y, qRgb(0, 200, 0));
  ASSERT_TRUE(image.save(QString::fromStdString(home.Path("img/half.png")), "PNG"));
  // missing.png is never written, so the light skin names a picture that cannot be loaded, while
  // the second button names none at all.
  Make("[COMMONTOOLBAR]\nbuttonid1=51056\nbuttonshow1=1\nbuttonname1=MM\nbuttonimage_black1=half.png\n"
       "buttonimage_white1=missing.png\nbuttonid2=51054\nbuttonshow2=1\nbuttonname2=MM\n",
       600);
  const COLORREF background = CColorManager::GetInstance()->GetColor(9);
  const CRect rc = bar.GetCommandRect(51056);
  const struct {
    BOOL light;
    bool picture;
  } rows[] = {{FALSE, true}, {TRUE, false}};
  // Dark comes first, so the switch to light must also drop the bitmap already loaded for the
  // button, not merely fail to load a new one.
  for (const auto& r : rows) {
    bar.ApplySkin(r.light);
    EXPECT_EQ(bar.GetCommandBitmap(51056) != nullptr, r.picture) << r.light;
    EXPECT_EQ(bar.GetCommandBitmap(51054), nullptr) << "no picture named";
    const QImage shot = RenderWindow(bar.m_hWnd);
    // Column 2 of the drawn picture is well inside the green half and column 12 well inside the
    // magenta one; row 7 is the middle.
    const COLORREF left = Rgb(shot.pixel(rc.left + 4 + 2, rc.top + 5 + 7));
    EXPECT_EQ(left, r.picture ? RGB(0, 200, 0) : background) << r.light;
    EXPECT_EQ(Rgb(shot.pixel(rc.left + 4 + 12, rc.top + 5 + 7)), background) << "magenta is not drawn";
    // Rows 0 to 14 belong to the picture, so row 15 is the first one below it.
    EXPECT_EQ(Rgb(shot.pixel(rc.left + 4 + 2, rc.top + 5 + 15)), background) << "15 high";
    EXPECT_EQ(Rgb(shot.pixel(rc.left + 3, rc.top + 5 + 7)), background) << "from left + 4";
  }
  // Captions in palette 10, 26 px right of the button's left and 4 px down.
  std::vector<std::pair<std::u16string, DrawTextCall>> drawn;
  // The hook holds a reference to drawn, so it is removed before the first ASSERT that could leave
  // the test early. UpdateWindow paints at once, while the hook is still set.
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.emplace_back(call.text, call); });
  bar.Invalidate(FALSE);
  bar.UpdateWindow();
  SetDrawTextHook(nullptr);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front().first, u"MM");
  EXPECT_EQ(drawn.front().second.textColor, CColorManager::GetInstance()->GetColor(10));
  EXPECT_EQ(drawn.front().second.rect.left, rc.left + 26);
  EXPECT_EQ(drawn.front().second.rect.top, rc.top + 4);
}

TEST_F(ZKToolBarTest, TheOverflowMenuCarriesThePicturesAndReplacesTheLastOne) {
  home.MakeDir("img");
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(qRgb(0, 0, 200));
  ASSERT_TRUE(image.save(QString::fromStdString(home.Path("img/p.png")), "PNG"));
  std::string section = FourButtons();
  // The fourth button, 40002, gets no picture, so the menu holds one item without a bitmap and one
  // with.
  for (int n = 1; n <= 3; ++n) section += "buttonimage_black" + std::to_string(n) + "=p.png\n";
  Make(section, 400);  // 40002 (fourth, no picture) and 40003 (third) hidden
  bar.ApplySkin(FALSE);
  ASSERT_EQ(bar.GetHiddenCommands(), (std::vector<UINT>{40002, 40003}));
  SetMenuChooser([](QMenu&, const QPoint&) -> QAction* { return nullptr; });
  bar.ShowOverflowMenu(&owner);
  const HMENU first = bar.GetOverflowMenu();
  // The items belong to the first menu, so they are examined before the second ShowOverflowMenu
  // destroys it.
  const std::vector<MenuItem>* items = GetMenuItems(first);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 2u);
  const struct {
    UINT id;
    bool picture;
  } rows[] = {{40002, false}, {40003, true}};
  for (std::size_t i = 0; i < 2; ++i) {
    const MenuItem& item = (*items)[i];
    EXPECT_EQ(item.id, rows[i].id);
    const CBitmap* picture = bar.GetCommandBitmap(rows[i].id);
    ASSERT_EQ(picture != nullptr, rows[i].picture) << item.id;
    // The menu item carries the bar's own bitmap handle, not a copy, and the same one for its
    // checked and unchecked states.
    const HBITMAP want = picture ? HBITMAP(*picture) : nullptr;
    EXPECT_EQ(item.uncheckedBitmap, want) << item.id;
    EXPECT_EQ(item.checkedBitmap, want) << item.id;
  }
  bar.ShowOverflowMenu(&owner);
  SetMenuChooser(nullptr);
  EXPECT_FALSE(IsMenu(first)) << "the earlier menu is destroyed";
  EXPECT_TRUE(IsMenu(bar.GetOverflowMenu()));
}

}  // namespace
