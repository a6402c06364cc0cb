/*
 * Drives the price buttons and the ladder window that holds them, and compares what they draw and
 * report with tables. Button tests set the state fields directly, call Draw on a small canvas,
 * then read pixels for the state picture and logged text calls for the wording, rectangle, format,
 * font and colour. Ladder tests put a product into the quote fake, build a ladder on the screen,
 * hand it the product and look at its buttons, its drawing or the logs of the fakes. Ladders made
 * inside a table loop are hidden and kept, because the screen still holds their nodes.
 */
#include <cmath>

#include "ChartTestKit.h"
#include "chartwnd/PriceButtonEx.h"
#include "chartwnd/PriceWnd.h"
#include "controls/PngButtonKit.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "fakes/FakeChromePorts.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "support/Canvas.h"

namespace {

// The three states differ in their dominant channel, so one pixel tells which was drawn. kFill
// matches none of them, so a pixel that still has it was left untouched.
constexpr COLORREF kNormal = RGB(200, 0, 0), kHover = RGB(0, 200, 0), kPressed = RGB(0, 0, 200);
constexpr COLORREF kKey = RGB(255, 0, 255), kFill = RGB(9, 9, 9);

// Three states of w x h stacked (normal, hover, pressed), each with a magenta corner pixel.
void MakeStates(CBitmap& bmp, int w, int h) {
  // For 54 x 20 the bitmap is 54 x 60: normal in rows 0-19, hover in 20-39, pressed in 40-59, with
  // the key pixels at rows 0, 20 and 40.
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  bmp.CreateCompatibleBitmap(&mem, w, h * 3);
  CBitmap* old = mem.SelectObject(&bmp);
  const COLORREF states[] = {kNormal, kHover, kPressed};
  for (int k = 0; k < 3; ++k) {
    mem.FillSolidRect(0, h * k, w, h, states[k]);
    mem.SetPixel(0, h * k, kKey);
  }
  // A bitmap can be selected into only one DC at a time, so it is released here before a button
  // selects it for drawing.
  mem.SelectObject(old);
}

COLORREF BitmapPixel(CBitmap& bmp, int x, int y) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&bmp);
  const COLORREF c = mem.GetPixel(x, y);
  mem.SelectObject(old);
  return c;
}

// Implements both handler interfaces, so a plain and a rich button can report in the same wording
// and be checked against one table.
struct ClickLog : CPriceButtonEventHandler, CPriceButtonExEventHandler {
  void OnClick(int id) override { calls.push_back("click " + std::to_string(id)); }
  void OnDblClick(int id) override { calls.push_back("double " + std::to_string(id)); }
  CallLog calls;
};

class PriceButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    // Slots 3 and 36 are the ones the drawing test picks through m_nFontIndex and m_nColorIndex;
    // the face name and colour expected there are set here.
    LOGFONTW lf{};
    lf.lfHeight = -12;
    SetFaceName(lf, u"宋体");
    style.fonts[3] = lf;
    style.colours[36] = RGB(10, 20, 30);
  }
  FakeCaptionStyle style;
};

