// The business-window base: a leaf of the page tree (layout, showing, activation, hit tests,
// saving), its layout record, the periodic query, the active window, its input and commands
// turned into requests to the main view, its frame, its caption buttons and shared resources.
#include <QImage>

#include <filesystem>

#include "controls/ColorManager.h"
#include "controls/SeparateBar.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/BusinessWnd.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

// Checks a business window as a child of a recording parent that stands in for the main view. A
// test creates windows through the fixture, drives them with calls, sent messages or simulated
// input, then reads what reached the parent, since the windows post their wishes there instead of
// acting on them. Because these are posted, the queue must be pumped before the parent's log is
// read. The active window, its hook, the menu chooser and the loaded pictures are shared by the
// whole process, so tests that change them have to put them back or reload them.
COLORREF Pal(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// A window of another kind.
class KindWnd : public IBusinessWnd {
 public:
  explicit KindWnd(int kind) : kind_(kind) {}
  int GetKind() override { return kind_; }

 private:
  int kind_;
};

// A child control that notes the active business window when a press reaches it.
class ProbeEdit : public CEdit {
 public:
  // The active window is noted before CEdit handles the press, so the value shows what was active
  // when the message arrived, not what the edit's own handling led to.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) activeAtPress = GetActiveBusinessWnd();
    return CEdit::OnWndMsg(msg, wParam, lParam, result);
  }
  // The address 1 is neither null nor a real window, so "no press arrived" can be told from "no
  // window was active". It must never be dereferenced.
  IBusinessWnd* activeAtPress = reinterpret_cast<IBusinessWnd*>(1);
};

class BusinessWndTest : public WndTest {
 protected:
  // The view is a popup from (50,50) to (850,650), which gives the 800 by 600 client that the
  // maximized cases expect.
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(view.CreatePopup({50, 50, 850, 650}));
  }
  // The hook goes first: a test's hook may capture that test's local variables, which are gone by
  // now, and destroying windows can change the active one.
  void TearDown() override {
    SetActiveWindowHook(nullptr);
    view.DestroyWindow();
    WndTest::TearDown();
  }
  // `area` is set by hand because it is the leaf's own rectangle in the page tree, separate from
  // where the window was created. A failed ASSERT here leaves only this helper; the calling test
  // runs on.
  void Make(IBusinessWnd& w, const CRect& rc = CRect(10, 20, 310, 220), UINT id = 100) {
    ASSERT_TRUE(w.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, rc, &view, id));
    w.area = rc;
  }
  // The requests posted to the view, in order, as (wParam, lParam).
  std::vector<LoggedMsg> Requests() {
    // Pumping first delivers the posted requests to the view. The whole log is then cleared, other
    // messages included, so the next call returns only what came after this one.
    PumpMessages();
    auto out = view.Of(WM_BUSINESS_REQUEST);
    view.log.clear();
    return out;
  }
  RecordingWnd view;  // the main view
};

// GetWindowRect answers in screen coordinates, so the corner is mapped back into the parent. With
// the view at (50,50), a child at (40,50) is at (90,100) on the screen and comes back as (40,50).
CRect WindowRectIn(CWnd& w, CWnd& parent) {
  CRect rc;
  w.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  return rc;
}

