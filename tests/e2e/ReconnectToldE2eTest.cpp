// Requests in flight when the broker drops the connection, on the road where the terminal logs in
// again by itself: each is told once, in one box owned by the shown main frame (a dialog in view
// tells its own), in the words of its kind and with the product named as the lists name it, and
// matches the broker's book. G: a cancellation the broker carried out. H: a batch close of three
// positions, the first carried out: one box, and the batch dialog says the same. I and J: a new
// pending order the broker holds, then carries out or never does. After each the user logs in
// again and starts the program again: no box comes back and the account's record is gone.
#include <filesystem>

#include "ReconnectE2eKit.h"
#include "orders/DlgPingCang.h"

namespace e2e {

class ReconnectToldE2e : public ReconnectE2e {
 protected:
  void SetUp() override {
    ReconnectE2e::SetUp();
    SetMessageBoxHook([this](const CString& text, UINT, HWND owner) {
      boxes.push_back({text, owner});
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    ReconnectE2e::TearDown();
  }
  // Ready, with the close dialog at hand.
  void ReadyToClose() {
    ASSERT_NO_FATAL_FAILURE(Ready());
    close = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
    ASSERT_NE(close, nullptr);
  }
  // A confirmed order answered; the dialog put away.
  void Placed(bool pending) {
    ASSERT_NO_FATAL_FAILURE(Confirm(pending));
    ASSERT_TRUE(Terminal().RunUntil([&] { return order->m_nSubmitState == 2; }));
    ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
    order->ShowWindow(SW_HIDE);
    Terminal().RunFor(200ms);
  }
  // Every box so far was owned by the shown main frame.
  void EveryBoxOwnedByTheFrame() {
    for (const Box& b : boxes) {
      EXPECT_EQ(b.owner, Terminal().Frame()->m_hWnd) << b.text.ToUtf8();
      EXPECT_NE(b.owner, g_pPellantDlg->m_hWnd) << "the controller's hidden window: " << b.text.ToUtf8();
    }
  }
  bool RecordExists() {
    return std::filesystem::exists(Terminal().Home() + "/UserData/80001/UnansweredRequests.json");
  }
  // The user logs in again (the broker drops the session; the terminal logs in by itself), then
  // starts the program again and logs in: no box comes back, the record is gone.
  void NothingComesBack() {
    TerminalRun& t = Terminal();
    boxes.clear();
    Broker().Server().WithBroker([](demo::Broker& b) { return b.Trade().DropAccount(80001); });
    ASSERT_TRUE(Dropped());
    ASSERT_TRUE(LoggedInAgain());
    t.RunFor(3s);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.ToUtf8();
    EXPECT_FALSE(RecordExists());
    RestartTerminal();
    // A new process holds nothing of the last one in memory.
    CUnansweredRequests::Instance().Clear();
    ASSERT_TRUE(LogIn(u"80001", u"demo123"));
    ASSERT_TRUE(Terminal().RunUntil([] {
      return g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bDealsReceived;
    }));
    Terminal().RunFor(3s);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.ToUtf8();
    EXPECT_FALSE(RecordExists());
  }
  // The text of the box's line that starts with `what` ("" when none does).
  static CString LineOf(const CString& text, const CString& what) {
    int at = 0;
    while (at <= text.GetLength()) {
      int end = text.Find(u'\n', at);
      if (end < 0) end = text.GetLength();
      const CString line = text.Mid(at, end - at);
      if (line.Find(what) == 0) return line;
      at = end + 1;
    }
    return CString();
  }

  struct Box {
    CString text;
    HWND owner;
  };
  std::vector<Box> boxes;
  CDlgPingCang* close = nullptr;
};

// G: the cancel of a resting order; the broker cancels it and the connection drops before the
// answer. Nothing is said at the drop; after the new login one box says the cancel was executed,
// and the broker's book holds no order.
TEST_F(ReconnectToldE2e, G_ACancellationIsToldOnceAsExecuted) {
  ASSERT_NO_FATAL_FAILURE(ReadyToClose());
  TerminalRun& t = Terminal();
  ASSERT_NO_FATAL_FAILURE(Placed(true));
  ASSERT_EQ(roadkit::BrokerOrders(Broker()).size(), 1u);
  const DWORD id = roadkit::BrokerOrders(Broker()).front().id;
  ASSERT_TRUE(t.RunUntil([&] { return panel->FindPendingRow(id) > 0; }));
  Arm(DropPoint::kAfterExecuting);
  boxes.clear();
  CloseOrCancelTradeLine(panelkit::kGold, id, 4);
  ASSERT_EQ(boxes.size(), 1u) << "the cancel's question";
  boxes.clear();
  ASSERT_TRUE(Dropped());
  t.RunFor(1s);
  EXPECT_TRUE(boxes.empty()) << "nothing said at the drop: " << boxes.front().text.ToUtf8();
  ASSERT_TRUE(LoggedInAgain());
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 20s)) << "nothing says what became of the cancel";
  t.RunFor(2s);
  ASSERT_EQ(boxes.size(), 1u) << "told once";
  EveryBoxOwnedByTheFrame();
  EXPECT_TRUE(roadkit::BrokerOrders(Broker()).empty()) << "the broker cancelled it";
  EXPECT_EQ(boxes[0].text, FormatString(u"連線中斷時以下請求沒有得到答覆，重新登入後的清單顯示：\n撤銷掛單 #%u：已執行，單號 #%u",
                                        unsigned(id), unsigned(id)));
  EXPECT_EQ(panel->FindPendingRow(id), 0) << "no longer listed";
  ASSERT_NO_FATAL_FAILURE(NothingComesBack());
}

// H: three gold buys closed in one batch; the broker closes the first and drops the connection:
// the other two never reach it. After the new login one box tells the three (the first executed,
// the other two not known yet), and the batch dialog in view says the same of each; once the
// broker can no longer carry them out, a second box says they were not executed, and so does the
// dialog.
TEST_F(ReconnectToldE2e, H_ABatchCloseIsToldInOneBoxAndTheDialogAgrees) {
  ASSERT_NO_FATAL_FAILURE(ReadyToClose());
  TerminalRun& t = Terminal();
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(Placed(false));
  ASSERT_EQ(roadkit::BrokerPositions(Broker()).size(), 3u);
  ASSERT_TRUE(t.RunUntil([] { return CTradeData::GetInstance()->CopyPositionEntries().size() == 3; }));
  close->OnBatchClose("XAUUSD", TRUE);
  close->Popup();
  t.RunFor(300ms);
  ASSERT_EQ(close->m_nSelectedCount, 3);
  Arm(DropPoint::kAfterExecuting);
  boxes.clear();
  roadkit::ClickButton(*close, CDlgPingCang::kConfirmButton);
  ASSERT_TRUE(Dropped());
  t.RunFor(1s);
  EXPECT_TRUE(boxes.empty()) << "nothing said at the drop: " << boxes.front().text.ToUtf8();
  EXPECT_TRUE(close->IsWindowVisible()) << "the batch stays in view";
  EXPECT_EQ(close->m_nSubmitState, 2);
  EXPECT_EQ(close->BatchResultTitle(), CString(u"結果未知"));
  EXPECT_FALSE(t.RenderPng(close, "e2e-reconnect-H-dropped.png").empty());
  ASSERT_TRUE(LoggedInAgain());
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 20s)) << "nothing says what became of the closes";
  t.RunFor(2s);
  ASSERT_EQ(boxes.size(), 1u) << "one box";
  EveryBoxOwnedByTheFrame();
  const std::vector<_st_Data2_Pos> left = roadkit::BrokerPositions(Broker());
  ASSERT_EQ(left.size(), 2u) << "the broker closed one";
  ASSERT_EQ(close->m_batchCloses.size(), 3u);
  int executed = 0;
  for (const CDlgPingCang::BatchClose& c : close->m_batchCloses) {
    const bool gone = std::none_of(left.begin(), left.end(), [&](const _st_Data2_Pos& p) { return p.PositionId == c.positionId; });
    const CString what = FormatString(u"平倉 #%u 現貨黃金 %.2f 手", unsigned(c.positionId), c.lots);
    const CString line = LineOf(boxes[0].text, what);
    // The broker's book decides: closed, or not known yet while the broker may still take it.
    EXPECT_EQ(line, gone ? what + FormatString(u"：已執行，單號 #%u", unsigned(c.positionId)) : what + u"：結果尚未可知")
        << boxes[0].text.ToUtf8();
    EXPECT_EQ(close->BatchCloseLine(c), line) << "the dialog says what the box says";
    executed += gone ? 1 : 0;
  }
  EXPECT_EQ(executed, 1);
  close->UpdateWindow();
  EXPECT_FALSE(t.RenderPng(close, "e2e-reconnect-H-told.png").empty());
  // Past the broker's expiry: a second box, and the dialog, say the two were not executed.
  boxes.clear();
  ASSERT_TRUE(BrokerTimePassesUntil([&] { return !boxes.empty(); })) << "nothing settles the two";
  t.RunFor(1s);
  ASSERT_EQ(boxes.size(), 1u);
  EveryBoxOwnedByTheFrame();
  EXPECT_EQ(roadkit::BrokerPositions(Broker()).size(), 2u);
  for (const CDlgPingCang::BatchClose& c : close->m_batchCloses) {
    if (c.outcome.state == 1) continue;
    const CString what = FormatString(u"平倉 #%u 現貨黃金 %.2f 手", unsigned(c.positionId), c.lots);
    EXPECT_EQ(LineOf(boxes[0].text, what), what + u"：沒有執行") << boxes[0].text.ToUtf8();
    EXPECT_EQ(close->BatchCloseLine(c), what + u"：沒有執行");
  }
  EXPECT_EQ(close->BatchResultTitle(), CString(u"部分持倉沒有平倉"));
  close->UpdateWindow();
  EXPECT_FALSE(t.RenderPng(close, "e2e-reconnect-H-settled.png").empty());
  close->ShowWindow(SW_HIDE);
  ASSERT_NO_FATAL_FAILURE(NothingComesBack());
}

