// The one-click panel: starting, the send after the delay, the time-out, the results with their
// saved values and sound, the four views and their texts, the keys and the button, and a one-click
// buy against the demo broker through the trade helper's path.
#include <functional>

#include "OrderBrokerKit.h"
#include "marketdata/State.h"
#include "orders/DlgFlashTradeShow.h"
#include "platform/netmoor/CommTools.h"
#include "support/Canvas.h"
#include "trading/TradeHelperFunctions.h"

namespace {

// The fixture for the panel's tests. It creates the panel's window once per test and leaves it
// hidden, so a test starts each order through StartSubmit and plays the server's part itself by
// calling OnOrderResult. Time moves through Wait, and what was sent is read from transport.sent.
class FlashTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the panel is created with owner's window handle.
    OrderDialogTest::SetUp();
    ASSERT_TRUE(panel.CreateTradeWindow(CDlgFlashTradeShow::kTemplateId, owner.m_hWnd));
  }
  void TearDown() override {
    // The hook goes before the windows do, so nothing painted during the tear-down reaches a
    // test's own storage. The rest runs in the reverse order of SetUp.
    SetDrawTextHook(nullptr);
    panel.DestroyWindow();
    OrderDialogTest::TearDown();
  }
  // Direction 1 buys at 2350.35 and any other sells at 2350.00, the two sides of one quote. The
  // struct is zeroed before the fields are set, so whatever is not named here, such as id and
  // posid, starts at 0.
  static VRM2_DATA_ORDER Order(BYTE direction = 1, double lots = 0.10) {
    VRM2_DATA_ORDER o;
    CCommTools::ZeroStruct(&o);
    o.accountId = 80001, o.direction = direction, o.type = 1, o.status = 1, o.symbol = u"XAUUSD";
    o.volume = lots, o.range = 30, o.price = direction == 1 ? 2350.35 : 2350.00, o.validity = 1;
    return o;
  }
  // The deal that answers the default Order: the same symbol, volume, side and price. Its key is
  // the text 9001, the same number as the posid the results test gives the server's order.
  static VRM2_CHICANG_INDENT Position() {
    VRM2_CHICANG_INDENT p;
    p.key = u"9001", p.symbol = "XAUUSD", p.volume = 0.10, p.direction = 1, p.openPrice = 2350.35, p.openTime = kServerTime;
    return p;
  }
  // Repaints the whole panel now and returns each text it drew, in drawing order. Invalidate marks
  // the window and UpdateWindow paints it while the hook is set; the hook refers to the local
  // list, so it must be cleared before returning.
  std::vector<DrawTextCall> Paint() {
    std::vector<DrawTextCall> calls;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { calls.push_back(c); });
    panel.Invalidate(FALSE);
    panel.UpdateWindow();
    PumpMessages();
    SetDrawTextHook(nullptr);
    return calls;
  }
  static std::vector<std::u16string> Texts(const std::vector<DrawTextCall>& calls) {
    std::vector<std::u16string> out;
    for (const DrawTextCall& c : calls) out.push_back(c.text);
    return out;
  }
  // Compares the whole text, so a sentence that was cut or split over two calls is not found. The
  // first match wins, and null means none. The pointer leads into the given list and holds only
  // while that list lives unchanged.
  static const DrawTextCall* Find(const std::vector<DrawTextCall>& calls, const CString& text) {
    for (const DrawTextCall& c : calls)
      if (c.text == text.Str()) return &c;
    return nullptr;
  }
  void PanelPicture(const std::string& name) {
    panel.UpdateWindow();
    RenderWindowToPng(&panel, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  // One panel serves all rows of a table-driven test. Rows hide it before the next StartSubmit,
  // since a visible panel that is still waiting refuses a new order.
  CDlgFlashTradeShow panel;
};

TEST_F(FlashTest, StartingShowsTheOrderOrRaisesTheWaitingOne) {
  EXPECT_EQ(panel.StartSubmit(nullptr), TRUE);
  EXPECT_FALSE(panel.IsWindowVisible()) << "a null order does nothing";
  const VRM2_DATA_ORDER first = Order(1);
  EXPECT_EQ(panel.StartSubmit(&first), TRUE) << "hidden, the first passes although waiting is set";
  EXPECT_TRUE(panel.IsWindowVisible());
  CRect rc;
  panel.GetWindowRect(&rc);
  // The size of the waiting view; the time-out view is taller, 441 by 350.
  EXPECT_EQ(rc.Size(), CSize(441, 260));
  EXPECT_EQ(panel.m_nDigits, 2);
  EXPECT_EQ(TextOf(panel.m_button), CString(u"提交中"));
  EXPECT_EQ(panel.m_shownOrder, first);
  EXPECT_EQ(panel.m_sentOrder, first);
  const VRM2_DATA_ORDER second = Order(2);
  // The refusal must also leave the first order on show, which the next check confirms.
  EXPECT_EQ(panel.StartSubmit(&second), FALSE) << "a waiting, visible panel refuses";
  EXPECT_EQ(panel.m_shownOrder, first);
}

TEST_F(FlashTest, TheOrderIsNumberedRegisteredLoggedAndSentAtItsSend) {
  // The delay is in seconds and sendAt in milliseconds. A delay of 0 still sends only after 300
  // ms; a delay of 3 sends at 3000 ms.
  const struct {
    int delay;
    int sendAt;
  } rows[] = {{0, 300}, {3, 3000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.delay);
    transport.sent.clear();
    CCurrentUser::GetInstance()->submitDelay = std::uint8_t(row.delay);
    panel.ShowWindow(SW_HIDE);
    // The number is read before the start, so the one request sent must carry exactly the next
    // one, before + 1.
    const DWORD before = TradeRequestSequence;
    const VRM2_DATA_ORDER o = Order();
    ASSERT_TRUE(panel.StartSubmit(&o));
    // Stops 100 ms short of the send: at 200 ms for the first row and 2900 ms for the second. The
    // next wait of 100 ms then lands on the send itself.
    Wait(row.sendAt - 100);
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(TradeRequestSequence, before) << "nothing registered before the send";
    Wait(100);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].requestId, before + 1);
    EXPECT_EQ(*Store().FindRequest(before + 1), 2);
    EXPECT_NE(TextOf(panel.m_button), T(7437));
    // Code 17 is a refusal. The button takes its final text, T(7437), within the 300 ms that
    // follow the answer, not while the order is waiting.
    panel.OnOrderResult(nullptr, 17, before + 1);
    Wait(300);
    EXPECT_EQ(TextOf(panel.m_button), T(7437));
  }
  // The user object is a singleton that outlives the panel, so the delay is put back for later
  // tests.
  CCurrentUser::GetInstance()->submitDelay = 0;
  // The line carries the values of the default Order, with the volume to two decimals, the price
  // to six, and the untouched stop and profit fields as zeros.
  EXPECT_NE(Log().find("【闪电市价下单】accountid=80001,dir=1,type=1,status=1,symbol=XAUUSD,volume=0.10,range=30,"
                       "price=2350.350000,usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0"),
            std::string::npos);
}

