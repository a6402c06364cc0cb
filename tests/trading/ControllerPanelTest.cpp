// The controller's panel (painting, status line, mouse), its language change, its report-page
// helper and the shared helpers of result texts and prices.
#include <QImage>

#include "fakes/RecordingWindow.h"
#include "platform/win/qt/WndHarness.h"
#include "trading/ControllerKit.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessages.h"

// Levels sent to the broker are rounded as it books them: to the nearest unit of the digits, a
// half away from zero even where the binary fraction holds it a hair under (2085.015, from open
// 2313.35 less 2283.35 pips of 0.1; 2298.295, from 150.55 pips). Each expected level is the
// decimal figure rounded by hand.
TEST(PriceUnitTest, LevelsRoundToTheUnitAsTheBrokerBooksThem) {
  // The first rows are computed, not typed, so they carry real binary error: 2313.35 less 228.335
  // sits near 2085.015 and must still give 2085.02. The row 2298.4945 to 2298.49 allows one
  // rounding only, since going through three digits would give 2298.495 and then 2298.50. The row
  // -1.005 to -1.01 pins "away from zero" for negative prices.
  const struct {
    int digits;
    double price, rounded;
  } rows[] = {{2, 2313.35 - 2283.35 * 0.1, 2085.02}, {2, 2313.35 - 150.55 * 0.1, 2298.30}, {2, 2085.015, 2085.02},
              {2, 1800.00 + 150.54 * 0.1, 1815.05},  {2, 2298.4945, 2298.49},              {2, 2298.294, 2298.29},
              {5, 1.080125, 1.08013},                {3, 150.0005, 150.001},               {0, 10.5, 11},
              {2, -1.005, -1.01},                    {2, 0, 0},                             {2, 2298.30, 2298.30}};
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(RoundToPriceUnit(row.digits, row.price), row.rounded) << row.digits << " " << row.price;

  // The sent price is rounded before it is compared, the listed one is already a booked level. So
  // 2085.01 against 2085.015 differs although the gap is half a unit: the sent price rounds to
  // 2085.02. With 0 digits 10.5 rounds to 11 and matches.
  const struct {
    int digits;
    double listed, sent;
    bool same;
  } levels[] = {{2, 2085.02, 2313.35 - 2283.35 * 0.1, true}, {2, 2085.02, 2085.02, true}, {2, 2085.01, 2085.015, false},
                {2, 2298.31, 2298.30, false},                 {5, 1.08013, 1.080125, true},  {5, 1.08012, 1.08013, false},
                {0, 11, 10.5, true},                          {2, 0, 0, true},                {2, 0, 0.01, false}};
  for (const auto& row : levels)
    EXPECT_EQ(SamePriceUnit(row.digits, row.listed, row.sent), row.same) << row.digits << " " << row.listed << " " << row.sent;
}

// The price helpers hold for every digits value a record could carry: a price equals itself, a
// level rounds to a finite price at most ten decimals fine, and a price too large for a fraction
// comes back as it is.
TEST(PriceUnitTest, EveryDigitsValueKeepsThePriceHelpersTrue) {
  // The rows fit a tolerance of a tenth of the unit, which stops shrinking at ten digits. With 0
  // digits 900.09 is still equal to 900 and 900.2 is not; with 10 digits a gap of 5e-12 is equal
  // and 2e-11 is not. The same two gaps give the same answers for 15 and 255 digits.
  const struct {
    int digits;
    double a, b;
    bool equal;
  } prices[] = {{0, 900.0, 900.0, true},           {0, 900.0, 900.09, true},          {0, 900.0, 900.2, false},
                {10, 900.0, 900.0, true},          {10, 900.0, 900.000000000005, true}, {10, 900.0, 900.00000000002, false},
                {15, 900.0, 900.0, true},          {15, 900.0, 900.000000000005, true}, {15, 900.0, 900.00000000002, false},
                {255, 900.0, 900.0, true},         {255, 0.1, 0.1, true},             {255, 900.0, 900.00000000002, false},
                {255, 1e300, 1e300, true},         {15, 2350.35, 2350.35, true}};
  for (const auto& row : prices)
    EXPECT_EQ(PriceEquals(row.digits, row.a, row.b), row.equal) << row.digits << " " << row.a << " " << row.b;

  // Digits above ten round as ten do: with 255 digits 0.12345678906 becomes 0.1234567891. The
  // 1e300 rows matter because scaling by 1e10 would pass the largest double, about 1.8e308, and a
  // plain scale, round and divide would return infinity.
  const struct {
    int digits;
    double price, rounded;
  } levels[] = {{0, 900.4, 900},       {0, 1e300, 1e300},         {10, 900.125, 900.125},
                {10, 1e300, 1e300},    {10, -1e300, -1e300},      {10, 0.12345678904, 0.123456789},
                {15, 900.125, 900.125}, {15, 0.12345678904, 0.123456789}, {15, 1e300, 1e300},
                {255, 900.125, 900.125}, {255, 0.12345678906, 0.1234567891}, {255, 1e300, 1e300}};
  for (const auto& row : levels)
    EXPECT_DOUBLE_EQ(RoundToPriceUnit(row.digits, row.price), row.rounded) << row.digits << " " << row.price;
}