TEST_F(BusinessWndTest, LeafOperations) {
  IBusinessWnd w;
  EXPECT_EQ(w.Show(SW_SHOW), FALSE) << "no window yet";
  EXPECT_FALSE(w.Activate());
  Make(w);
  EXPECT_TRUE(w.IsWindow());

  // Changing `area` alone moves nothing; Layout applies it.
  w.area = CRect(40, 50, 240, 150);
  w.Layout();
  EXPECT_EQ(WindowRectIn(w, view), CRect(40, 50, 240, 150));
  // Maximized, Layout uses the parent's client instead of `area`, which keeps its value for the
  // way back.
  w.m_bMaximized = TRUE;
  w.Layout();
  EXPECT_EQ(WindowRectIn(w, view), CRect(0, 0, 800, 600)) << "the parent's whole client";
  w.m_bMaximized = FALSE;

  // Show answers whether the window was visible before the call, not whether the call worked.
  EXPECT_TRUE(w.Show(SW_HIDE)) << "it was visible";
  EXPECT_FALSE(w.Show(SW_SHOW)) << "it was hidden";
  EXPECT_TRUE(w.Activate());
  EXPECT_EQ(GetActiveBusinessWnd(), &w);

  EXPECT_EQ(w.HitTest(40, 50), &w);
  // The right and bottom edges are outside: with an area up to (240,150), the last point hit is
  // (239,149).
  EXPECT_EQ(w.HitTest(239, 149), &w);
  EXPECT_EQ(w.HitTest(240, 60), nullptr);
  IBusinessWnd other;
  EXPECT_EQ(w.FindNode(&w), &w);
  EXPECT_EQ(w.FindNode(&other), nullptr);
  w.SetSizeLimits(300, 10, 900, 20);
  EXPECT_EQ(w.minWidth, 300);
  EXPECT_EQ(w.minHeight, 10);
  EXPECT_EQ(w.maxWidth, 900);
  EXPECT_EQ(w.maxHeight, 20);

  // This one lives on the heap so that it can be deleted through the interface. Its handle is
  // copied first, because the object can't be asked after the delete.
  auto* heap = new IBusinessWnd;
  Make(*heap, CRect(0, 0, 10, 10), 101);
  const HWND h = heap->m_hWnd;
  ITreeNode* node = heap;
  delete node;  // the deleting destructor through the tree interface
  EXPECT_FALSE(::IsWindow(h));
}

