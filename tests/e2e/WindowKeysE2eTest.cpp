// The keys table (support/WindowKeysTable.h) of the windows a logged-in terminal opens beside the
// ones the libraries' own tests table: the chart's reference lines, a drawn line's properties, the
// period cycle, the watch block's name and editor, the proxy settings, the trade disclaimer, the
// trade settings, the account summary, the swap report, the one-click panel, the drawing palette,
// the live room, the message centre and the report pages. Each opens
// through the program's own creating call over the frame, whose view has the keyboard before.
// Then the windows embedded in others with a walk of their own: the order panel docked in the
// main window and floating in its own window, and where the keys land after each of its moves.
#include "E2eHarness.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "drawlines/DlgDrawTool.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "orders/DlgFlashTradeShow.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIntrest.h"
#include "tradepanels/DlgLiveRoom.h"
#include "tradepanels/DlgSetWeb.h"
#include "tradepanels/DlgTradeMZSM.h"
#include "tradepanels/DlgTradeSetting.h"
#include "trading/PellantDlg.h"
#include "web/DlgReportHtml.h"
#include "web/DlgWkeReport.h"
#include "web/NoticeDialogs.h"
#include "web/WebPageDlg1.h"

namespace e2e {

class WindowKeysE2e : public E2eTest {};

TEST_F(WindowKeysE2e, EachWindowByTheKeys) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CWnd* frame = t.Frame();
  CPellantDlg& trading = *g_pPellantDlg;
  const auto viewKeys = [&] {
    frame->SetForegroundWindow();
    if (CMainView* view = GetMainView()) view->SetFocus();
    keystable::Settle();
  };
  viewKeys();
  std::vector<keystable::Row> rows;
  const auto modalRow = [&](const char* window, std::function<INT_PTR()> run, std::vector<UINT> walk) {
    rows.push_back(keystable::Row{window, "", [&, run] {
                                    viewKeys();
                                    return keystable::Ran(run());
                                  }, std::move(walk)});
  };
  modalRow("CReferenceLineDlg", [&] { return CReferenceLineDlg(frame).DoModal(); },
           {33703, 33704, 33705, 33706, 33707, 33708, 33709, 33710, IDOK, IDCANCEL});
  modalRow("CDlgDrawlineProprety", [&] { return CDlgDrawlineProprety(frame).DoModal(); },
           {CDlgDrawlineProprety::kBeginDateId, CDlgDrawlineProprety::kBeginPriceId, CDlgDrawlineProprety::kEndDateId,
            CDlgDrawlineProprety::kEndPriceId, IDOK, IDCANCEL, CDlgDrawlineProprety::kColourButtonId});
  modalRow("CDlgZhouQiCiXu", [&] { return CDlgZhouQiCiXu(frame).DoModal(); },
           {CDlgZhouQiCiXu::kListId, CDlgZhouQiCiXu::kUpId, CDlgZhouQiCiXu::kDownId, IDOK, IDCANCEL});
  rows.back().quiet = {CDlgZhouQiCiXu::kUpId, CDlgZhouQiCiXu::kDownId};  // no period picked yet
  modalRow("CDlgEditBlockName", [&] { return CDlgEditBlockName(frame).DoModal(); },
           {CDlgEditBlockName::kNameEditId, IDOK, IDCANCEL});
  // Return never closes the watch block editor (in the search box it adds the pick).
  modalRow("CEditBlockStock", [&] { return CEditBlockStock(frame).DoModal(); },
           {CEditBlockStock::kSearchEditId, CEditBlockStock::kBlockListId, CEditBlockStock::kAvailableListId,
            CEditBlockStock::kAddId, CEditBlockStock::kAddAllId, CEditBlockStock::kRemoveId, CEditBlockStock::kRemoveAllId,
            CEditBlockStock::kUpId, CEditBlockStock::kDownId, CEditBlockStock::kTopId, CEditBlockStock::kEndId,
            CEditBlockStock::kNextPageId, CEditBlockStock::kCommitId, CEditBlockStock::kCancelId,
            CEditBlockStock::kBlockComboId, CEditBlockStock::kNewBlockId, CEditBlockStock::kCategoryComboId});
  rows.back().confirm = CEditBlockStock::kCommitId, rows.back().cancel = CEditBlockStock::kCancelId;
  rows.back().opensOn = CEditBlockStock::kBlockComboId;
  rows.back().enter = rows.back().buttonEnter = keystable::Does::kNothing;
  rows.back().quiet = {CEditBlockStock::kAddId, CEditBlockStock::kRemoveId, CEditBlockStock::kUpId,
                       CEditBlockStock::kDownId, CEditBlockStock::kTopId, CEditBlockStock::kEndId,
                       CEditBlockStock::kNextPageId};  // nothing picked, one page
  // Neither Return nor Escape closes the proxy settings; with no proxy chosen its boxes are off.
  modalRow("CDlgSetWeb", [&] { return CDlgSetWeb(frame).DoModal(); },
           {CDlgSetWeb::kTypeList, CDlgSetWeb::kOk, CDlgSetWeb::kCancel, CDlgSetWeb::kSave});
  rows.back().confirm = CDlgSetWeb::kOk, rows.back().cancel = CDlgSetWeb::kCancel;
  rows.back().enter = rows.back().buttonEnter = rows.back().escape = keystable::Does::kNothing;
  rows.back().quiet = {CDlgSetWeb::kSave};  // it stores the settings and stays
  modalRow("CDlgTradeMZSM", [&] { return CDlgTradeMZSM(frame).DoModal(); },
           {CDisclaimerDialog::kButtonId, CDisclaimerDialog::kButtonId, CDlgTradeMZSM::kSkinCheckId});
  rows.back().confirm = rows.back().cancel = 0;