TEST_F(PriceButtonTest, TheBitmapStateFollowsPressAndHoverAndTheTextIsCentred) {
  // Pressed shows only while the pointer is over the button: pressed without hover falls back to
  // normal, as it does when the user drags off a held button.
  const struct {
    BOOL pressed, hovered;
    COLORREF shown;
  } cases[] = {
      {TRUE, TRUE, kPressed}, {TRUE, FALSE, kNormal}, {FALSE, TRUE, kHover}, {FALSE, FALSE, kNormal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressed << c.hovered);
    CPriceButton b;
    b.Create(nullptr, 54, 20);
    MakeStates(b.m_bitmap, 54, 20);
    b.m_bPressed = c.pressed, b.m_bHover = c.hovered;
    b.m_nFontIndex = 3, b.m_nColorIndex = 36;
    b.m_strText = u"1234.56";
    Canvas canvas(54, 20, kFill);
    DrawTextLog texts;
    b.Draw(0, &canvas.dc);
    b.Draw(1, &canvas.dc);  // other layers draw nothing
    // The point lies near the top edge, away from the centred text and from the key pixel in the
    // corner.
    EXPECT_EQ(canvas.At(40, 2), c.shown);
    EXPECT_EQ(canvas.At(0, 0), kFill) << "magenta is transparent";
    // One text call after two Draw calls: layer 1 added none. The assertion must stop the test
    // here, because the next line indexes the log.
    ASSERT_EQ(texts.calls.size(), 1u);
    const DrawTextCall& t = texts.calls[0];
    EXPECT_EQ(t.text, u"1234.56");
    EXPECT_EQ(t.rect.left, 0);
    EXPECT_EQ(t.rect.right, 54);
    EXPECT_EQ(t.rect.bottom, 20);
    EXPECT_EQ(t.format, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(CString(t.font.lfFaceName), CString(u"宋体"));
    EXPECT_EQ(t.textColor, RGB(10, 20, 30));
    EXPECT_EQ(t.bkMode, TRANSPARENT);
  }
}

TEST_F(PriceButtonTest, AClickCountsOnlyWhenTheButtonComesUpOverIt) {
  // A click needs both the press and the hover flag at release, so leaving in between drops it. A
  // double click is reported by the rich button alone, and only while hovered.
  const struct {
    const char* name;
    std::vector<std::string> steps;
    CallLog plain, rich;  // what each kind of button reports
  } cases[] = {
      {"press and release over it", {"enter", "down", "up"}, {"click 7"}, {"click 7"}},
      {"released after leaving", {"enter", "down", "leave", "up"}, {}, {}},
      {"capture lost", {"enter", "down", "cancel"}, {}, {}},
      {"double click over it", {"enter", "double"}, {}, {"double 7"}},
      {"double click after leaving", {"enter", "leave", "double"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickLog plainLog, richLog;
    // Fresh buttons for each case, so that no pressed or hover flag carries over from the one
    // before.
    CPriceButton plain;
    CPriceButtonEx rich;
    plain.m_nId = rich.m_nId = 7;
    plain.m_pHandler = &plainLog;
    rich.m_pHandler = &richLog;
    for (CPriceButtonBase* b : {static_cast<CPriceButtonBase*>(&plain), static_cast<CPriceButtonBase*>(&rich)}) {
      for (const std::string& step : c.steps) {
        if (step == "enter") b->OnMouseEnter();
        if (step == "leave") b->OnMouseLeave();
        if (step == "down") b->OnLButtonDown(3, 3);
        if (step == "up") b->OnLButtonUp(3, 3);
        // Lost capture arrives as a release at (-1, -1). No leave came first, so the button still
        // counts as hovered and the coordinates alone must hold back the click.
        if (step == "cancel") b->OnLButtonUp(-1, -1);
        if (step == "double") b->OnLButtonDblClk(3, 3);
      }
      // The flag must be down after every sequence, also where no click was reported; otherwise a
      // later release could count as a click.
      EXPECT_FALSE(b->m_bPressed);
    }
    EXPECT_EQ(plainLog.calls, c.plain);
    EXPECT_EQ(richLog.calls, c.rich);
  }
  CPriceButton orphan;  // no handler: nothing to report to
  orphan.OnMouseEnter();
  orphan.OnLButtonDown(1, 1);
  orphan.OnLButtonUp(1, 1);
}

TEST_F(PriceButtonTest, TheRichButtonCountsItsFramesFromTheEnd) {
  TempHome home;
  const COLORREF frames[] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)};
  WriteStateStrip(home, "img/strip.png", {frames[0], frames[1], frames[2], frames[3]}, 30, 10, true);
  Gdiplus::Image image(CString::FromUtf8(home.Path("img/strip.png")).GetString());
  ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
  // With four frames, disabled takes 3 (the last) and wins over pressed and hover, pressed or
  // hover takes 2, and the idle state takes 0. Frame 1 appears in no case.
  const struct {
    BOOL enabled, pressed, hovered;
    int frame;
  } cases[] = {
      {FALSE, TRUE, TRUE, 3}, {TRUE, TRUE, FALSE, 2}, {TRUE, FALSE, TRUE, 2}, {TRUE, FALSE, FALSE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    CPriceButtonEx b;
    b.Create(nullptr, 30, 10);
    // The image is a local of the test that each button borrows by address, so a button must not
    // delete it.
    b.m_pImage = &image;
    b.m_nFrameCount = 4;
    b.m_bEnabled = c.enabled, b.m_bPressed = c.pressed, b.m_bHover = c.hovered;
    Canvas canvas(30, 10, kFill);
    b.Draw(0, &canvas.dc);
    EXPECT_EQ(canvas.At(15, 5), frames[c.frame]);
  }
  // Without an image: the bitmap's height in three states, stretched over the button.
  const struct {
    BOOL pressed, hovered;
    COLORREF shown;
  } bitmaps[] = {{TRUE, TRUE, kPressed}, {FALSE, TRUE, kHover}, {TRUE, FALSE, kNormal}};
  for (const auto& c : bitmaps) {
    CPriceButtonEx b;
    b.Create(nullptr, 60, 40);
    // The bitmap is 30 x 60 with states 20 high, and the button is twice as large each way. The
    // button's centre (30, 20) therefore comes from (15, 10) of a state, which is bitmap row 50
    // when pressed.
    MakeStates(b.m_bitmap, 30, 20);
    b.m_bPressed = c.pressed, b.m_bHover = c.hovered;
    // Disabled on purpose: without an image the picture still follows pressed and hover, unlike
    // the frame choice above.
    b.m_bEnabled = FALSE;
    b.m_strText = u"卖 ---";
    // Price text is switched on, so it is the dashes that keep the text from being split into a
    // label and a price.
    b.m_bPriceText = TRUE;
    Canvas canvas(60, 40, kFill);
    DrawTextLog texts;
    b.Draw(0, &canvas.dc);
    EXPECT_EQ(canvas.At(30, 20), c.shown);
    ASSERT_EQ(texts.calls.size(), 1u) << "a text with \"---\" is drawn plainly";
    EXPECT_EQ(texts.calls[0].textColor, COLORREF(0xCCCCCC));
    EXPECT_EQ(texts.calls[0].format, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
  }
}

TEST(PriceButtonText, TheLabelIsTheWordBeforeThePrice) {
  // A Chinese label is cut to its first character, while an English word stays whole. Spaces
  // between the parts belong to neither, and a minus sign goes with the price: "Sell-0.25" gives
  // "Sell" and "-0.25".
  const struct {
    const char16_t* text;
    const char16_t* label;
    const char16_t* price;
  } cases[] = {
      {u"卖出2341.04", u"卖", u"2341.04"},  {u"買入2341.47", u"買", u"2341.47"}, {u"卖  1234.56", u"卖", u"1234.56"},
      {u"Sell2341.04", u"Sell", u"2341.04"}, {u"Buy 2341.47", u"Buy", u"2341.47"}, {u"Sell-0.25", u"Sell", u"-0.25"},
  };
  for (const auto& c : cases) {
    CString label, price;
    CPriceButtonEx::SplitPriceText(c.text, label, price);
    EXPECT_EQ(label, CString(c.label)) << CString(c.text);
    EXPECT_EQ(price, CString(c.price)) << CString(c.text);
  }
}

// The English words take the label's place whole and the price keeps clear of them.
TEST_F(PriceButtonTest, AnEnglishLabelAndItsPriceDoNotOverlap) {
  // Layout 0 has the label on the left and the price on the right; layout 1 mirrors this, so the
  // comparison below changes sides too.
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    CPriceButtonEx b;
    b.Create(nullptr, 142, 38);  // the tick panel's size
    b.m_nPriceLayout = layout;
    b.m_bMediumPriceFont = TRUE;
    b.m_bPriceText = TRUE;
    b.m_strText = layout ? u"Buy2341.47" : u"Sell2341.04";
    Canvas canvas(142, 38, kFill);
    DrawTextLog texts;
    b.Draw(0, &canvas.dc);
    ASSERT_EQ(texts.calls.size(), 2u);
    // at(0) throws when that text was not drawn, which fails the test instead of reading past the
    // end of the list.
    const DrawTextCall label = texts.Of(layout ? u"Buy" : u"Sell").at(0);
    const DrawTextCall price = texts.Of(layout ? u"2341.47" : u"2341.04").at(0);
    if (layout) EXPECT_LE(price.rect.right, label.rect.left);
    else EXPECT_LE(label.rect.right, price.rect.left);
  }
}

// A price of many decimals never runs over the label: one that fits beside it in a smaller font
// takes that font, one that fits nowhere beside it goes under the label, across the button, in
// the largest font that fits there. (8 pixels a character in every font.)
TEST_F(PriceButtonTest, APriceOfManyDecimalsKeepsOffTheLabel) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  // Why ten decimals do not fit: in layout 0 the label covers x 5 to 13 and the price ends at 132.
  // "2350.3500976563" has 15 characters, 120 pixels, and would start at 12, inside the label.
  // "2350.35" needs 56 pixels and starts at 76.
  const struct {
    const char* name;
    int layout;
    const char16_t *text, *label, *price;
    bool under;  // the price goes under the label
  } rows[] = {
      {"2 decimals beside", 0, u"卖  2350.35", u"卖", u"2350.35", false},
      {"10 decimals under, sell", 0, u"卖  2350.3500976563", u"卖", u"2350.3500976563", true},
      {"10 decimals under, buy", 1, u"Buy2350.3500976563", u"Buy", u"2350.3500976563", true},
      {"5 decimals beside, English", 1, u"Buy1.08532", u"Buy", u"1.08532", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CPriceButtonEx b;
    b.Create(nullptr, 142, 38);
    b.m_nPriceLayout = row.layout;
    b.m_bMediumPriceFont = TRUE;
    b.m_bPriceText = TRUE;
    b.m_strText = row.text;
    Canvas canvas(142, 38, kFill);
    DrawTextLog texts;
    b.Draw(0, &canvas.dc);
    ASSERT_EQ(texts.calls.size(), 2u);
    const DrawTextCall label = texts.Of(row.label).at(0);
    const DrawTextCall price = texts.Of(row.price).at(0);
    // The prices are plain ASCII, so the number of char16_t units is the number of characters.
    const int priceWidth = 8 * int(std::u16string(row.price).size());
    // IntersectRect needs somewhere to put the overlap; only its result, FALSE for no overlap,
    // matters here.
    CRect labelRect(label.rect), priceRect(price.rect), both;
    if (row.under) {
      EXPECT_LE(labelRect.bottom, priceRect.top) << "the price is not under the label";
      EXPECT_LE(priceWidth, priceRect.Width()) << "the price is wider than the button";
    } else {
      EXPECT_FALSE(both.IntersectRect(labelRect, priceRect)) << "the price runs over the label";
      // 24 is the medium price height. It is checked only beside the label, since a price under it
      // may take a smaller font.
      EXPECT_EQ(price.font.lfHeight, 24) << "a price that fits keeps its font";
    }
    EXPECT_GE(priceRect.left, 0);
    EXPECT_LE(priceRect.right, 142);
  }
}

TEST_F(PriceButtonTest, PriceTextLayoutsPlaceTheLabelAndThePrice) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  // Worked from the 8 x 16 metrics on a 142 x 38 button: the text is centred at (38 - 16) / 2 =
  // 11, down to 27. In layout 0 the label is 5 to 13 and the seven-character price 132 - 56 = 76
  // to 132. In layout 1 the price is 5 to 61 and the label 137 - 8 = 129 to 137.
  const struct {
    const char* name;
    int layout;
    BOOL medium;
    RECT label, price;
    UINT labelFormat, priceFormat;
  } cases[] = {
      {"label left, price right", 0, TRUE, {5, 11, 13, 27}, {76, 11, 132, 27}, DT_SINGLELINE | DT_VCENTER,
       DT_SINGLELINE | DT_BOTTOM | DT_RIGHT},
      {"price left, label right", 1, FALSE, {129, 11, 137, 27}, {5, 11, 61, 27}, DT_SINGLELINE | DT_VCENTER | DT_RIGHT,
       DT_SINGLELINE | DT_BOTTOM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPriceButtonEx b;
    b.Create(nullptr, 142, 38);
    b.m_nPriceLayout = c.layout;
    b.m_bMediumPriceFont = c.medium;
    b.m_bPriceText = TRUE;
    b.m_strText = u"卖  1234.56";
    Canvas canvas(142, 38, kFill);
    DrawTextLog texts;
    b.Draw(0, &canvas.dc);
    ASSERT_EQ(texts.calls.size(), 2u);
    const DrawTextCall label = texts.Of(u"卖").at(0);
    const DrawTextCall price = texts.Of(u"1234.56").at(0);
    EXPECT_EQ(label.rect.left, c.label.left);
    EXPECT_EQ(label.rect.top, c.label.top);
    EXPECT_EQ(label.rect.right, c.label.right);
    EXPECT_EQ(label.rect.bottom, c.label.bottom);
    EXPECT_EQ(price.rect.left, c.price.left);
    EXPECT_EQ(price.rect.top, c.price.top);
    EXPECT_EQ(price.rect.right, c.price.right);
    EXPECT_EQ(price.rect.bottom, c.price.bottom);
    EXPECT_EQ(label.format, c.labelFormat);
    EXPECT_EQ(price.format, c.priceFormat);
    EXPECT_EQ(label.font.lfHeight, 18);
    // The medium flag enlarges only the price; the label stays at 18 in both cases. The rectangles
    // do not show this, because the fixed metrics ignore the font.
    EXPECT_EQ(price.font.lfHeight, c.medium ? 24 : 18);
    EXPECT_EQ(CString(price.font.lfFaceName), CString(u"Microsoft Sans Serif"));
    EXPECT_EQ(price.font.lfWeight, FW_BOLD);
    EXPECT_EQ(label.textColor, COLORREF(0xFFFFFF));
  }
}

// A ladder on a chart screen, with quotes and dictionary entries from tables.
class PriceWndTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    // The base fixture comes first. Of the slots below, 82 is expected as the background and 83 as
    // the title colour, while 35, 36 and 37 colour a price above, level with and below the
    // previous close.
    ChartScreenTest::SetUp();
    palette.colours[82] = RGB(20, 22, 28);
    palette.colours[83] = RGB(230, 230, 230);
    palette.colours[84] = RGB(150, 150, 150);
    style.colours[35] = RGB(255, 0, 0);
    style.colours[36] = RGB(200, 200, 200);
    style.colours[37] = RGB(0, 200, 0);
  }
  // Replaces the current ladder. A caller that needs a second one must first hide the old one and
  // move it into kept, or the assignment destroys a window the screen still refers to.
  CPriceWnd& MakeLadder(int width, int height = 260) {
    ladder = std::make_unique<CPriceWnd>();
    screen.AddChild(ladder.get(), nullptr, TRUE, RECT{0, 0, width, height});
    return *ladder;
  }
  static constexpr int kProduct = 0x554158, kFx = 0x445545;

  FakePalette palette;
  FakeCaptionStyle style;
  FakeQuotes quotes;
  RecordingOrderOpener opener;
  std::unique_ptr<CPriceWnd> ladder;
  std::vector<std::unique_ptr<CVirtualWnd>> kept;  // the screen keeps every node
};