// Reads four bytes, lowest first: 18 00 00 00 in hex gives 24. The top byte is widened to unsigned
// before the shift, so a value of 0x80 or more does not shift into the sign of an int. The index
// is unchecked: `at + 3` must lie inside the vector.
std::int32_t I32(const std::vector<BYTE>& b, std::size_t at) {
  return std::int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

TEST_F(BusinessWndTest, SavingWritesTheLeafByteAndTheHeader) {
  IBusinessWnd w;
  Make(w);
  w.m_bLinkage = TRUE;
  // The 0xEE filling makes a field that Save leaves out show up, where a zeroed buffer would pass
  // for a written 0.
  std::vector<BYTE> out(std::size_t(w.GetSaveSize()), 0xEE);
  int counter = 7;
  // One tag byte and a 24-byte header make 25. The counter's value, 7, goes into the header's
  // second field and the counter moves on to 8 for the next node.
  EXPECT_EQ(w.Save(out.data(), &counter), 25);
  EXPECT_EQ(out.size(), 25u);
  EXPECT_EQ(counter, 8);
  EXPECT_EQ(out[0], 1);
  const std::int32_t header[] = {0, 7, 24, 24, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(I32(out, 1 + 4 * std::size_t(i)), header[i]) << i;

  auto* a = new IBusinessWnd;
  auto* b = new IBusinessWnd;
  Make(*a, CRect(0, 0, 10, 10), 102);
  Make(*b, CRect(0, 0, 10, 10), 103);
  // The bar's own part takes 41 bytes and each leaf 25, so the leaves start at 41 and 66 and the
  // page ends at 91.
  CSeparateBar bar(0.5, 0, 0, 800, 600, 2, a, b, nullptr, 2);
  std::vector<BYTE> page(std::size_t(bar.GetSaveSize()));
  counter = 0;
  EXPECT_EQ(bar.Save(page.data(), &counter), 91);
  EXPECT_EQ(page.size(), 91u);
  EXPECT_EQ(page[0], 0x82);  // a bar: extended tag with its 2-px splitter
  EXPECT_EQ(page[41], 1);
  EXPECT_EQ(page[66], 1);
  EXPECT_EQ(I32(page, 1), 0);
  // Each leaf's number sits after its tag byte and first header field. The leaves hold 1 and 2
  // from a counter that began at 0: the bar takes its number before its children, and the first
  // child before the second.
  EXPECT_EQ(I32(page, 41 + 1 + 4), 1);
  EXPECT_EQ(I32(page, 66 + 1 + 4), 2);
}

TEST_F(BusinessWndTest, LayoutRecordsAreGivenAndTaken) {
  IBusinessWnd w;
  Make(w);
  w.m_bMaximized = TRUE;
  w.m_bLinkage = TRUE;
  // FreeLayoutRecord is the deleter, so the record is released even when the ASSERT below ends the
  // test early.
  std::unique_ptr<BusinessWndLayoutRecord, void (*)(BusinessWndLayoutRecord*)> record(w.GetLayoutRecord(),
                                                                                       FreeLayoutRecord);
  ASSERT_EQ(record->bytes.size(), 24u);
  // Unlike a saved leaf, the record carries no running number: its second field is 0. The last two
  // fields are the maximized and linkage flags.
  const int header[] = {0, 0, 24, 24, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(record->Get(4 * i), header[i]) << i;

  // A flag counts only when its four bytes are really there. Maximized lies at bytes 16 to 19 and
  // linkage at 20 to 23, so a 20-byte header yields the first but not the second, and a record cut
  // to 12 bytes yields neither, whatever size it claims.
  struct Case {
    const char* name;
    std::vector<int> fields;  // header fields written in order, then cut to `bytes`
    std::size_t bytes;
    BOOL maximized, linkage;
  } cases[] = {
      {"whole header", {0, 0, 24, 24, 1, 0}, 24, TRUE, FALSE},
      {"linkage only", {0, 0, 24, 24, 0, 1}, 24, FALSE, TRUE},
      {"12 bytes claiming 24", {0, 0, 24, 24, 1, 1}, 12, FALSE, FALSE},
      {"header size 20, 20 bytes", {0, 0, 20, 20, 1, 1}, 20, TRUE, FALSE},
      {"empty", {}, 0, FALSE, FALSE},
  };
  w.area = CRect(40, 50, 240, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags start as the opposite of the expected result, so a call that changed nothing
    // would fail in every case.
    w.m_bMaximized = !c.maximized;
    w.m_bLinkage = !c.linkage;
    BusinessWndLayoutRecord given;
    for (std::size_t i = 0; i < c.fields.size(); ++i) given.Set(int(4 * i), c.fields[i]);
    // The cut comes after the fields are set. At 12 bytes the first three fields remain, so the
    // size claim of 24 survives while the flags are lost.
    given.bytes.resize(c.bytes);
    w.SetLayoutRecord(&given);
    EXPECT_EQ(w.m_bMaximized, c.maximized);
    EXPECT_EQ(w.m_bLinkage, c.linkage);
    EXPECT_EQ(WindowRectIn(w, view), c.maximized ? CRect(0, 0, 800, 600) : CRect(40, 50, 240, 150))
        << "laid out anew";
    EXPECT_EQ(given.bytes.size(), c.bytes) << "the caller keeps its record";
  }
  // A null record differs from an empty one: the empty one clears the flags, null leaves them as
  // they are.
  w.m_bLinkage = TRUE;
  w.SetLayoutRecord(nullptr);
  EXPECT_TRUE(w.m_bLinkage);
  FreeLayoutRecord(nullptr);
}

TEST_F(BusinessWndTest, PeriodicQueryEveryFiveSecondsAcrossTheTickWrap) {
  // The second start is 2000 ms before a 32-bit millisecond count wraps. The first step of 4999 ms
  // crosses it, leaving 2999 in the low 32 bits, and the interval must still count as 4999.
  for (std::uint64_t start : {std::uint64_t(100000), (std::uint64_t(1) << 32) - 2000}) {
    SCOPED_TRACE(start);
    // The clock is pinned before the window is constructed, because the first five seconds count
    // from there.
    vclock::SetTestClock(1709600822045LL, start);
    IBusinessWnd w;
    // A TRUE restarts the interval at the moment of the query. After 12000 ms there is one TRUE,
    // and 4000 ms later still FALSE; counting in fixed steps of 5000 would have left 2000 over and
    // made that 6000.
    struct Step {
      int advance;
      BOOL answer;
    } steps[] = {{4999, FALSE}, {1, TRUE}, {0, FALSE}, {4999, FALSE}, {1, TRUE}, {12000, TRUE}, {4000, FALSE}};
    for (const Step& s : steps) {
      vclock::Advance(s.advance);
      EXPECT_EQ(w.OnPeriodicQuery(), s.answer) << "after " << s.advance;
    }
  }
}

TEST_F(BusinessWndTest, TheActiveWindow) {
  std::vector<IBusinessWnd*> told;
  SetActiveWindowHook([&](IBusinessWnd* w) { told.push_back(w); });
  KindWnd board(kBusinessKindQuoteBoard), chart(kBusinessKindKLine);
  Make(board, CRect(0, 0, 100, 100), 110);
  Make(chart, CRect(100, 0, 200, 100), 111);

  // The call returns the window that was active before, here none, and moves the focus to the new
  // one.
  EXPECT_EQ(SetActiveBusinessWnd(&board), nullptr);
  EXPECT_EQ(told, std::vector<IBusinessWnd*>{&board});
  EXPECT_EQ(::GetFocus(), board.m_hWnd);

  ::SetFocus(view.m_hWnd);
  EXPECT_EQ(SetActiveBusinessWnd(&board), &board);
  EXPECT_EQ(told.size(), 1u) << "the board active again: nobody is told";
  EXPECT_EQ(::GetFocus(), view.m_hWnd) << "nor refocused";

  // Painting clears the update regions left from creation, so the dirty region found below can
  // only come from the change of active window.
  PumpMessages();  // both painted
  EXPECT_EQ(SetActiveBusinessWnd(&chart), &board);
  RECT dirty{};
  EXPECT_TRUE(::GetUpdateRect(board.m_hWnd, &dirty, FALSE)) << "the previous window is invalidated";
  ::SetFocus(view.m_hWnd);
  SetActiveBusinessWnd(&chart);
  EXPECT_EQ(told, (std::vector<IBusinessWnd*>{&board, &chart, &chart})) << "a chart is announced again";
  EXPECT_EQ(::GetFocus(), chart.m_hWnd);

  // The active window is held as a plain pointer, so destroying that window has to clear it.
  chart.DestroyWindow();
  EXPECT_EQ(GetActiveBusinessWnd(), nullptr) << "destroying the active window";
  SetActiveWindowHook(nullptr);
  SetActiveBusinessWnd(&board);
  EXPECT_EQ(GetActiveBusinessWnd(), &board) << "no hook, no call";
  // Leaves no window active, as `board` ends with this test.
  SetActiveBusinessWnd(nullptr);
}

TEST_F(BusinessWndTest, PressesActivateBeforeTheChildHandlesThem) {
  IBusinessWnd a, b;
  Make(a, CRect(0, 0, 300, 200), 120);
  Make(b, CRect(300, 0, 600, 200), 121);
  ProbeEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(20, 40, 120, 60), &b, 5));
  struct Case {
    const char* name;
    HWND target;
    int x, y;
    Qt::MouseButton button;
  } cases[] = {
      {"left press in a child control", edit.m_hWnd, 5, 5, Qt::LeftButton},
      {"right press in the window", b.m_hWnd, 200, 150, Qt::RightButton},
      {"left press in the window", b.m_hWnd, 200, 150, Qt::LeftButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The other window is made active before each case, so a result left over from the case before
    // cannot pass.
    SetActiveBusinessWnd(&a);
    input::Press(c.target, c.x, c.y, c.button);
    input::Release(c.target, c.x, c.y, c.button);
    PumpMessages();
    EXPECT_EQ(GetActiveBusinessWnd(), &b);
  }
  // Only the first case presses on the edit; the other two go to the window itself.
  EXPECT_EQ(edit.activeAtPress, &b) << "active before the child saw the press";

  // Escape in a child control asks the view for request 11.
  view.log.clear();
  edit.SetFocus();
  input::Key(edit.m_hWnd, Qt::Key_Escape);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].wParam, WPARAM(kRequestEscape));
  // The request carries the asking window in lParam, here the edit's parent and not the edit that
  // had the focus.
  EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(&b));
  SetActiveBusinessWnd(nullptr);
}