  // The trading side's windows: made once by the controller, shown by its commands.
  const auto shownAgain = [&](CWnd* w) {
    viewKeys();
    if (!w || !w->m_hWnd) return w;
    w->ShowWindow(SW_SHOW);
    w->SetForegroundWindow();
    keystable::Settle();
    return w;
  };
  const auto hide = [](CWnd& w) { w.ShowWindow(SW_HIDE); };
  const std::size_t trade = rows.size();
  // Return neither confirms the trade settings nor sends from the one-click panel.
  rows.push_back(keystable::Row{"CDlgTradeSetting", "", [&] {
                                  viewKeys();
                                  frame->SendMessage(WM_COMMAND, 33717);
                                  keystable::Settle();
                                  return dynamic_cast<CWnd*>(trading.m_pDlgTradeSetting.get());
                                }, {CDlgTradeSetting::kOkButton, CDlgTradeSetting::kCancelButton,
                                    CDlgTradeSetting::kRestoreButton, CDlgTradeSetting1::kTradeRadios[0],
                                    CDlgTradeSetting1::kTradeRadios[1], CDlgTradeSetting1::kTradeRadios[2],
                                    CDlgTradeSetting1::kCloseRadios[0], CDlgTradeSetting1::kCloseRadios[1],
                                    CDlgTradeSetting::kTabBar}});
  rows.back().confirm = CDlgTradeSetting::kOkButton, rows.back().cancel = CDlgTradeSetting::kCancelButton;
  rows.back().enter = rows.back().buttonEnter = keystable::Does::kNothing;
  rows.push_back(keystable::Row{"CDlgAccount", "",
                                [&] { return shownAgain(dynamic_cast<CWnd*>(trading.m_pDlgAccount.get())); }, {}});
  rows.back().finding = "the account summary: a grid of figures and its close box, no control Tab reaches";
  rows.back().confirm = rows.back().cancel = 0;
  rows.push_back(keystable::Row{"CDlgIntrest", "",
                                [&] { return shownAgain(dynamic_cast<CWnd*>(trading.m_pDlgIntrest.get())); },
                                // The pager below the grid is a dialog of its own: its page box and its
                                // button are in the window's walk.
                                {CDlgIntrest::kQueryButton, CDlgIntrest::kBeginPicker, CDlgIntrest::kEndPicker,
                                 CDlgQueryPage::kGoButton, CDlgQueryPage::kPageBox, CDlgIntrest::kGridId}});
  rows.back().confirm = rows.back().cancel = 0;
  rows.back().empty = {CDlgIntrest::kGridId};  // no query asked yet
  rows.push_back(keystable::Row{"CDlgFlashTradeShow", "",
                                [&] { return shownAgain(dynamic_cast<CWnd*>(trading.m_pDlgFlashTrade.get())); },
                                {CDlgFlashTradeShow::kButtonId}});
  rows.back().confirm = rows.back().cancel = 0;
  rows.back().buttonEnter = keystable::Does::kNothing;
  for (std::size_t i = trade; i < rows.size(); ++i) {
    rows[i].dismiss = hide;
    rows[i].opensOn = keystable::Row::kAnywhere;
  }
  // The web windows: the page is the web view's, the window itself has no control Tab reaches.
  rows.push_back(keystable::Row{"CDlgLiveRoom", "",
                                [&] { return shownAgain(dynamic_cast<CWnd*>(trading.m_pDlgLiveRoom.get())); }, {}});
  rows.back().finding =
      "the live room: its page and its caption's two buttons; shown without the keyboard, only its close box puts it "
      "away";
  rows.back().escape = rows.back().close = keystable::Does::kNothing;
  rows.push_back(keystable::Row{"CDlgReportHtml", "",
                                [&] { return shownAgain(dynamic_cast<CWnd*>(trading.m_pDlgReport[2].get())); }, {}});
  rows.back().finding = "a report page: the page is the web view's";
  rows.push_back(keystable::Row{"CWebPageDlg1", "", [&] {
                                  viewKeys();
                                  trading.m_pNoticeDialogs->ShowMessageCentre();
                                  keystable::Settle();
                                  return static_cast<CWnd*>(GetMessageCentre());
                                }, {}});
  rows.back().finding = "the message centre: the page is the web view's";
  for (std::size_t i = rows.size() - 3; i < rows.size(); ++i) {
    rows[i].dismiss = hide;
    rows[i].confirm = rows[i].cancel = 0;
  }
  modalRow("CDlgWkeReport", [&] { return CDlgWkeReport(frame).DoModal(); }, {});
  rows.back().finding = "the engine's report page: the page is the web view's";
  rows.back().confirm = rows.back().cancel = 0;
  std::unique_ptr<CDlgDrawTool> palette;
  rows.push_back(keystable::Row{"CDlgDrawTool", "", [&] {
                                  viewKeys();
                                  palette = std::make_unique<CDlgDrawTool>();
                                  palette->Create(frame);
                                  palette->ShowWindow(SW_SHOW);
                                  keystable::Settle();
                                  return palette.get();
                                }, {CDlgDrawTool::kColourId}});
  rows.back().confirm = rows.back().cancel = 0;
  rows.back().keysBack = false;
  for (const keystable::Row& row : rows) keystable::CheckRow(row);
  wordstable::CheckRows(rows);
}