// How the held pending order ends: carried out once the terminal has logged in again, or never.
enum class Held { kReleased, kNeverTaken };

class ReconnectHeldE2e : public ReconnectToldE2e, public ::testing::WithParamInterface<Held> {};

// I, J: a buy limit the broker takes and holds, its connection dropped. The form in view says the
// result is not known yet, in a pending order's words, and keeps saying so after the new login
// (the lists do not show it, and the broker may still place it); it is never told "not executed,
// you may order again" while the broker may still place it. Released: the broker rests it, the
// list shows it and the form says executed with its ticket. Never taken: once the broker can no
// longer place it, the form says it was not executed. No box at any time: the form tells it.
TEST_P(ReconnectHeldE2e, IJ_AHeldPendingOrderIsNotKnownYetUntilTheBrokerCanNoLongerPlaceIt) {
  ASSERT_NO_FATAL_FAILURE(ReadyToClose());
  TerminalRun& t = Terminal();
  Arm(DropPoint::kHold);
  boxes.clear();
  ASSERT_NO_FATAL_FAILURE(Confirm(true));
  ASSERT_TRUE(Dropped());
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; }));
  const CString unknown =
      u"連線已斷開，掛單請求的結果未知：掛單可能已經掛出，也可能沒有。伺服器仍可能執行它；重新連線後的清單會顯示結果，屆時會告知。";
  EXPECT_EQ(order->m_nResultCode, kResultUnknown);
  EXPECT_EQ(order->m_result.errorText, unknown);
  ASSERT_TRUE(LoggedInAgain());
  t.RunFor(3s);
  EXPECT_TRUE(roadkit::BrokerOrders(Broker()).empty()) << "held, not placed";
  EXPECT_EQ(order->m_nResultCode, kResultUnknown) << "not known yet: " << order->m_result.errorText.ToUtf8();
  EXPECT_EQ(order->m_result.errorText, unknown);
  EXPECT_TRUE(order->IsWindowVisible());
  EXPECT_FALSE(t.RenderPng(order, "e2e-reconnect-held-not-known-yet.png").empty());
  if (GetParam() == Held::kReleased) {
    ASSERT_EQ(Broker().Server().WithBroker([](demo::Broker& b) { return b.Trade().ReleaseHeld(); }), 1u);
    ASSERT_EQ(roadkit::BrokerOrders(Broker()).size(), 1u);
    const DWORD id = roadkit::BrokerOrders(Broker()).front().id;
    ASSERT_TRUE(t.RunUntil([&] { return order->m_nResultCode == kResultLostExecuted; }, 20s))
        << "the form still says " << order->m_result.errorText.ToUtf8();
    EXPECT_EQ(order->m_result.errorText,
              FormatString(u"連線中斷前送出的請求已經執行：單號 #%u（重新登入後的清單中可見）。", unsigned(id)));
    EXPECT_GT(panel->FindPendingRow(id), 0) << "the order is listed";
  } else {
    ASSERT_TRUE(BrokerTimePassesUntil([&] { return order->m_nResultCode == kResultLostNotExecuted; }))
        << "the form still says " << order->m_result.errorText.ToUtf8();
    EXPECT_EQ(order->m_result.errorText, CString(u"連線中斷前送出的請求沒有執行（重新登入後的清單中沒有它），可以重新下單。"));
    EXPECT_TRUE(roadkit::BrokerOrders(Broker()).empty());
  }
  EXPECT_FALSE(t.RenderPng(order, GetParam() == Held::kReleased ? "e2e-reconnect-held-released.png"
                                                                 : "e2e-reconnect-held-dropped.png")
                   .empty());
  t.RunFor(2s);
  EXPECT_TRUE(boxes.empty()) << "the form tells it; no box: " << boxes.front().text.ToUtf8();
  order->ShowWindow(SW_HIDE);
  ASSERT_NO_FATAL_FAILURE(NothingComesBack());
}

INSTANTIATE_TEST_SUITE_P(, ReconnectHeldE2e, ::testing::Values(Held::kReleased, Held::kNeverTaken),
                         [](const auto& info) { return info.param == Held::kReleased ? "Released" : "NeverTaken"; });

}  // namespace e2e