TEST_F(BusinessWndTest, CaptionButtonsPostMaximizeRestoreAndClose) {
  IBusinessWnd w;
  Make(w);
  // The window is 300 wide and the button 14 by 14, so it ends 4 pixels short of the right edge:
  // 282 to 296.
  EXPECT_EQ(w.m_rcCaption[0], CRect(282, 1, 296, 15));
  EXPECT_EQ(WindowRectIn(w.m_btnMax, w), CRect(282, 1, 296, 15));
  EXPECT_EQ(w.m_btnMax.GetDlgCtrlID(), 5100);
  EXPECT_EQ(w.m_btnClose.GetDlgCtrlID(), 20001);
  EXPECT_FALSE(w.m_btnClose.IsWindowVisible());
  // Throws away whatever creating the window posted, so that the counts below are those of the
  // clicks.
  Requests();
  for (BOOL maximized : {FALSE, TRUE}) {
    // One button serves both ways; the flag at the time of the click decides which request it
    // posts.
    w.m_bMaximized = maximized;
    input::Move(w.m_btnMax.m_hWnd, 5, 5);
    input::Click(w.m_btnMax.m_hWnd, 5, 5);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u) << maximized;
    EXPECT_EQ(requests[0].wParam, WPARAM(maximized ? kRequestRestore : kRequestMaximize));
  }
  w.SendMessage(WM_BUSINESS_CLOSE_BUTTON, BUSINESS_CLOSE_BUTTON_ID);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].wParam, WPARAM(kRequestClose));

  // Without caption buttons the button hides and no caption hit is found.
  IBusinessWnd plain;
  // Set before the window is made, so that creation already lays it out without the button.
  plain.m_bShowCaptionButtons = FALSE;
  Make(plain, CRect(0, 300, 300, 500), 130);
  EXPECT_TRUE(plain.m_rcCaption[0].IsRectEmpty());
  EXPECT_FALSE(plain.m_btnMax.IsWindowVisible());
  // (289,8) is the middle of where the button would be in a window of this width.
  plain.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(289, 8));
  EXPECT_EQ(plain.m_nHotButton, -1);
  w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(w.m_nHotButton, -1);
}