// The order panel docked and floating: Tab walks its list, its summary (docked, where there is
// room for it), the summary bar, the account column's two buttons, the page tabs and the page's
// buttons, round and back; its buttons take Space and Return as their click; Escape leaves it and
// the keys alone; F12 and 交易 > 賬戶信息 float or dock it with the keys on the control that had
// them, and the floating window's close leaves them on the main window's page.
TEST_F(WindowKeysE2e, TheOrderPanelDockedAndFloatingByTheKeys) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CWnd* frame = t.Frame();
  CPaneManager* host = CPaneManager::Instance();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(GetPaneDragController(), nullptr);
  CDragWnd& floating = GetPaneDragController()->m_floatWnd;
  CDlgIndent* panel = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
    return panel && panel->m_hWnd && host->GetContent() == panel->m_hWnd && panel->IsWindowVisible();
  })) << "the panel was not docked after the login";
  const HWND list = panel->m_gridPositions.m_hWnd;
  const int expanded = panel->m_bExpanded, accountHidden = panel->m_nAccountHide;
  const auto until = [&](const std::function<bool()>& done) { return t.RunUntil(done, 10s); };
  // The panel where the row is about (moved there by 交易 > 賬戶信息, which floats a docked panel,
  // docks a floating one and shows a closed one again), on its positions page with the summary and
  // the account column as the login left them, the keys on its list.
  const auto placed = [&](int state) {
    return [&, state]() -> CWnd* {
      for (int i = 0; i < 3 && host->GetState() != state; ++i) {
        const int was = host->GetState();
        frame->SendMessage(WM_COMMAND, 33722);
        until([&] { return host->GetState() != was; });
      }
      until([&] { return panel->IsWindowVisible() && (state != CPaneManager::kStateFloating || floating.IsWindowVisible()); });
      if (panel->CurrentPage() != 0) panel->SelectPage(0);
      if (panel->m_bExpanded != expanded) panel->OnToggleExpand(0, 0);
      if (panel->m_nAccountHide != accountHidden) panel->OnAccountHideButton(0, 0);
      ::SetFocus(list);
      until([&] { return ::GetFocus() == list; });
      return panel;
    };
  };
  using Stop = keystable::EmbeddedRow::Stop;
  using Move = keystable::EmbeddedRow::Move;
  const Stop positions{CDlgIndent::kPositionsGrid, ""}, summary{CDlgIndent::kPositionSummary, ""},
      bar{CDlgIndent::kExpandButton, ""}, hide{CDlgIndent::kAccountHideButton, ""},
      deposit{CDlgIndent::kDepositButton, ""}, tabs{6004, ""}, batch{CDlgIndent::kBatchButton, "批量平倉"},
      closeMode{CDlgIndent::kCloseModeButton, "平倉確認"};
  const auto f12 = [](CWnd&) { input::Key(::GetFocus(), Qt::Key_F12); };
  const auto menu = [&](CWnd&) { frame->PostMessage(WM_COMMAND, 33722); };
  const auto theList = [&] { return list; };
  const auto lies = [&](int state) {
    return [&, state] {
      return host->GetState() == state && panel->IsWindowVisible() == (state != CPaneManager::kStateClosed) &&
             floating.IsWindowVisible() == (state == CPaneManager::kStateFloating);
    };
  };
  const auto floats = lies(CPaneManager::kStateFloating), docked = lies(CPaneManager::kStateDocked),
             closed = lies(CPaneManager::kStateClosed);
  const auto theBatchButton = [&] { return ::GetDlgItem(panel->m_hWnd, CDlgIndent::kBatchButton); };
  // The deposit button signs on to the broker's site, then opens its page in the browser once
  // the site answers: each press waits for that page.
  int pagesOpened = 0;
  SetOpenService([&](const CString&) { return ++pagesOpened > 0; });
  const auto settle = [&](CWnd& w) {
    if (keystable::FocusId(w) != int(CDlgIndent::kDepositButton)) return;
    const int before = pagesOpened;
    until([&] { return pagesOpened > before; });
  };
  std::vector<keystable::EmbeddedRow> rows;
  rows.push_back(keystable::EmbeddedRow{"CDlgIndent", "docked", placed(CPaneManager::kStateDocked),
                                        {positions, summary, bar, hide, deposit, tabs, batch, closeMode}});
  rows.back().empty = {CDlgIndent::kPositionsGrid, CDlgIndent::kPositionSummary};  // no position held yet
  rows.back().moves = {
      Move{"F12 on the list", 0, f12, floats, "the positions list, in the floating window", theList},
      Move{"交易 > 賬戶信息", 0, menu, floats, "the positions list, in the floating window", theList},
      Move{"F12 on 批量平倉", CDlgIndent::kBatchButton, f12, floats, "批量平倉, in the floating window", theBatchButton},
  };
  rows.push_back(keystable::EmbeddedRow{"CDlgIndent", "floating", placed(CPaneManager::kStateFloating),
                                        {positions, bar, hide, deposit, tabs, batch, closeMode}});
  rows.back().empty = {CDlgIndent::kPositionsGrid};
  rows.back().moves = {
      Move{"F12 on the list", 0, f12, docked, "the positions list, docked in the main window", theList},
      Move{"交易 > 賬戶信息", 0, menu, docked, "the positions list, docked in the main window", theList},
      Move{"F12 on 批量平倉", CDlgIndent::kBatchButton, f12, docked, "批量平倉, docked in the main window", theBatchButton},
      Move{"the floating window's close", 0,
           [&](CWnd&) {
             CRect button;
             floating.m_btnClose.GetClientRect(&button);
             input::Click(floating.m_btnClose.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
           },
           closed, "the main window's page (its chart)", [] {
             IBusinessWnd* page = GetActiveBusinessWnd();
             return page ? page->m_hWnd : nullptr;
           }},
  };
  for (keystable::EmbeddedRow& row : rows) {
    row.waitUntil = until;
    row.settle = settle;
    keystable::CheckEmbeddedRow(row);
  }
  SetOpenService(nullptr);
}

}  // namespace e2e
