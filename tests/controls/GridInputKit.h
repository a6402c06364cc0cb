// GridInputKit: the fixture of the grid's input tests: a grid with a header row, a fixed column,
// a hidden row and a hidden column and 30 data rows, an owner that records (and may answer) the
// grid's notices and messages, and keys and modifiers as the user presses them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "GridWindowKit.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

struct GridNotice {
  int code;
  int row;
  int col;
};

// The grid's owner: records WM_NOTIFY codes with their cells, the private messages 2017-2023,
// WM_COMMAND and WM_NEXTDLGCTL, and answers a code as told.
class InputOwner : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_NOTIFY) {
      auto* n = reinterpret_cast<GridNotify*>(lParam);
      const int code = int(n->hdr.code);
      notices.push_back({code, n->row, n->column});
      auto it = answers.find(code);
      *result = it != answers.end() ? it->second : 0;
      if (onNotice) onNotice(code);
      return TRUE;
    }
    if ((msg >= WM_GRID_HEADERDBLCLICK && msg <= WM_GRID_ROWREQUEST) || msg == WM_COMMAND || msg == WM_NEXTDLGCTL) {
      messages.push_back({msg, wParam, lParam});
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const auto& n : notices) out.push_back(n.code);
    return out;
  }
  std::vector<LoggedMessage> Of(UINT msg) const {
    std::vector<LoggedMessage> out;
    for (const auto& m : messages)
      if (m.message == msg) out.push_back(m);
    return out;
  }
  void Clear() {
    notices.clear();
    messages.clear();
  }

  std::vector<GridNotice> notices;
  std::vector<LoggedMessage> messages;
  std::map<int, LRESULT> answers;
  std::function<void(int)> onNotice;
};

// A grid that keeps the scroll messages it receives.
class InputGrid : public CGridCtrl {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) scrolls.push_back({msg, LOWORD(wParam), 0});
    return CGridCtrl::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<UINT> Scrolls(UINT msg) const {
    std::vector<UINT> out;
    for (const auto& s : scrolls)
      if (s.message == msg) out.push_back(UINT(s.wParam));
    return out;
  }
  std::vector<LoggedMessage> scrolls;
};

class GridInputTest : public GridTestBase {
 protected:
  static constexpr int kHiddenRow = 5;
  static constexpr int kHiddenCol = 3;
  static constexpr int kColumns = 6;
  static constexpr int kRows = 31;  // the header and 30 data rows
  static constexpr int kWidth = 60;
  static constexpr int kHeight = 20;

  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1700000000000, 1000);
    CKeyboardState::Instance().Reset();
    CCursorService::Instance().Reset();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 600, nullptr, 0));
    Build(grid);
  }
  void TearDown() override {
    CKeyboardState::Instance().Reset();
    SetInPlaceEditorFactory(nullptr);
    if (grid.m_hWnd) grid.DestroyWindow();
    owner.DestroyWindow();
    PumpMessages();
    CMessageQueue::Instance().Shutdown();
    ResetSystemInfoForTest();
  }
  // The fixture grid in a 400 x 300 window: texts "r<row>c<col>" in the data cells.
  void Build(InputGrid& g, CRect rect = CRect(0, 0, 400, 300)) {
    if (cellFactory) g.cellClass = cellFactory;
    for (CGridDefaultCell* def : {&g.defaultCell, &g.fixedColumnDefault, &g.fixedRowDefault, &g.fixedCornerDefault})
      def->SetMargin(2);
    g.SetColumnCount(kColumns);
    g.SetRowCount(kRows);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(1);
    ASSERT_TRUE(g.Create(rect, &owner, 9));
    for (int c = 0; c < kColumns; ++c) g.SetColumnWidth(c, c == kHiddenCol ? 0 : kWidth);
    for (int r = 0; r < kRows; ++r) g.SetRowHeight(r, r == kHiddenRow ? 0 : kHeight);
    for (int r = 1; r < kRows; ++r)
      for (int c = 1; c < kColumns; ++c) {
        CString text;
        text.Format(u"r%dc%d", r, c);
        g.SetItemText(r, c, text);
      }
    g.ResetScrollBars();
    g.PlaceScrollBar();
    PumpMessages();
    owner.Clear();
    g.scrolls.clear();
  }
  // Presses a key with the modifiers held.
  void Key(UINT key, const std::vector<int>& held = {}) {
    for (int vk : held) CKeyboardState::Instance().SetDown(vk, true);
    grid.SendMessage(WM_KEYDOWN, key, 0);
    for (int vk : held) CKeyboardState::Instance().SetDown(vk, false);
  }
  // The client point in the middle of a cell.
  CPoint Centre(int row, int col) {
    CRect rc;
    grid.GetCellRect(row, col, &rc);
    return rc.CenterPoint();
  }
  // A mouse message at a client point; the cursor is there too, as for real input.
  void Mouse(UINT msg, CPoint p, UINT flags = 0) {
    CPoint screen = p;
    grid.ClientToScreen(&screen);
    CCursorService::Instance().SetPosition(screen);
    grid.SendMessage(msg, flags, MAKELPARAM(p.x, p.y));
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  InputOwner owner;
  InputGrid grid;
  // The cells' class, when a test wants its own (set before Build).
  GridCellFactory cellFactory;
};