TEST_F(FlashTest, NoAnswerSixtySecondsAfterTheSendIsATimeOut) {
  CCurrentUser::GetInstance()->submitDelay = 3;
  const VRM2_DATA_ORDER o = Order();
  ASSERT_TRUE(panel.StartSubmit(&o));
  // The send falls at 3000 ms and the limit 60000 ms later, at 63000 ms. At 62900 ms the panel
  // must still wait, and 100 ms more ends it.
  Wait(62900);
  EXPECT_EQ(panel.m_bWaiting, 1) << "the minute counts from the send at 3 s";
  Wait(100);
  EXPECT_EQ(panel.m_bWaiting, 0);
  // The panel sets -2 itself here; other tests pass the same code to OnOrderResult to reach the
  // time-out view without the long wait.
  EXPECT_EQ(panel.m_nResultCode, -2);
  CRect rc;
  panel.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(441, 350));
  CCurrentUser::GetInstance()->submitDelay = 0;
}

TEST_F(FlashTest, ResultsKeepThePositionSaveItsValuesAndPlayTheDealSound) {
  const VRM2_CHICANG_INDENT position = Position();
  // Values are saved only when the answer brings a position record. Code 0 without a record counts
  // as a success but saves nothing, as does a refusal.
  const struct {
    const char* name;
    int code;
    bool record;
    bool saved;
  } rows[] = {{"success", 0, true, true}, {"success without a record", 0, false, false}, {"refusal", 19, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row, or the values saved by the first row would still be found in the next
    // two.
    home.Write("UserData/80001/OrderInfo.ini", "");
    sounds.calls.clear();
    panel.ShowWindow(SW_HIDE);
    const VRM2_DATA_ORDER o = Order();
    ASSERT_TRUE(panel.StartSubmit(&o));
    Wait(300);
    // The server's version of the order starts as a copy of what was sent and adds the two ids. It
    // must carry the request number of the order in flight.
    VRM2_DATA_ORDER server = transport.sent.back().order;
    server.id = 77, server.posid = 9001;
    panel.SetServerOrder(server, transport.sent.back().requestId);
    EXPECT_EQ(panel.m_serverOrder.posid, 9001u);
    panel.OnOrderResult(row.record ? &position : nullptr, row.code, transport.sent.back().requestId);
    // The panel still holds 9001 from the first row when the second row starts, so an empty key
    // shows that the old result was cleared.
    EXPECT_EQ(panel.m_result.key, row.record ? CString(u"9001") : CString()) << "no old data shows";
    const std::string ini = home.Read("UserData/80001/OrderInfo.ini");
    // The default order's 0.10 lots and range of 30 appear in the file as Hands=0.100000 and
    // Band=30.
    EXPECT_EQ(ini.find("Hands=0.100000") != std::string::npos, row.saved) << ini;
    EXPECT_EQ(ini.find("Band=30") != std::string::npos, row.saved) << ini;
    EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 0);
    // Exactly one sound for each answer, and the same file for a refusal as for a success.
    ASSERT_EQ(sounds.calls.size(), 1u);
    EXPECT_TRUE(sounds.calls[0].path.ToUtf8().ends_with("deal_build.wav"));
    // The answer uses up the server's order: its ids are back at 0, so they cannot carry over into
    // the next order.
    EXPECT_EQ(panel.m_serverOrder.id, 0u);
    EXPECT_EQ(panel.m_serverOrder.posid, 0u);
    // By now the panel no longer waits, so this late success must not replace the result. In the
    // refusal row the code stays 19 and does not become 0.
    panel.OnOrderResult(&position, 0, 0);
    EXPECT_EQ(panel.m_nResultCode, row.code) << "a repeated answer changes nothing";
  }
}