TEST_F(BusinessWndTest, CommandsBecomeRequests) {
  // Request 0 is a real one, so "no request" is marked by -1 and tested with `< 0`.
  struct Case {
    UINT command;
    int request;  // -1: none
  } cases[] = {{33385, 0}, {33229, 5}, {33233, 6}, {33232, 7}, {33231, 8}, {33393, 3}, {33394, 4}, {33228, 12},
               {33237, -1}};
  IBusinessWnd w;
  Make(w);
  for (const Case& c : cases) {
    w.SendMessage(WM_COMMAND, c.command);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), c.request < 0 ? 0u : 1u) << c.command;
    if (c.request >= 0) {
      EXPECT_EQ(requests[0].wParam, WPARAM(c.request)) << c.command;
      EXPECT_EQ(requests[0].lParam, reinterpret_cast<LPARAM>(&w));
    }
  }
  // These commands are handed on to the view as WM_COMMAND under their own numbers, not turned
  // into requests.
  for (UINT command : {33236u, 33418u, 33419u, 33420u, 33421u}) {
    w.SendMessage(WM_COMMAND, command);
    PumpMessages();
    auto commands = view.Of(WM_COMMAND);
    view.log.clear();
    ASSERT_EQ(commands.size(), 1u) << command;
    EXPECT_EQ(LOWORD(commands[0].wParam), command);
  }

  // The quote board handles 33228 itself.
  RecordingWnd unused;
  // Counts the board's own request message before the base class handles it.
  class Board : public KindWnd {
   public:
    Board() : KindWnd(kBusinessKindQuoteBoard) {}
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
      if (msg == WM_QUOTE_BOARD_REQUEST) ++ownRequests;
      return KindWnd::OnWndMsg(msg, wParam, lParam, result);
    }
    int ownRequests = 0;
  } board;
  Make(board, CRect(0, 300, 300, 500), 140);
  board.SendMessage(WM_COMMAND, 33228);
  // The same command from an ordinary window gave request 12 above. Requests() also pumps the
  // queue, so the count below is read after anything posted to the board has arrived.
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(board.ownRequests, 1);

  // A right press shows no menu.
  int menus = 0;
  // The comma expression counts the call and then chooses nothing. The chooser holds a reference
  // to the local counter, so it is taken out again right after the click.
  SetMenuChooser([&](QMenu&, const QPoint&) -> QAction* { return ++menus, nullptr; });
  input::Click(w.m_hWnd, 100, 100, Qt::RightButton);
  PumpMessages();
  SetMenuChooser(nullptr);
  EXPECT_EQ(menus, 0);
  EXPECT_TRUE(Requests().empty());
  SetActiveBusinessWnd(nullptr);
}