TEST_F(PriceWndTest, RowsAndButtonPlacesFollowTheProductKind) {
  quotes.AddProduct(kProduct, 1, 2, u"Gold");
  quotes.AddProduct(kFx, 8, 5, u"EURUSD");
  // Kind 8 has a single row; kind 1 and a product the store does not know have five, the same as a
  // ladder without a product.
  const struct {
    const char* name;
    int product;
    int rows;
  } cases[] = {{"kind 8", kFx, 1}, {"kind 1", kProduct, 5}, {"unknown product", 0x010101, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPriceWnd& w = MakeLadder(200);
    EXPECT_EQ(w.GetRowCount(), 5) << "without a product";
    w.SetProduct(c.product);
    // The rectangle is the one the ladder already has. The move follows SetProduct so that any
    // layout it sets off works with the new row count.
    screen.MoveChild(&w, RECT{0, 0, 200, 260});
    EXPECT_EQ(w.GetRowCount(), c.rows);
    for (int i = 0; i < 5; ++i) {
      for (CPriceButton* b : {&w.m_lower[i], &w.m_upper[i]}) {
        const VirtualWndNode* node = screen.FindNode(b);
        EXPECT_EQ(bool(node->visible), i < c.rows) << b->m_nId;
        // The places of hidden buttons are left unchecked.
        if (i >= c.rows) continue;
        EXPECT_EQ(node->rect.left, 40);
        EXPECT_EQ(node->rect.right, 94);
        const bool sell = b == &w.m_upper[i];
        // The sell column from y 40 with level n on top, the buy column after it with level 1 on top.
        const int top = sell ? 40 + 20 * (c.rows - 1 - i) : 40 + 20 * c.rows + 20 * i;
        // With five rows the sell buttons run from 120 for level 1 up to 40 for level 5, and the
        // buy buttons from 140 down to 220. With one row they are at 40 and 60.
        EXPECT_EQ(node->rect.top, top) << b->m_nId;
        EXPECT_EQ(node->rect.bottom, top + 20);
        // Sell ids start at 5 even when only one row is shown, so an id gives the side without
        // knowing the row count.
        EXPECT_EQ(b->m_nId, sell ? i + 5 : i);
      }
    }
    screen.ShowChild(&w, FALSE);
    kept.push_back(std::move(ladder));
  }
}

TEST_F(PriceWndTest, ButtonsShowTheLevelOnePricesColouredAgainstThePreviousClose) {
  // Both NoValueFloat and 0 show dashes, and without a previous close the colour stays neutral.
  // 100.0004 differs from 100 as a float, yet counts as equal. A price of 1e9 becomes a text on
  // both sides for kind 2; for kind 3 the sell side prints it as a number and colours it as a
  // rise.
  const struct {
    const char* name;
    int kind;
    float prevClose, buy, sell;
    std::string buyText, sellText;
    int buyColour, sellColour;
  } cases[] = {
      {"above and below", 1, 100.0f, 100.5f, 99.5f, "100.50", "99.50", 35, 37},
      {"within the tolerance", 1, 100.0f, 100.0004f, 100.0f, "100.00", "100.00", 36, 36},
      {"no value", 1, 100.0f, NoValueFloat, 0.0f, "---", "---", 36, 36},
      {"no previous close", 1, NoValueFloat, 101.0f, 99.0f, "101.00", "99.00", 36, 36},
      {"1e9 on kind 2", 2, 100.0f, 1e9f, 1e9f, "6114", "6114", 36, 36},
      {"1e9 on kind 3: buy side only", 3, 100.0f, 1e9f, 1e9f, "6114", "1000000000.00", 36, 35},
  };
  // "6114" in the table stands for the text shown in place of the 1e9 price; other entries are
  // compared as written.
  auto text = [](const std::string& t) { return t == "6114" ? std::string("市价") : t; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarketItemNumbers& q = quotes.AddProduct(kProduct, c.kind, 2, u"Gold");
    q.prevClose = c.prevClose, q.buyPrice = c.buy, q.sellPrice = c.sell;
    CPriceWnd& w = MakeLadder(200);
    // An inactive ladder reads no quote when it gets its product. The argument does not matter:
    // FALSE activates as well.
    w.SetActive(FALSE);
    w.SetProduct(kProduct);
    EXPECT_EQ(w.m_lower[0].m_strText.ToUtf8(), text(c.buyText));
    EXPECT_EQ(w.m_upper[0].m_strText.ToUtf8(), text(c.sellText));
    EXPECT_EQ(w.m_lower[0].m_nColorIndex, c.buyColour);
    EXPECT_EQ(w.m_upper[0].m_nColorIndex, c.sellColour);
    // The quote supplies prices for level 1 only, so the deeper levels keep dashes and the neutral
    // colour.
    for (int i = 1; i < 5; ++i) {
      EXPECT_EQ(w.m_lower[i].m_strText, CString(u"---"));
      EXPECT_EQ(w.m_upper[i].m_nColorIndex, 36);
    }
    screen.ShowChild(&w, FALSE);
    kept.push_back(std::move(ladder));
  }
  // A product the quote store lacks: empty texts.
  quotes.quotes.clear();
  CPriceWnd& w = MakeLadder(200);
  w.SetActive(TRUE);
  w.SetProduct(kProduct);
  // Empty rather than "---": dashes mean that a quote exists but has no value.
  EXPECT_TRUE(w.m_lower[0].m_strText.IsEmpty());
  EXPECT_TRUE(w.m_upper[4].m_strText.IsEmpty());
}

TEST_F(PriceWndTest, TheLadderReadsStoredQuotesAndNeverSubscribes) {
  quotes.AddProduct(kProduct, 1, 2, u"Gold");
  CPriceWnd& w = MakeLadder(200);
  w.SetProduct(kProduct);
  EXPECT_TRUE(quotes.reads.empty()) << "inactive: no read";
  EXPECT_FALSE(w.m_quote.valid);
  EXPECT_EQ(w.m_nRequestId, 0);
  w.SetActive(FALSE);  // activates all the same
  EXPECT_TRUE(w.m_bActive);
  ASSERT_EQ(quotes.reads.size(), 1u);
  EXPECT_FALSE(quotes.reads[0].subscribe);
  // The request takes the counter's value, 100, and moves the counter on to 101.
  EXPECT_EQ(w.m_nRequestId, 100);
  EXPECT_EQ(quotes.counter, 101);
  w.UpdateData(kProduct, FALSE);
  // FALSE still reads the quote, as the count of three below shows, but keeps the request id.
  EXPECT_EQ(w.m_nRequestId, 100) << "no new request";
  // -1 applies to whatever product the ladder has; TRUE takes a new id.
  w.UpdateData(-1, TRUE);
  EXPECT_EQ(w.m_nRequestId, 101);
  EXPECT_EQ(quotes.reads.size(), 3u);
  w.UpdateData(kFx, TRUE);
  EXPECT_EQ(quotes.reads.size(), 3u) << "another product changes nothing";
  for (const auto& r : quotes.reads) EXPECT_FALSE(r.subscribe);

  // Destruction cancels the request of a product in the dictionary, and of no other.
  ladder.reset();
  // Only the latest id, 101, is cancelled; 100 was replaced and gets no cancel of its own.
  EXPECT_EQ(quotes.cancels, (std::vector<FakeQuotes::Cancel>{{101, 0x010603, kProduct}}));
  quotes.cancels.clear();
  {
    CPriceWnd unknown;
    unknown.SetProduct(0x010101);
  }
  EXPECT_TRUE(quotes.cancels.empty());
  // The ladder is gone while the screen still has its node, so the screen is taken down here as
  // well.
  DestroyScreen();
}

TEST_F(PriceWndTest, ClicksOpenTheOrderEntryAndTheSkinPicksTheBitmaps) {
  quotes.AddProduct(kProduct, 1, 2, u"Gold");
  CPriceWnd& w = MakeLadder(200);
  w.SetProduct(kProduct);
  // 0 to 4 are the buy buttons and 5 to 9 the sell buttons, logged as 0 and 1 after the product.
  // 10 and -1 lie outside both ranges and open nothing, so six clicks leave four calls.
  for (int id : {0, 4, 5, 9, 10, -1}) w.OnClick(id);
  const std::string p = std::to_string(kProduct);
  EXPECT_EQ(opener.calls, (CallLog{"dialog " + p + " 0 0", "dialog " + p + " 0 0", "dialog " + p + " 1 0",
                                   "dialog " + p + " 1 0"}));

  CBitmap white, dark;
  white.LoadBitmap(580);
  dark.LoadBitmap(442);
  for (int style : {1, 0}) {
    UseStyle(style);
    w.ApplySkin();
    CBitmap& expected = style == 1 ? white : dark;
    for (int i = 0; i < 5; ++i)
      for (CPriceButton* b : {&w.m_lower[i], &w.m_upper[i]}) {
        // With states 20 pixels high, y 10 lies in the normal state and y 50 in the pressed one.
        EXPECT_EQ(BitmapPixel(b->m_bitmap, 20, 10), BitmapPixel(expected, 20, 10));
        EXPECT_EQ(BitmapPixel(b->m_bitmap, 20, 50), BitmapPixel(expected, 20, 50));
      }
  }
}

TEST_F(PriceWndTest, DrawsBackgroundSeparatorsTitleLabelsAndVolumes) {
  FixedTextMetrics metrics(8, 16);
  ScopedTextMetrics scoped(&metrics);
  // The last title has 16 characters, 128 pixels, against a ladder 40 wide, so it loses its
  // centring. Kind 8 draws one row and no volumes.
  const struct {
    const char* name;
    int kind, width;
    CString title;
    bool centred;
    int rows;
    bool volumes;
  } cases[] = {
      {"kind 1", 1, 200, u"Gold", true, 5, true},
      {"kind 8", 8, 200, u"EURUSD", true, 1, false},
      {"a title wider than the ladder", 1, 40, u"A long gold name", false, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarketItemNumbers& q = quotes.AddProduct(kProduct, c.kind, 2, c.title);
    q.prevClose = 100, q.buyPrice = 101, q.sellPrice = 100.5f;
    CPriceWnd& w = MakeLadder(c.width);
    w.SetActive(TRUE);
    w.SetProduct(kProduct);
    Canvas canvas(c.width, 260, kFill);
    DrawTextLog texts;
    w.Draw(0, &canvas.dc);
    // The last column is clear of the buttons and labels, so it shows the bare background and
    // lines.
    EXPECT_EQ(canvas.At(c.width - 1, 20), RGB(20, 22, 28));
    EXPECT_EQ(canvas.At(c.width - 1, 40), COLORREF(0x474747));
    // The second line stays at 140 even for kind 8, whose buy row starts at 60: it does not follow
    // the row count.
    EXPECT_EQ(canvas.At(c.width - 1, 140), COLORREF(0x474747));
    const auto title = texts.Of(c.title.Str());
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].textColor, RGB(230, 230, 230));
    EXPECT_EQ(bool(title[0].format & DT_CENTER), c.centred);
    const auto sells = texts.Of(CString(u"卖出").Str()), buys = texts.Of(CString(u"买入").Str());
    ASSERT_EQ(int(sells.size()), c.rows);
    ASSERT_EQ(int(buys.size()), c.rows);
    EXPECT_EQ(sells[0].rect.top, 40);
    EXPECT_EQ(buys[0].rect.top, 40 + 20 * c.rows);
    EXPECT_EQ(buys[0].rect.left, 6);
    EXPECT_EQ(buys[0].rect.right, c.width / 2 - 6);
    // One volume for each side of each row, so ten zeros for five rows.
    EXPECT_EQ(int(texts.Of(u"0").size()), c.volumes ? 2 * c.rows : 0);
    screen.ShowChild(&w, FALSE);
    kept.push_back(std::move(ladder));
  }
  // Without a product: only the background and the separators.
  CPriceWnd bare;
  // Created without a screen or a product, so Draw has to manage without either.
  bare.Create(nullptr, 100, 200);
  Canvas canvas(100, 200, kFill);
  DrawTextLog texts;
  bare.Draw(0, &canvas.dc);
  EXPECT_TRUE(texts.calls.empty());
  EXPECT_EQ(canvas.At(50, 140), COLORREF(0x474747));
}

}  // namespace