TEST_F(FlashTest, AnAnswerOfAnOlderRequestIsLeftAlone) {
  const VRM2_DATA_ORDER o = Order();
  ASSERT_TRUE(panel.StartSubmit(&o));
  Wait(300);
  const DWORD first = transport.sent.back().requestId;
  panel.ShowWindow(SW_HIDE);  // Escape while waiting: the next order replaces it
  const VRM2_DATA_ORDER next = Order(2);
  ASSERT_TRUE(panel.StartSubmit(&next));
  Wait(300);
  const VRM2_CHICANG_INDENT old = Position();
  // A success with a full record, but under the first order's number. The panel waits for the
  // second, so it must go on waiting and keep its result empty.
  panel.OnOrderResult(&old, 0, first);
  EXPECT_EQ(panel.m_bWaiting, 1);
  EXPECT_TRUE(panel.m_result.key.IsEmpty());
  // Hidden before its send, an order is never sent and takes no number.
  panel.OnOrderResult(nullptr, 5, transport.sent.back().requestId);
  panel.ShowWindow(SW_HIDE);
  CCurrentUser::GetInstance()->submitDelay = 3;
  const std::size_t sent = transport.sent.size();
  const DWORD sequence = TradeRequestSequence;
  ASSERT_TRUE(panel.StartSubmit(&o));
  // Hidden at 1 s, well before the send at 3 s. The 5 s that follow run past that moment, so a
  // send that was still pending would show up in the counts.
  Wait(1000);
  panel.ShowWindow(SW_HIDE);
  Wait(5000);
  EXPECT_EQ(transport.sent.size(), sent);
  EXPECT_EQ(TradeRequestSequence, sequence);
  CCurrentUser::GetInstance()->submitDelay = 0;
}

