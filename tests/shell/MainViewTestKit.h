// MainViewTestKit: the real frame and main view on a temporary folder, shown with a view of
// 1280 x 800, a dictionary of two tradable products, and helpers that find the page's windows.
// The main view's tests and the saved-page tests build on it.
#pragma once

#include <array>
#include <vector>

#include "FrameTestKit.h"
#include "chartview/KLineView.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeTradeDataReader.h"
#include "intraday/FenbiView.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "platform/win/PrivateProfile.h"
#include "quoteboard/ReportView.h"
#include "shell/panes/ToolsView.h"
#include "support/MarketFixtures.h"
#include "support/WndTestKit.h"

namespace mvkit {

using Rect = std::array<LONG, 4>;
inline Rect R(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

// The window's rectangle in the view's client coordinates.
inline Rect Place(CWnd* view, CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  return R(rc);
}

inline DictRecord Entry(DWORD id, const std::u16string& code, BYTE b0, BYTE b1, BYTE kind) {
  DictRecord r = fixtures::Dict(id, code, u"", u"", u"");
  r.typeKey[0] = b0;
  r.typeKey[1] = b1;
  r.typeKey[2] = kind;
  return r;
}

inline int LivePlaceholders() {
  return CReportView::LiveCount() + CKLineView::LiveCount() + CFenbiView::LiveCount() + CToolsView::LiveCount();
}

}  // namespace mvkit

using namespace mvkit;

class MainViewTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The products: 20 is the first tradable one, 30 the second.
    records = {Entry(20, u"XAUUSD", 1, 3, 8), Entry(30, u"XAGUSD", 2, 4, 9)};
    tradable.Know(20, true);
    tradable.Know(30, true);
  }
  void TearDown() override {
    CData::GetInstance()->GetDict()->Save();
    CUserUsageHabit::GetInstance()->m_nChartMode = 0;
    FrameTest::TearDown();
  }

  // The frame shown with a view of 1280 x 800 (sized inside the frame: the test screen is smaller).
  TestView* ShownView() {
    TestFrame* frame = Start();
    if (!frame) return nullptr;
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    // Each start makes a new market-data hub: it gets the products again.
    const DictMessage message{DWORD(records.size()), records.data()};
    CData::GetInstance()->GetDict()->ProcessDict(&message);
    frame->ShowWindow(SW_SHOW);
    PumpMessages();
    TestView* view = View(frame);
    view->MoveWindow(0, 0, 1280, 800);
    PumpMessages();
    return view;
  }
  void Setting(const char* section, const char* key, const char* value) {
    home.MakeDir("UserData/80001");
    WritePrivateProfileStringW(CString::FromUtf8(section), CString::FromUtf8(key), CString::FromUtf8(value),
                               CString::FromUtf8(home.Path("UserData/80001/setting.ini")));
  }
  std::vector<CKLineView*> Charts(CMainView* view) {
    std::vector<IBusinessWnd*> found;
    view->CollectBusinessWnds(view->m_pRoot, kBusinessKindKLine, found);
    std::vector<CKLineView*> out;
    for (IBusinessWnd* w : found) out.push_back(dynamic_cast<CKLineView*>(w));
    return out;
  }
  template <class T>
  T* First(CMainView* view, int kind) {
    std::vector<IBusinessWnd*> found;
    view->CollectBusinessWnds(view->m_pRoot, kind, found);
    return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
  }

  std::vector<DictRecord> records;
  FakeTradeDataReader tradable;
};