TEST_F(ControllerTest, HelpersTable) {
  Start(FALSE);
  // Negative digits widen the unit to tens and hundreds: with -1 a gap of 0.6 is equal and 1.2 is
  // not, and with -2 even 19 equals 10. With two digits 1.2345 and 1.2349 are equal, as their gap
  // of 0.0004 is under 0.001.
  const struct {
    int digits;
    double a, b;
    bool equal;
  } prices[] = {{2, 1.2345, 1.2349, true}, {3, 1.2345, 1.2349, false}, {0, 10.05, 10.0, true},
                {-1, 10.6, 10.0, true},    {-1, 11.2, 10.0, false},     {-2, 19.0, 10.0, true}};
  for (const auto& row : prices)
    EXPECT_EQ(PriceEquals(row.digits, row.a, row.b), row.equal) << row.digits << " " << row.a;

  // A code without a text of its own gives just the number in brackets, as 0, 150 and -5 do, so
  // the user still sees which code came. Two codes may share a text (108 and 109), and the bracket
  // then tells them apart.
  const struct {
    int code;
    const char16_t* text;
  } errors[] = {{0, u"(0)"},           {13, u"T10003(13)"},     {1, u"T26003(1)"},  {36, u"T26108(36)"},
                {102, u"T26186(102)"}, {150, u"(150)"},         {2, u"T26006(2)"},  {108, u"T26318(108)"},
                {109, u"T26318(109)"}, {105, u"T26315(105)"},   {-5, u"(-5)"},
                {25, u"T26075(25)"}};  // the broker's "expired"
  for (const auto& row : errors) EXPECT_EQ(GetErrorText(row.code), CString(row.text)) << row.code;

  // The text is the return value and the title comes back through the pointer. For 13, 1, 102 and
  // 2 the title is the string GetErrorText gives above. A code without texts (150) must fill both
  // with the bracketed number and leave neither empty.
  const struct {
    int code;
    const char16_t* title;
    const char16_t* text;
  } pairs[] = {{13, u"T10003(13)", u"T10004(13)"}, {1, u"T26003(1)", u"T26004(1)"}, {102, u"T26186(102)", u"T26187(102)"},
               {2, u"T26006(2)", u"T26007(2)"},    {150, u"(150)", u"(150)"},       {14, u"T10015(14)", u"T10016(14)"}};
  for (const auto& row : pairs) {
    CString title;
    EXPECT_EQ(GetErrorTexts(row.code, &title), CString(row.text)) << row.code;
    EXPECT_EQ(title, CString(row.title)) << row.code;
  }

  const struct {
    int kind;
    const char16_t* text;
  } results[] = {{0, u"T30915"}, {2, u"T32030"}, {3, u"T30921"}, {405, u"T30918"}, {7, u"T10027"}};
  for (const auto& row : results) EXPECT_EQ(GetOrderResultText(row.kind), CString(row.text)) << row.kind;
}

