// The keys table (support/WindowKeysTable.h) of the windows a logged-in terminal opens beside the
// ones the libraries' own tests table: the chart's reference lines, a drawn line's properties, the
// period cycle, the watch block's name and editor, the proxy settings, the trade disclaimer, the
// trade settings, the account summary, the swap report, the one-click panel, the drawing palette,
// the live room, the message centre and the report pages. Each opens
// through the program's own creating call over the frame, whose view has the keyboard before.
#include "E2eHarness.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "drawlines/DlgDrawTool.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "orders/DlgFlashTradeShow.h"
#include "shell/view/MainView.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"
#include "tradepanels/DlgAccount.h"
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

}  // namespace e2e