TEST_F(BusinessWndTest, PaintsTheFrameAndTheDropMarker) {
  KindWnd board(kBusinessKindQuoteBoard);
  Make(board);
  board.m_bShowCaptionButtons = FALSE;
  // The buttons were switched off after creation, so a size message with the same 300 by 200 is
  // sent by hand to run the window's size handling with the new flag.
  board.SendMessage(WM_SIZE, 0, MAKELPARAM(300, 200));
  // The edge takes palette entry 3 only when the window is active and also asks for the highlight;
  // active alone keeps entry 2.
  struct Case {
    const char* name;
    BOOL frame, highlight, active;
    COLORREF edge;
  } cases[] = {
      {"frame", TRUE, FALSE, FALSE, Pal(2)},
      {"active-no-highlight", TRUE, FALSE, TRUE, Pal(2)},
      {"active-highlighted", TRUE, TRUE, TRUE, Pal(3)},
      {"no-frame", FALSE, FALSE, FALSE, Pal(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.m_bDrawFrame = c.frame;
    board.m_bHighlightWhenActive = c.highlight;
    SetActiveBusinessWnd(c.active ? &board : nullptr);
    board.Invalidate();
    QImage p = RenderWindow(board.m_hWnd);
    RenderWindowToPng(board.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/businesswnd-" + c.name + ".png");
    // The mask drops the top byte, so only the three colour channels are compared.
    auto at = [&](int x, int y) { return vgdi::ColorOf(p.pixel(x, y)) & 0xFFFFFF; };
    if (c.frame) {
      EXPECT_EQ(at(0, 0), c.edge);
      EXPECT_EQ(at(299, 199), c.edge);
    }
    EXPECT_EQ(at(150, 100), Pal(1));
  }
  SetActiveBusinessWnd(nullptr);
  board.m_bDrawFrame = TRUE;
  board.m_bDropMarkerShown = TRUE;
  // The marker is a bar 3 pixels high with a stem 3 pixels wide below its left end. The points
  // checked are the bar's top line, its filling, the stem, and (100,60), which lies outside both
  // and keeps the background.
  board.m_rcDropMarker[0] = CRect(10, 50, 200, 53);
  board.m_rcDropMarker[1] = CRect(10, 53, 13, 80);
  board.Invalidate();
  QImage p = RenderWindow(board.m_hWnd);
  RenderWindowToPng(board.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/businesswnd-dropmarker.png");
  auto at = [&](int x, int y) { return vgdi::ColorOf(p.pixel(x, y)) & 0xFFFFFF; };
  EXPECT_EQ(at(100, 50), Pal(166)) << "the line along the first rectangle's top";
  EXPECT_EQ(at(100, 51), Pal(90));
  EXPECT_EQ(at(11, 70), Pal(90));
  EXPECT_EQ(at(100, 60), Pal(1));
  IBusinessWnd plain;
  Make(plain, CRect(0, 300, 300, 500), 150);
  plain.m_bDropMarkerShown = TRUE;
  plain.m_rcDropMarker[0] = CRect(10, 50, 200, 53);
  plain.Invalidate();
  QImage q = RenderWindow(plain.m_hWnd);
  EXPECT_EQ(vgdi::ColorOf(q.pixel(100, 51)) & 0xFFFFFF, Pal(1)) << "only the quote board draws the marker";
}

// A two-frame strip of flat colours written below the program folder.
void WriteStrip(const TempHome& home, const std::string& rel, COLORREF first, COLORREF second) {
  // Two frames of 14 by 14 side by side, the size of the caption button.
  QImage img(28, 14, QImage::Format_ARGB32);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 28; ++x) img.setPixel(x, y, vgdi::PixelOf(x < 14 ? first : second) | 0xFF000000u);
  // QImage::save does not create missing folders.
  std::filesystem::create_directories(std::filesystem::path(home.Path(rel)).parent_path());
  img.save(QString::fromStdString(home.Path(rel)));
}

TEST_F(BusinessWndTest, CaptionButtonPicturesAndColoursFollowTheSkin) {
  TempHome home;
  WriteStrip(home, "img/black/BusinessWnd_Max.png", RGB(200, 0, 0), RGB(0, 0, 0));
  WriteStrip(home, "img/black/BusinessWnd_Restore.png", RGB(0, 200, 0), RGB(0, 0, 0));
  WriteStrip(home, "img/white/BusinessWnd_Max.png", RGB(0, 0, 200), RGB(0, 0, 0));
  WriteStrip(home, "img/white/BusinessWnd_Restore.png", RGB(200, 200, 0), RGB(0, 0, 0));
  LoadBusinessWndResources();
  IBusinessWnd w;
  Make(w);
  struct Case {
    const char* name;
    int style;
    BOOL maximized;
    COLORREF picture, background, hot, text, arrow, arrowOutline;
  } cases[] = {
      {"dark-max", 0, FALSE, RGB(200, 0, 0), 0x1A1A1A, 0x141414, 0xFFFFFF, 0xFFFFFF, 0xC8C8C8},
      {"dark-restore", 0, TRUE, RGB(0, 200, 0), 0x1A1A1A, 0x141414, 0xFFFFFF, 0xFFFFFF, 0xC8C8C8},
      {"white-max", 1, FALSE, RGB(0, 0, 200), 0xFFFFFF, 0xF5F5F5, 0x000000, 0x000000, 0x646464},
      {"white-restore", 1, TRUE, RGB(200, 200, 0), 0xFFFFFF, 0xF5F5F5, 0x000000, 0x000000, 0x646464},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The skin changes in steps: the style is written to the ini, the configuration reads it
    // again, and only UpdateCaptionButtons brings pictures and colours to the button. Rendering
    // before that call would show the case before.
    home.Write("UserData/User.ini", "[INFO]\nnStyle=" + std::to_string(c.style) + "\n");
    CConfig::GetInstance()->LoadUserIniInfo();
    w.m_bMaximized = c.maximized;
    w.UpdateCaptionButtons();
    EXPECT_TRUE(w.m_btnMax.m_image.IsLoaded());
    QImage p = RenderWindow(w.m_btnMax.m_hWnd);
    RenderWindowToPng(w.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/businesswnd-caption-" + c.name + ".png");
    // (7,7) is in the middle of the button. Every strip's second frame is black, so drawing the
    // wrong frame would not match any of the expected colours.
    EXPECT_EQ(vgdi::ColorOf(p.pixel(7, 7)) & 0xFFFFFF, c.picture);
    EXPECT_EQ(w.m_btnMax.m_clrBackground, c.background);
    EXPECT_EQ(w.m_btnMax.m_clrPressedBackground, c.hot);
    EXPECT_EQ(w.m_btnMax.m_clrText, c.text);
    EXPECT_EQ(w.m_btnMax.m_clrDisabledText, c.text);
    EXPECT_EQ(w.m_btnMax.m_clrArrowFill, c.arrow);
    EXPECT_EQ(w.m_btnMax.m_clrArrowOutline, c.arrowOutline);
    EXPECT_EQ(w.m_btnClose.m_nLeftCap, 8);
    if (c.style == 0) { EXPECT_EQ(w.m_btnClose.m_pStrip->m_hObject, GetBusinessWndResources().bitmap136.m_hObject); }
  }
  // The configuration was read from this test's temporary folder, so it is dropped with it.
  delete CConfig::GetInstance();
}

TEST_F(BusinessWndTest, SharedResourcesLoadOnce) {
  TempHome home;
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  home.Write("config/zkclt.ini", "");
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  // An earlier test may have left the resources loaded, and loading does nothing then. Freeing
  // first makes the next call really load.
  FreeBusinessWndResources();
  LoadBusinessWndResources();
  BusinessWndResources& r = GetBusinessWndResources();
  int cx = 0, cy = 0;
  ASSERT_TRUE(r.images.GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(cy, 16);
  EXPECT_EQ(r.images.GetImageCount(), 4);
  for (CBitmap* b : {&r.bitmap136, &r.bitmap137, &r.bitmap138}) EXPECT_NE(b->m_hObject, nullptr);
  ASSERT_NE(r.menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(*r.menu, 0)), 4);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(*r.menu, 0), 0), 33418u);
  // The pointer and the handle are kept to show that a second load replaces neither.
  CMenu* menu = r.menu;
  const HGDIOBJ images = r.bitmap136.m_hObject;
  LoadBusinessWndResources();
  EXPECT_EQ(r.menu, menu) << "a second call does nothing";
  EXPECT_EQ(r.bitmap136.m_hObject, images);
  FreeBusinessWndResources();
  // `r` refers to the one shared set, so it shows the cleared members after the release.
  EXPECT_EQ(r.menu, nullptr);
  EXPECT_EQ(r.images.GetSafeHandle(), nullptr);
  CLangPublic::GetInstance()->Release();
}

}  // namespace
