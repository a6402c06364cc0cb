// The new-order dialog's guards against what the user did not mean: its error boxes are modal to
// it (nothing behind a box sends), the second click of a double click that sent an order places
// nothing, and an order withdrawn by a dropped connection says it was not sent.
#include <QTimer>

#include "OrderDialogKit.h"
#include "controls/ShowMessageBox.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

class GuardTest : public OrderDialogTest {
 protected:
  static std::vector<HWND> ShownDialogs() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND h, LPARAM out) {
          WCHAR name[16] = {};
          GetClassNameW(h, name, 16);
          if (CString(name) == u"#32770" && ::IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
          return TRUE;
        },
        LPARAM(&found));
    return found;
  }
};

// Each refusal's box is owned by the dialog; while it is up, a confirm (a queued click, Enter)
// reaches the dialog and places nothing, and no second box stacks up.
TEST_F(GuardTest, ErrorBoxesAreModalToTheDialogAndNothingBehindThemSends) {
  const struct {
    const char* name;
    int pending;
    std::function<void()> setup;
  } rows[] = {
      {"lots off the step", 0,
       [&] {
         ProductSettings s = MakeProductSettings(gold);
         s.volumeStep = 0.1;
         ProductSettingsMap::Instance().Set("XAUUSD", s);
         Type(dlg.m_editLots, u"0.15");
       }},
      {"no lots", 0, [&] { Type(dlg.m_editLots, u""); }},
      {"a pending price of 0", 1, [&] { Type(dlg.m_editPrice, u"0"); }},
      {"a buy limit above the ask", 1, [&] { Type(dlg.m_editPrice, u"2351.00"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(Open(1, row.pending));
    row.setup();
    int behind = 0;
    shell.onOwnedBox = [&](HWND owner) {
      EXPECT_EQ(owner, dlg.m_hWnd) << "the box is the dialog's";
      if (behind++) return;  // a second box would come back here
      dlg.SendMessage(CDlgOdd::kMsgConfirm);
      MSG enter{dlg.m_editLots.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
      dlg.PreTranslateMessage(&enter);
      Wait(300);
    };
    Confirm();
    Wait(300);
    shell.onOwnedBox = nullptr;
    EXPECT_EQ(behind, 1) << "one box, none stacked behind it";
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(TradeRequestSequence, 100u) << "no request took a number";
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].owner, dlg.m_hWnd);
    Boxes();
    ProductSettingsMap::Instance().Set("XAUUSD", MakeProductSettings(gold));
  }
}

// The platform's box disables its owner while it shows: the dialog's controls take no input.
TEST_F(GuardTest, TheOwnedBoxDisablesTheDialogWhileItShows) {
  ASSERT_TRUE(Open(1));
  BOOL enabledDuring = TRUE;
  QTimer::singleShot(50, [&] {
    enabledDuring = ::IsWindowEnabled(dlg.m_hWnd);
    // The box: the shown dialog window that is not the order dialog; ended as its first button would.
    for (HWND box : ShownDialogs())
      if (box != dlg.m_hWnd) ::EndDialog(box, 1);
  });
  ::ShowOwnedMessageBox(u"text", u"caption", 0, dlg.m_hWnd);  // the program's own box
  EXPECT_FALSE(enabledDuring);
  EXPECT_TRUE(::IsWindowEnabled(dlg.m_hWnd)) << "enabled again once the box is answered";
}

// A double click on the confirm of a pending order: the first click sends, the answer comes at
// once, and the second click lands on the result page's first button at the same place; it does
// nothing. Later the result page's button brings the form back; a click right after that (the
// second of a double click on it) places nothing either.
TEST_F(GuardTest, TheSecondClickOfADoubleClickPlacesNothing) {
  const int interval = int(GetDoubleClickTime());
  ASSERT_TRUE(Open(1, 1));
  Type(dlg.m_editPrice, u"2340.00");
  Confirm();
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 1u);
  VRM2_DATA_ORDER placed = transport.sent[0].order;
  placed.id = 8101;
  dlg.OnPendingOrderResult(&placed, 0, 0, placed.requestId);
  ASSERT_EQ(dlg.m_nSubmitState, 2);
  Confirm();  // the second click, within the interval of the first
  EXPECT_EQ(dlg.m_nSubmitState, 2) << "the result page stays";
  Wait(interval);
  Confirm();  // a click of its own on the result page's first button: back to the form
  ASSERT_EQ(dlg.m_nSubmitState, 0);
  Confirm();  // right after the form came back
  Wait(300);
  EXPECT_EQ(transport.sent.size(), 1u) << "nothing placed again";
  EXPECT_EQ(dlg.m_nSubmitState, 0);
  Wait(interval);
  Confirm();  // a deliberate confirm on the form
  Wait(300);
  EXPECT_EQ(transport.sent.size(), 2u);
}

// The order waits for the company's 3 s delay when the connection drops: it is withdrawn, never
// sent, and the dialog stays in view saying so.
TEST_F(GuardTest, AnOrderWithdrawnByADroppedConnectionSaysItWasNotSent) {
  CCurrentUser::GetInstance()->submitDelay = 3;
  ASSERT_TRUE(Open(1));
  Confirm();
  Wait(1000);
  ASSERT_EQ(dlg.m_nSubmitState, 1);
  const DWORD request = dlg.m_dwRequestId;
  ASSERT_NE(Store().FindRequest(request), nullptr);
  EXPECT_TRUE(dlg.AbandonAnswer()) << "the controller keeps the dialog in view";
  EXPECT_EQ(dlg.m_nSubmitState, 2);
  EXPECT_EQ(dlg.m_nResultCode, kResultNotSent);
  EXPECT_EQ(dlg.m_result.errorText, T(65635));
  EXPECT_EQ(Store().FindRequest(request), nullptr) << "withdrawn";
  dlg.ShowWindow(SW_HIDE);
  dlg.ShowWindow(SW_SHOW);
  Wait(5000);
  EXPECT_TRUE(transport.sent.empty()) << "never sent";
  Picture("odd-not-sent");
  CCurrentUser::GetInstance()->submitDelay = 0;
}

}  // namespace
