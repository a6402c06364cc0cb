// The keys table (support/WindowKeysTable.h) of the program's own message box, as a question
// (two buttons), a yes/no question with the program's labels and a refusal (one button), and of
// the date picker; each owned by a window whose box has the keyboard before.
#include "PngButtonKit.h"
#include "controls/DlgMessage.h"
#include "controls/SelectDayDlg.h"
#include "controls/ShowMessageBox.h"
#include "platform/lexora/TextRes.h"
#include "support/WindowKeysTable.h"

namespace {

using keystable::Does;
using keystable::Row;

class ControlsKeysTableTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    for (const char* lib : {"langGB", "langBig5", "langEn"})
      home.Write(std::string("lang/") + lib + "/lexora.txt", "23711\tX23711\n23714\tX23714\n43126\tX43126\n");
    CTextRes::DestroyInstance();
    ASSERT_TRUE(keystable::KeysInABoxOf(parent, box));
  }
  void TearDown() override {
    CTextRes::DestroyInstance();
    ControlWindowTest::TearDown();
  }
  std::function<CWnd*()> Box(UINT style) {
    return [this, style] {
      return keystable::Ran(ShowMessageBox(u"要删除这个页面吗？", style, parent.m_hWnd));
    };
  }
  CWnd box;
};

TEST_F(ControlsKeysTableTest, EachWindowByTheKeys) {
  constexpr UINT kFirst = CDlgMessage::kFirstButtonId, kSecond = CDlgMessage::kSecondButtonId;
  std::vector<Row> rows;
  // Return is the first button (or the focused one), Escape the second; closed, the box answers
  // that it was closed.
  for (const auto& [opening, style] : {std::pair{"question", UINT(MB_OKCANCEL)}, std::pair{"yes or no", UINT(MB_YESNO)}}) {
    Row r{"CDlgMessage", opening, Box(style), {kFirst, kSecond}};
    r.confirm = kFirst, r.cancel = kSecond, r.realBoxes = true;
    r.close = Does::kGoes;
    rows.push_back(r);
  }
  Row refusal{"CDlgMessage", "refusal", Box(0), {kFirst}};
  refusal.confirm = kFirst, refusal.cancel = 0, refusal.realBoxes = true;
  refusal.close = Does::kGoes;
  rows.push_back(refusal);
  rows.push_back(Row{"CSelectDayDlg", "", [this] {
                       CSelectDayDlg d(&parent);
                       return keystable::Ran(d.DoModal());
                     }, {IDC_SELECT_DAY_CALENDAR, IDOK, IDCANCEL}});
  for (const Row& row : rows) keystable::CheckRow(row);
}

}  // namespace