// The panel's caption is its whole name in each language, from the shipped tables.
TEST_F(FlashTest, TheCaptionIsTheWholeNameInEachLanguage) {
  UseShippedTexts();
  const struct {
    int language;
    const char16_t* caption;
  } rows[] = {{0, u"闪电下单"}, {1, u"閃電下單"}, {2, u"One-click order"}};
  for (const auto& row : rows) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    // Changing the language does not by itself reach the open panel here: LoadTexts is called
    // after each change to set its texts anew.
    panel.LoadTexts();
    EXPECT_EQ(TextOf(panel), CString(row.caption)) << row.language;
  }
  // The language is held by a singleton, so it goes back to 0 for the tests that follow.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

// The time-out's advice, in each language's shipped wording: every sentence is drawn whole (as the
// table words it), word-wrapped within the panel and above its button, one under the other.
TEST_F(FlashTest, TheTimeOutAdviceDrawsEverySentenceWholeInEachLanguage) {
  UseShippedTexts();
  const VRM2_DATA_ORDER o = Order();
  const struct {
    int language;
    const char* name;
    std::vector<std::u16string> sentences;
  } rows[] = {
      {0, "sc",
       {u"服务器没有在规定时间内回复。", u"订单可能已成交，也可能没有成交。", u"请在持仓和挂单列表中核对结果。",
        u"确定后将重新请求全部列表。", u"如有疑问请联系客服。",
        u"网络延迟或服务器繁忙都可能造成请求超时，订单状态以服务器为准。", u"请不要重复下单，以免产生多余的持仓。"}},
      {1, "tc",
       {u"伺服器沒有在規定時間內回覆。", u"訂單可能已成交，也可能沒有成交。", u"請在持倉和掛單列表中核對結果。",
        u"確定後將重新請求全部列表。", u"如有疑問請聯繫客服。",
        u"網絡延遲或伺服器繁忙都可能造成請求超時，訂單狀態以伺服器為準。", u"請不要重複下單，以免產生多餘的持倉。"}},
      {2, "en",
       {u"The server did not answer in time.", u"The order may or may not have been filled.",
        u"Check the positions and orders lists.", u"OK requests every list again.", u"Contact support if in doubt.",
        u"A slow network or a busy server can delay the answer; the server's records decide.",
        u"Do not place the order again, or you may hold it twice."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    panel.LoadTexts();
    panel.ShowWindow(SW_HIDE);
    ASSERT_TRUE(panel.StartSubmit(&o));
    Wait(300);
    // After 300 ms the order has been sent and m_dwRequestId is its number, so the answer is
    // accepted. Code -2 opens the time-out view at once, without sixty seconds of waiting.
    panel.OnOrderResult(nullptr, -2, panel.m_dwRequestId);
    const std::vector<DrawTextCall> calls = Paint();
    CRect client, button;
    panel.GetClientRect(&client);
    panel.m_button.GetWindowRect(&button);
    // GetWindowRect gives screen coordinates while the drawn rectangles are in the panel's client
    // area, so the button is converted before the two are compared.
    panel.ScreenToClient(&button);
    // Holds the bottom edge of the sentence before. Each sentence must start at or below it, so
    // the order of the sentences in the table is checked as well as the lack of overlap.
    int below = 0;
    for (const std::u16string& sentence : row.sentences) {
      const DrawTextCall* drawn = Find(calls, CString(sentence));
      ASSERT_NE(drawn, nullptr) << "not drawn whole: " << CString(sentence).ToUtf8();
      EXPECT_TRUE(drawn->format & DT_WORDBREAK);
      EXPECT_GE(drawn->rect.left, client.left);
      EXPECT_LE(drawn->rect.right, client.right);
      EXPECT_GE(drawn->rect.top, below) << "over the sentence before";
      EXPECT_LE(drawn->rect.bottom, button.top) << "under the button";
      below = drawn->rect.bottom;
    }
    PanelPicture(std::string("flash-timeout-") + row.name);
  }
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

// The order row names the side in whole words in each language, and the row lies within the panel
// (a long one starts further left); a picture of each language is saved.
TEST_F(FlashTest, TheOrderRowNamesTheSideWholeAndFitsInEachLanguage) {
  UseShippedTexts();
  // The long rows test the fit: 12345.67 lots makes the row longer, and 123456789012.25 lots makes
  // it wider than the panel in the usual font.
  const struct {
    int language;
    const char* name;
    BYTE direction;
    double lots;
    const char16_t* row;
  } rows[] = {
      {0, "sc", 1, 0.10, u"XAUUSD 买入 0.10 手 @2350.35"},
      {1, "tc", 2, 0.10, u"XAUUSD 賣出 0.10 手 @2350.00"},
      {2, "en-buy", 1, 0.10, u"XAUUSD Buy 0.10 lots @2350.35"},
      {2, "en-sell", 2, 0.10, u"XAUUSD Sell 0.10 lots @2350.00"},
      {2, "en-long", 2, 12345.67, u"XAUUSD Sell 12345.67 lots @2350.00"},
      // Wider than the panel in its own font: drawn whole in a smaller one.
      {2, "en-wider-than-the-panel", 2, 123456789012.25, u"XAUUSD Sell 123456789012.25 lots @2350.00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    panel.LoadTexts();
    panel.ShowWindow(SW_HIDE);
    const VRM2_DATA_ORDER o = Order(row.direction, row.lots);
    ASSERT_TRUE(panel.StartSubmit(&o));
    // Painted before any wait, so this is the waiting view, with the order not yet sent.
    const std::vector<DrawTextCall> calls = Paint();
    const DrawTextCall* drawn = Find(calls, row.row);
    ASSERT_NE(drawn, nullptr) << "the row is not drawn whole";
    CRect client;
    panel.GetClientRect(&client);
    // Its width in the font it was drawn in.
    CClientDC dc(&panel);
    // The check adds the measured width to the left edge instead of trusting the rectangle's right
    // edge, as text can run beyond the rectangle it is given.
    const int width = WidthInDrawnFont(dc, drawn->font, CString(row.row));
    EXPECT_GE(drawn->rect.left, 0);
    EXPECT_LE(drawn->rect.left + width, client.right) << "the row runs past the panel";
    PanelPicture(std::string("flash-row-") + row.name);
    // Lets the send happen so that the request has its number; the refusal then matches it and
    // ends the wait before the next row.
    Wait(300);
    panel.OnOrderResult(nullptr, 17, panel.m_dwRequestId);
  }
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(FlashTest, TheFourViewsDrawTheirTexts) {
  // The same table goes to all three languages, with long marker texts for three of the advice
  // sentences. Texts are compared whole, so one that was shortened on the way would not be found.
  for (const char* lang : {"langGB", "langBig5", "langEn"})
    home.Write(std::string("lang/") + lang + "/lexora.txt",
               OrderFixtureTexts({{62144, "ABCDEFGHIJKLMN"}, {62500, "abcdefghijklmnopqrstuvwxyz12"},
                                  {62503, "ABCDEFGHIJKLMNOPQR"}}));
  // Drops the texts already loaded, so the next use reads the tables just written.
  CTextRes::DestroyInstance();
  CRect client;
  const VRM2_DATA_ORDER o = Order();
  // Waiting: the order row; "双击下单" for trade mode 2.
  for (int mode : {1, 2}) {
    TradeSettings settings;
    settings.TradeMode = mode;
    // The mode is stored before StartSubmit, and the title drawn afterwards must follow it.
    Store().SetTradeSettings(settings);
    panel.ShowWindow(SW_HIDE);
    ASSERT_TRUE(panel.StartSubmit(&o));
    const std::vector<DrawTextCall> calls = Paint();
    const DrawTextCall* title = Find(calls, mode == 2 ? u"双击下单" : u"一击下单");
    ASSERT_NE(title, nullptr);
    panel.GetClientRect(&client);
    // In a client area 441 wide this gives 147 - 25 + 60 = 182.
    EXPECT_EQ(title->rect.left, client.Width() / 3 - 25 + 60);
    EXPECT_NE(Find(calls, u"XAUUSD " + T(12033) + u" 0.10 手 @2350.35"), nullptr);
  }
  PanelPicture("flash-waiting");
  Wait(300);
  // Read after the send, when the number belongs to this order.
  const DWORD request = panel.m_dwRequestId;
  // Success: title, time, deal row, number.
  const VRM2_CHICANG_INDENT p = Position();
  panel.OnOrderResult(&p, 0, request);
  std::vector<DrawTextCall> calls = Paint();
  EXPECT_NE(Find(calls, T(46198)), nullptr);
  EXPECT_NE(Find(calls, u"2024-06-05 10:00:00"), nullptr);
  EXPECT_NE(Find(calls, u"XAUUSD " + T(12033) + u" 0.10 手 @2350.35"), nullptr);
  EXPECT_NE(Find(calls, T(23537) + u"9001"), nullptr);
  PanelPicture("flash-success");
  SetSkin(1);
  panel.ApplySkin();
  PanelPicture("flash-success-white");
  // The dark and white pictures show the same result. The first skin is put back before the next
  // view is drawn, as the colour checks below depend on it.
  SetSkin(0);
  panel.ApplySkin();
  // Time-out: the explanation, every sentence whole.
  panel.ShowWindow(SW_HIDE);
  ASSERT_TRUE(panel.StartSubmit(&o));
  // The send comes at 300 ms and the limit 60000 ms later, so this view is reached by the panel's
  // own clock and not by a code passed in.
  Wait(60300);
  calls = Paint();
  const std::vector<std::u16string> texts = Texts(calls);
  for (const char16_t* piece : {u"T7748", u"T62141", u"ABCDEFGHIJKLMN", u"T62147", u"T62150", u"T62153",
                                u"abcdefghijklmnopqrstuvwxyz12", u"ABCDEFGHIJKLMNOPQR"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::u16string(piece)), texts.end()) << CString(piece).ToUtf8();
  // As a COLORREF the lowest byte is red: 0x0000FA is a red of 250, and 0xFFFF00 in the next check
  // is full blue and green, a cyan.
  EXPECT_EQ(Find(calls, u"T62141")->textColor, 0x0000FAu);
  EXPECT_EQ(Find(calls, u"ABCDEFGHIJKLMN")->textColor, 0xFFFF00u);
  PanelPicture("flash-timeout");
  SetSkin(1);
  panel.ApplySkin();
  PanelPicture("flash-timeout-white");
  SetSkin(0);
  panel.ApplySkin();
  // Failure: the title and the code's text, a long text starting 45 pixels further left.
  panel.ShowWindow(SW_HIDE);
  ASSERT_TRUE(panel.StartSubmit(&o));
  Wait(300);
  panel.OnOrderResult(nullptr, 17, panel.m_dwRequestId);
  calls = Paint();
  EXPECT_NE(Find(calls, T(23543)), nullptr);
  PanelPicture("flash-failure");
}

TEST_F(FlashTest, TheButtonEndsThePanelOnlyAfterAResultAndReturnIsSwallowedAsAKey) {
  const VRM2_DATA_ORDER o = Order();
  ASSERT_TRUE(panel.StartSubmit(&o));
  // The button's message is sent directly, as if it had been clicked. During the wait it must be
  // ignored, and the same message after the result hides the panel.
  panel.SendMessage(CDlgFlashTradeShow::kMsgButton, CDlgFlashTradeShow::kButtonId);
  EXPECT_TRUE(panel.IsWindowVisible()) << "not while waiting";
  Wait(300);
  panel.OnOrderResult(nullptr, 17, panel.m_dwRequestId);
  MSG enter{panel.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(panel.PreTranslateMessage(&enter));
  // VK_RETURN is 13 too, so this message differs from the key only in its type.
  MSG other{panel.m_hWnd, WM_USER + 5, 13, 0, 0, {}};
  EXPECT_FALSE(panel.PreTranslateMessage(&other)) << "only the Return key, not any message carrying 13";
  panel.SendMessage(CDlgFlashTradeShow::kMsgButton, CDlgFlashTradeShow::kButtonId);
  EXPECT_FALSE(panel.IsWindowVisible());
  ASSERT_TRUE(panel.StartSubmit(&o));
  // The order has just started, so this also shows that Escape works during the wait, when the
  // button does not.
  panel.OnCancel();
  EXPECT_FALSE(panel.IsWindowVisible()) << "Escape hides";
}

// The time-out's advice says OK asks for every list again: the panel put away from the time-out,
// by its button, Escape or its close box, asks once; put away from another outcome it asks nothing.
TEST_F(FlashTest, PutAwayAfterATimeOutThePanelAsksForEveryListAgain) {
  const VRM2_DATA_ORDER o = Order();
  const struct {
    const char* name;
    int code;
    std::function<void()> putAway;
    bool lists;
  } rows[] = {
      {"button after the time-out", -2, [&] { panel.SendMessage(CDlgFlashTradeShow::kMsgButton, CDlgFlashTradeShow::kButtonId); }, true},
      {"Escape after the time-out", -2, [&] { panel.OnCancel(); }, true},
      {"close box after the time-out", -2, [&] {
         // The close box is a part of the panel's own client area, so it is clicked with a move, a
         // press and a release at its centre; mouse messages carry client coordinates in their
         // last parameter.
         const CPoint p = panel.m_rcClose.CenterPoint();
         panel.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
         panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
         panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
       }, true},
      {"button after a refusal", 17, [&] { panel.SendMessage(CDlgFlashTradeShow::kMsgButton, CDlgFlashTradeShow::kButtonId); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    panel.ShowWindow(SW_HIDE);
    ASSERT_TRUE(panel.StartSubmit(&o));
    Wait(300);
    panel.OnOrderResult(nullptr, row.code, panel.m_dwRequestId);
    // Cleared just before the panel is put away, so only the calls made by that step are compared.
    services.calls.clear();
    row.putAway();
    EXPECT_FALSE(panel.IsWindowVisible());
    // The whole list is compared, so a second request or any other call would fail as well.
    EXPECT_EQ(services.calls, row.lists ? std::vector<std::string>{"request lists"} : std::vector<std::string>{});
  }
}

// A one-click buy against the demo broker through the trade helper's path.
using FlashBrokerTest = OrderBrokerTest;

TEST_F(FlashBrokerTest, AOneClickBuyOpensThePositionAtTheAsk) {
  // A failed ASSERT inside Login only leaves Login itself; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(Login());
  CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
  ProductEntry* gold = Store().FindProduct("XAUUSD");
  // Buy and sell prices differ, so the opening price tells which side the order took: 2350.35 is
  // the ask.
  gold->buyPrice = 2350.35, gold->sellPrice = 2350.00;
  // This is the program's own panel, reached through C(), since the order dialog call below uses
  // that one.
  auto& panel = *static_cast<CDlgFlashTradeShow*>(C().m_pDlgFlashTrade.get());
  ASSERT_TRUE(OpenOrderDialogAtPrice(int(gold->codeId), 0, 0, 0.10));
  // The virtual clock moves 100 ms per poll, and only while the panel waits, so the send delay
  // passes in a few polls and the broker's answer is pumped in between.
  ASSERT_TRUE(PumpUntil([&] {
    if (panel.m_bWaiting) vclock::Advance(100);
    return !panel.m_bWaiting;
  }, 10000));
  ASSERT_EQ(panel.m_nResultCode, 0);
  const auto positions = BrokerPositions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_DOUBLE_EQ(positions.begin()->second.openPrice, 2350.35);
  // The panel's key must be the broker's own position number written as text, which ties the
  // result shown to the position opened.
  EXPECT_EQ(panel.m_result.key, FormatString(u"%u", positions.begin()->first));
  ExpectRegistryEmptyAndEachRequestOnce();
  panel.UpdateWindow();
  RenderWindowToPng(&panel, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-flash-success.png");
  // Drops the net state set at the start of the test, so it does not reach the next one.
  CState::DeleteInstance();
}

}  // namespace
