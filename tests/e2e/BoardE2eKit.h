// What the quote-board scenarios share: the default page's quote board, and a session logged in as
// the demo account that shows it.
#pragma once

#include <vector>

#include "E2eHarness.h"
#include "quoteboard/ReportView.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace e2e {

// The first quote board of the frame's page, or null.
inline CReportView* DefaultPageBoard(CMainFrame* frame) {
  CMainView* view = frame ? frame->GetMainView() : nullptr;
  if (!view) return nullptr;
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindQuoteBoard, found);
  return found.empty() ? nullptr : dynamic_cast<CReportView*>(found.front());
}

class BoardE2eTest : public E2eTest {
 protected:
  // Starts the terminal, logs in as 80001 and finds the default page's board; null with the
  // failure recorded.
  CReportView* LogInToBoard() {
    StartTerminal();
    if (!LogIn(u"80001", u"demo123")) return ADD_FAILURE() << "the main frame did not show", nullptr;
    CReportView* board = DefaultPageBoard(Terminal().Frame());
    if (!board) ADD_FAILURE() << "the page has no quote board";
    return board;
  }
};

}  // namespace e2e