TEST_F(ControllerTest, ReportPagesByKind) {
  Start(FALSE);
  // Each kind leads to one of the three report pages. -2 and -1 are requests of their own and
  // reach their page as kind 0; -1 also has to set the flag before the page opens. Kind 100 is
  // tracked before its web login, while 101 goes to the same page untracked.
  const struct {
    int kind;
    Journal expected;
  } rows[] = {{-2, {"weblogin 0 report1"}},
              {-1, {"flag report3", "open 0 report3"}},
              {4, {"open 4 report2"}},
              {7, {"open 7 report3"}},
              {100, {"track RiskControl ClickIncomeMoney", "weblogin 100 report1"}},
              {101, {"weblogin 101 report1"}}};
  for (const auto& row : rows) {
    // The start and the earlier rows leave entries behind. The whole journal is compared, so an
    // extra call fails a row just as a missing one does.
    journal.clear();
    g_pPellantDlg->OpenTradeWebPage(row.kind);
    EXPECT_EQ(journal, row.expected) << row.kind;
  }
}

TEST_F(ControllerTest, LanguageChangeRelabelsInOrder) {
  Start(FALSE);
  g_pPellantDlg->m_pNoticeDialogs = web.CreateNoticeDialogs(g_pPellantDlg->m_hWnd);
  // The trade settings as their menu command leaves them: open.
  auto* settings = new FakeTradeWindow<NullDlgTradeSetting>(&journal, "settings");
  // The controller owns the fake from here on; the raw pointer only serves to create the window.
  // The controller does not make this window itself, so the test has to supply it for "lang
  // settings" to appear.
  g_pPellantDlg->m_pDlgTradeSetting.reset(settings);
  ASSERT_TRUE(settings->CreateTradeWindow(1701, g_pPellantDlg->m_hWnd));
  journal.clear();
  // ChangeTradeLanguage takes no argument, so the new language must be set before the call.
  // Language 2 then shows as client type 1 and text type 2.
  CLangPublic::GetInstance()->SetLanguage(2);
  g_pPellantDlg->ChangeTradeLanguage();
  EXPECT_EQ(journal, (Journal{"lang report1", "lang report2", "lang report3", "lang close", "lang panel", "lang account",
                              "lang stoploss", "lang order", "lang oneclick", "lang notices", "lang swap",
                              "lang settings", "lang live"}));
  EXPECT_EQ(g_nClientType, 1);
  EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), 2);
}

TEST_F(ControllerTest, PanelPaintsAndFollowsTheFirstSession) {
  HWND h = Start(FALSE);
  CPellantDlg& c = *g_pPellantDlg;
  // Code 1 in dwData is the request that shows the panel; it needs no data block.
  COPYDATASTRUCT show{1, 0, nullptr};
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&show));
  PumpMessages();
  QImage image = RenderWindow(h);
  ASSERT_EQ(image.width(), CPellantDlg::kPanelWidth);
  ASSERT_EQ(image.height(), CPellantDlg::kPanelHeight);
  // The mask drops the alpha byte; 212, 208, 199 is D4, D0, C7 in hex.
  EXPECT_EQ(image.pixelColor(3, 60).rgb() & 0xFFFFFF, 0xD4D0C7u) << "frame 212, 208, 199";
  for (int y : {3, 12, 20}) EXPECT_EQ(image.pixelColor(120, y).rgb() & 0xFFFFFF, 0x3249A5u) << "caption row " << y;
  EXPECT_TRUE(RenderWindowToPng(h, VRM2_TEST_OUTPUT_DIR "/trading/controller-panel.png"));

  g_pLoginDlg->stateText = u"connecting";
  // In session state 0 the line depends on the other fields: a running reconnect shows its
  // countdown (7 gives "T23221 7"), a kick shows a text for kind 2 and nothing for kind 0, and
  // otherwise the login window's own state text is used. States 1, 2 and 3 have fixed texts.
  const struct {
    int busy, state, autoReconnect, countdown, kicked, kickKind;
    const char16_t* text;
  } rows[] = {{1, 3, 0, 0, 0, 0, u"T8839"},      {0, 0, 1, 7, 0, 0, u"T23221 7"}, {0, 0, 0, 0, 0, 0, u"connecting"},
              {0, 0, 0, 0, 1, 2, u"T12012"},     {0, 0, 0, 0, 1, 0, u""},         {0, 1, 0, 0, 0, 0, u"T12015"},
              {0, 2, 0, 0, 0, 0, u"T12018"},     {0, 3, 0, 0, 0, 0, u"T8839"}};
  // Every field is set again for each row, so no row depends on the one before it.
  for (const auto& row : rows) {
    c.m_bBusy = row.busy;
    c.m_nSessionState[0] = row.state;
    c.m_nAutoReconnect = row.autoReconnect;
    c.m_nReconnectCountdown = row.countdown;
    c.m_nKicked = row.kicked;
    c.m_nKickKind = row.kickKind;
    EXPECT_EQ(c.StatusLineText(), CString(row.text)) << row.state << " " << row.kicked;
  }
}

TEST_F(ControllerTest, PanelMouse) {
  RecordingWindow main;
  // The main window must be known to the shell before the mini mode click below, which sends its
  // close there.
  shell.mainWindow = main.hwnd;
  HWND h = Start(FALSE);
  CPellantDlg& c = *g_pPellantDlg;
  COPYDATASTRUCT show{1, 0, nullptr};
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&show));

  // Mouse messages carry client coordinates packed into one value, x in the low word and y in the
  // high word. Taking the centre from ItemRect keeps the test valid if the layout moves.
  auto centre = [&](int item) {
    RECT rc = c.ItemRect(item);
    return MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  };
  // All six items take the hover, but only 11 to 15 answer WM_SETCURSOR with a non-zero result,
  // which tells Windows that the cursor is already set.
  for (int item = 11; item <= 16; ++item) {
    SendMessageW(h, WM_MOUSEMOVE, 0, centre(item));
    EXPECT_EQ(c.m_nHoverItem, item);
    EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, WPARAM(h), HTCLIENT) != 0, item <= 15) << item;
  }
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
  EXPECT_EQ(c.m_nHoverItem, 0);
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(40, 100));
  EXPECT_EQ(c.m_nHoverItem, -1);
  SendMessageW(h, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(c.m_nHoverItem, -1);

  // The caption outside the buttons drags the window.
  POINT caption{60, 10};
  // WM_NCHITTEST carries screen coordinates, unlike the mouse messages above, so the point has to
  // be converted first.
  ClientToScreen(h, &caption);
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
  RECT button = c.ItemRect(11);
  POINT inButton{button.left + 2, button.top + 2};
  ClientToScreen(h, &inButton);
  // A button must answer HTCLIENT: with HTCAPTION Windows would start a drag and the button would
  // get no client mouse messages.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(inButton.x, inButton.y)), HTCLIENT);

  // A click on item 0 hides the controller; in mini mode it closes the main window instead.
  SendMessageW(h, WM_MOUSEMOVE, 0, centre(0));
  SendMessageW(h, WM_LBUTTONDOWN, 0, centre(0));
  EXPECT_EQ(c.m_nPressed, 1);
  SendMessageW(h, WM_LBUTTONUP, 0, centre(0));
  EXPECT_FALSE(IsWindowVisible(h));
  g_nMiniMode = 1;
  // The first click hid the panel, so it is shown again; otherwise the visibility check after the
  // second click would prove nothing.
  SendMessageW(h, WM_COPYDATA, 0, LPARAM(&show));
  SendMessageW(h, WM_MOUSEMOVE, 0, centre(0));
  SendMessageW(h, WM_LBUTTONUP, 0, centre(0));
  EXPECT_TRUE(IsWindowVisible(h));
  // Pumping before the count lets a close that was posted, not sent, arrive as well.
  PumpMessages();
  EXPECT_EQ(main.Of(WM_CLOSE).size(), 1u);
}
