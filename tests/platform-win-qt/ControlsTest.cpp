/*
 * Drives one dialog holding twelve controls with scripted input and program calls, and checks what
 * its parent is told, what gets painted and what state remains. The template is registered at
 * start-up, each test creates a new dialog from it, and OnInitDialog fills the controls. From then
 * on the dialog's message handlers and the subclassed up-down control append to one shared log, so
 * the order of entries shows who was told first. The main test compares that log with the expected
 * notes after each action; the others read rendered pixels, palettes, redrawn rows and the
 * calendar's date.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/MonthCal.h"
#include "platform/win/qt/ScrollBar.h"
#include "platform/win/qt/SpinButtonCtrl.h"
#include "platform/win/qt/TabCtrl.h"
#include "platform/win/qt/TreeCtrl.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace {

constexpr UINT IDD_CONTROLS = 9002;
enum : int {
  IDC_EDIT = 100,
  IDC_COMBO,
  IDC_LIST,
  IDC_TREE,
  IDC_TAB,
  IDC_BUDDY,
  IDC_SPIN,
  IDC_CHECK,
  IDC_RADIO1,
  IDC_RADIO2,
  IDC_SCROLL,
  IDC_CALENDAR,
};

DialogTemplate ControlsTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION;
  t.rect = {0, 0, 320, 240};
  // The order of the items matters. UDS_AUTOBUDDY takes the control just before the up-down as its
  // buddy, so IDC_BUDDY must directly precede IDC_SPIN, and WS_GROUP on the first radio button
  // starts the group in which picking one clears the other. LVS_OWNERDRAWFIXED is what makes the
  // list ask its parent to draw the rows.
  t.Add(u"Edit", u"", IDC_EDIT, 5, 5, 80, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"ComboBox", u"", IDC_COMBO, 90, 5, 60, 80, WS_TABSTOP | CBS_DROPDOWNLIST)
      .Add(u"SysListView32", u"", IDC_LIST, 5, 25, 100, 80, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER)
      .Add(u"SysTreeView32", u"", IDC_TREE, 110, 25, 80, 80, TVS_HASBUTTONS | TVS_LINESATROOT)
      .Add(u"SysTabControl32", u"", IDC_TAB, 5, 110, 120, 14, 0)
      .Add(u"Edit", u"", IDC_BUDDY, 5, 130, 50, 14, WS_BORDER)
      .Add(u"msctls_updown32", u"", IDC_SPIN, 55, 130, 10, 14,
           UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS)
      .Add(u"Button", u"选中", IDC_CHECK, 5, 150, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
      .Add(u"Button", u"买", IDC_RADIO1, 5, 165, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP)
      .Add(u"Button", u"卖", IDC_RADIO2, 40, 165, 30, 10, BS_AUTORADIOBUTTON)
      .Add(u"ScrollBar", u"", IDC_SCROLL, 200, 25, 10, 100, SBS_VERT)
      .Add(u"SysMonthCal32", u"", IDC_CALENDAR, 215, 25, 100, 100, 0);
  return t;
}
// The comma expression runs the registration while statics are initialised, before a test can
// create the dialog; the true only gives the constant a value.
const bool registered = (RegisterDialogTemplate(IDD_CONTROLS, &ControlsTemplate), true);

// What the parent (or, reflected, the control itself) was told.
struct Note {
  UINT kind;  // WM_COMMAND, WM_NOTIFY, WM_VSCROLL, or WM_REFLECT_BASE + WM_NOTIFY
  int id;
  UINT code;
  int extra;  // the item, the delta or the position; kAny where it does not matter
};
// Lies far outside the rows, deltas and positions used here, so it can't be mistaken for a real
// one.
constexpr int kAny = INT_MIN;
// kAny on either side matches whatever the other holds, so equality isn't transitive: extras 1 and
// 2 each equal kAny but not each other. Good for comparing a log with expectations, not for
// sorting or removing duplicates.
bool operator==(const Note& a, const Note& b) {
  return a.kind == b.kind && a.id == b.id && a.code == b.code && (a.extra == b.extra || a.extra == kAny || b.extra == kAny);
}
// Google Test calls this to show a Note when a comparison fails. The code is printed as a signed
// int because notification codes are negative numbers held in a UINT: NM_CLICK reads as -2, not
// 4294967294.
void PrintTo(const Note& n, std::ostream* os) {
  *os << "{0x" << std::hex << n.kind << std::dec << ", " << n.id << ", " << int(n.code) << ", " << n.extra << "}";
}

// The up-down control as a program subclasses it: it sees its notification first and lets
// the parent see it too.
class ReflectingSpin : public CSpinButtonCtrl {
 public:
  // Not owned; it must point to a log before the first UDN_DELTAPOS is reflected here, as there is
  // no null check.
  std::vector<Note>* log = nullptr;
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    if (msg == WM_REFLECT_BASE + WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(l);
      if (nm->hdr.code == UDN_DELTAPOS) log->push_back({msg, int(nm->hdr.idFrom), nm->hdr.code, nm->iDelta});
      // FALSE reports the notification as not handled, so the parent's own note follows this one
      // in the log.
      return FALSE;
    }
    return CSpinButtonCtrl::OnWndMsg(msg, w, l, r);
  }
};

class ControlsDialog : public CDialog {
 public:
  ControlsDialog() : CDialog(IDD_CONTROLS) {}
  std::vector<Note> log;
  // Item ids in the order they were drawn, repeats included, until a test clears them.
  std::vector<UINT> drawnRows;
  // While true, the parent answers UDN_DELTAPOS with 1, which forbids the step.
  bool veto = false;
  // Starts at 0, which differs from CB_ERR, so the test's check can pass only if OnInitDialog
  // really read the empty combo box.
  int emptyComboSel = 0;
  ReflectingSpin spin;
  // A member because OnCtlColor hands out its handle and the control paints with it after that
  // call has returned.
  CBrush editBrush{RGB(255, 255, 200)};

  // Ties the spin member to the template's up-down window, so that reflected notifications arrive
  // at ReflectingSpin.
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_SPIN, spin); }

  BOOL OnInitDialog() override {
    // Set before the base call, because that call runs the data exchange which attaches spin, and
    // from then on it may log.
    spin.log = &log;
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
    // Read before any string is added, to catch what an empty combo box reports.
    emptyComboSel = combo->GetCurSel();
    for (const char16_t* s : {u"甲", u"乙", u"丙"}) combo->AddString(s);
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_LIST));
    list->InsertColumn(0, u"名称", LVCFMT_LEFT, 140);
    for (int i = 0; i < 5; ++i) {
      CString text;
      text.Format(u"行%d", i);
      list->InsertItem(i, text);
      list->SetItemData(i, 100 + i);
    }
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE));
    HTREEITEM root = tree->InsertItem(u"根");
    tree->InsertItem(u"子一", root);
    tree->InsertItem(u"子二", root);
    // The children must be visible: the script clicks at an item's rectangle, and a child of a
    // collapsed item has none.
    tree->Expand(root, TVE_EXPAND);
    auto* tab = static_cast<CTabCtrl*>(GetDlgItem(IDC_TAB));
    tab->InsertItem(0, u"一");
    tab->InsertItem(1, u"二");
    // With 0 as the lower end and 100 as the upper, the up arrow adds. From 10 the script's steps
    // lead to 11 and then 12.
    spin.SetRange32(0, 100);
    spin.SetPos32(10);
    // Checked at the start so that the later click on the second radio button has something to
    // clear.
    CheckDlgButton(IDC_RADIO1, BST_CHECKED);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 100, si.nPage = 10;
    ::SetScrollInfo(::GetDlgItem(m_hWnd, IDC_SCROLL), SB_CTL, &si, TRUE);
    // Drops whatever filling the controls logged, so that the log starts with the test's own
    // actions.
    log.clear();
    return TRUE;
  }

  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    // For a control's command lParam is its window handle; it is zero for menus and accelerators,
    // which are left out.
    if (msg == WM_COMMAND && l && !IsFocusNote(LOWORD(w), HIWORD(w))) log.push_back({WM_COMMAND, LOWORD(w), HIWORD(w), kAny});
    // The position is the high word of wParam, taken as signed 16 bits.
    if (msg == WM_VSCROLL) log.push_back({WM_VSCROLL, GetDlgCtrlIDOf(HWND(l)), LOWORD(w), short(HIWORD(w))});
    // Row 2 is painted red and the others blue, so a test can find row 2 by its colour. This
    // message ends here as handled; the ones logged above still go on to the base class.
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      drawnRows.push_back(dis->itemID);
      CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, dis->itemID == 2 ? RGB(200, 0, 0) : RGB(0, 0, 200));
      *r = TRUE;
      return TRUE;
    }
    return CDialog::OnWndMsg(msg, w, l, r);
  }

  BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
    BOOL handled = CDialog::OnNotify(w, l, r);  // the control's reflection first
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    int extra = kAny;
    // NMITEMACTIVATE may be read only for the list: the tree sends NM_CLICK too, and its lParam
    // need not point to so large a structure.
    if (hdr->code == NM_CLICK && hdr->idFrom == IDC_LIST) extra = reinterpret_cast<NMITEMACTIVATE*>(l)->iItem;
    if (hdr->code == UDN_DELTAPOS) {
      extra = reinterpret_cast<NMUPDOWN*>(l)->iDelta;
      *r = veto ? 1 : 0;
    }
    if (hdr->code == TVN_SELCHANGED) extra = int(reinterpret_cast<NMTREEVIEW*>(l)->action);
    log.push_back({WM_NOTIFY, int(hdr->idFrom), hdr->code, extra});
    // The step's answer in *r counts only if the message is reported as handled, so UDN_DELTAPOS
    // returns TRUE even when the base class left it alone.
    return hdr->code == UDN_DELTAPOS || handled;
  }

  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
    // The id check leaves the buddy, also an edit, with the base class's colours.
    if (kind == CTLCOLOR_EDIT && wnd->GetDlgCtrlID() == IDC_EDIT) {
      dc->SetTextColor(RGB(255, 0, 0));
      return editBrush;
    }
    return CDialog::OnCtlColor(dc, wnd, kind);
  }

  static int GetDlgCtrlIDOf(HWND h) { return ::GetDlgCtrlID(h); }
  // Focus moves with clicks only where a window manager activates the dialog: not scripted.
  static bool IsFocusNote(int id, UINT code) {
    // Notification codes mean different things per control class: a combo box uses 3 and 4 for
    // gaining and losing the focus, an edit 0x100 and 0x200. Hence the split by id.
    if (id == IDC_COMBO) return code == CBN_SETFOCUS || code == CBN_KILLFOCUS;
    return code == EN_SETFOCUS || code == EN_KILLFOCUS;
  }
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  QWidget* Widget(int id) const { return WidgetOfWindow(Item(id)); }
};

// Asks the style where a part of the bar lies, in the bar's own coordinates. The option is filled
// by hand because QScrollBar keeps its own initialiser protected. The slider's place depends on
// the current value, so ask just before using the answer.
QRect ScrollPart(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum(), opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition(), opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep(), opt.pageStep = bar->pageStep();
  opt.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

class ControlsTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
    dlg.MoveWindow(50, 50, 480, 390);
    dlg.ShowWindow(SW_SHOW);
  }
  ControlsDialog dlg;
};

// The rows run in order on one dialog and build on each other: the arrow moves the up-down from 10
// to 11, the vetoed arrow leaves it at 11, and the key makes it 12. Adding or moving a row can
// change the numbers later rows and the final checks expect.
TEST_F(ControlsTest, UserActionsAndProgramCallsNotifyAsTheProgramExpects) {
  auto listRow = [this](int row) {
    auto* tree = static_cast<QTreeWidget*>(dlg.Widget(IDC_LIST));
    // Item rectangles are relative to the viewport, so the click goes to the viewport and not to
    // the tree widget around it.
    input::ClickWidget(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
  };
  // A point near the top of the control, in the up arrow's half.
  auto spinUp = [this] { input::Click(dlg.Item(IDC_SPIN), 3, 2); };
  auto* bar = static_cast<QScrollBar*>(dlg.Widget(IDC_SCROLL));
  struct Row {
    const char* name;
    std::function<void()> act;
    std::vector<Note> expected;
  };
  // An empty expectation is a check too: CB_SETCURSEL and CheckDlgButton change the control
  // without telling the parent, while SetWindowText on an edit does send EN_CHANGE.
  const std::vector<Row> script = {
      {"typing in the edit", [&] { input::Key(dlg.Item(IDC_EDIT), Qt::Key_X); },
       {{WM_COMMAND, IDC_EDIT, EN_CHANGE, kAny}}},
      {"SetWindowText on the edit", [&] { SetWindowText(dlg.Item(IDC_EDIT), u"abc"); },
       {{WM_COMMAND, IDC_EDIT, EN_CHANGE, kAny}}},
      {"a user's pick in the combo box", [&] { input::Key(dlg.Item(IDC_COMBO), Qt::Key_Down); },
       {{WM_COMMAND, IDC_COMBO, CBN_SELCHANGE, kAny}}},
      {"SetCurSel on the combo box", [&] { SendMessage(dlg.Item(IDC_COMBO), CB_SETCURSEL, 2, 0); }, {}},
      {"a click on list row 2", [&] { listRow(2); }, {{WM_NOTIFY, IDC_LIST, NM_CLICK, 2}}},
      {"a click on the second tab", [&] {
         auto* tabs = static_cast<QTabBar*>(dlg.Widget(IDC_TAB));
         input::ClickWidget(tabs, tabs->tabRect(1).center());
       },
       {{WM_NOTIFY, IDC_TAB, TCN_SELCHANGING, kAny}, {WM_NOTIFY, IDC_TAB, TCN_SELCHANGE, kAny}}},
      {"a click on a tree item", [&] {
         auto* tree = static_cast<QTreeWidget*>(dlg.Widget(IDC_TREE));
         QTreeWidgetItem* child = tree->topLevelItem(0)->child(1);
         input::ClickWidget(tree->viewport(), tree->visualItemRect(child).center());
       },
       {{WM_NOTIFY, IDC_TREE, TVN_SELCHANGED, int(TVC_BYMOUSE)}, {WM_NOTIFY, IDC_TREE, NM_CLICK, kAny}}},
      {"a double click on the selected tree item", [&] {
         auto* tree = static_cast<QTreeWidget*>(dlg.Widget(IDC_TREE));
         QTreeWidgetItem* child = tree->topLevelItem(0)->child(1);
         QPoint at = tree->viewport()->mapTo(tree->window(), tree->visualItemRect(child).center());
         // Sent to the native window, hence the mapping to window coordinates above. The item is
         // already selected by the row before, so no TVN_SELCHANGED is expected.
         QTest::mouseDClick(tree->window()->windowHandle(), Qt::LeftButton, {}, at);
       },
       {{WM_NOTIFY, IDC_TREE, NM_CLICK, kAny}, {WM_NOTIFY, IDC_TREE, NM_DBLCLK, kAny},
        {WM_NOTIFY, IDC_TREE, NM_CLICK, kAny}}},
      {"the up arrow", spinUp,
       {{WM_REFLECT_BASE + WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1}, {WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1},
        {WM_COMMAND, IDC_BUDDY, EN_CHANGE, kAny}, {WM_VSCROLL, IDC_SPIN, SB_THUMBPOSITION, 11},
        {WM_VSCROLL, IDC_SPIN, SB_ENDSCROLL, 11}}},
      {"the up arrow vetoed by the parent", [&] {
         // Raised only around this click, as the key press in the next row must go through. A
         // vetoed step changes neither the buddy's text nor the position, yet the scroll still
         // ends with SB_ENDSCROLL at 11.
         dlg.veto = true;
         spinUp();
         dlg.veto = false;
       },
       {{WM_REFLECT_BASE + WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1}, {WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1},
        {WM_VSCROLL, IDC_SPIN, SB_ENDSCROLL, 11}}},
      {"the up key in the buddy", [&] { input::Key(dlg.Item(IDC_BUDDY), Qt::Key_Up); },
       {{WM_REFLECT_BASE + WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1}, {WM_NOTIFY, IDC_SPIN, UDN_DELTAPOS, 1},
        {WM_COMMAND, IDC_BUDDY, EN_CHANGE, kAny}, {WM_VSCROLL, IDC_SPIN, SB_THUMBPOSITION, 12}}},
      {"a click on the check box", [&] { input::Click(dlg.Item(IDC_CHECK), 5, 5); },
       {{WM_COMMAND, IDC_CHECK, BN_CLICKED, kAny}}},
      {"a click on the second radio button", [&] { input::Click(dlg.Item(IDC_RADIO2), 5, 5); },
       {{WM_COMMAND, IDC_RADIO2, BN_CLICKED, kAny}}},
      {"SetCheck on the check box", [&] { CheckDlgButton(dlg.m_hWnd, IDC_CHECK, BST_UNCHECKED); }, {}},
      {"a click on the scroll bar's down arrow", [&] {
         input::ClickWidget(bar, ScrollPart(bar, QStyle::SC_ScrollBarAddLine).center());
       },
       {{WM_VSCROLL, IDC_SCROLL, SB_LINEDOWN, kAny}, {WM_VSCROLL, IDC_SCROLL, SB_ENDSCROLL, kAny}}},
      {"dragging the scroll bar's thumb", [&] {
         // Taken once before the press; the move and the release are both measured from it, 30
         // pixels further down.
         QPoint from = ScrollPart(bar, QStyle::SC_ScrollBarSlider).center();
         QWindow* win = bar->window()->windowHandle();
         QTest::mousePress(win, Qt::LeftButton, {}, bar->mapTo(bar->window(), from));
         QTest::mouseMove(win, bar->mapTo(bar->window(), from + QPoint(0, 30)));
         QTest::mouseRelease(win, Qt::LeftButton, {}, bar->mapTo(bar->window(), from + QPoint(0, 30)));
       },
       {{WM_VSCROLL, IDC_SCROLL, SB_THUMBTRACK, kAny}, {WM_VSCROLL, IDC_SCROLL, SB_THUMBPOSITION, kAny},
        {WM_VSCROLL, IDC_SCROLL, SB_ENDSCROLL, kAny}}},
  };
  EXPECT_EQ(dlg.emptyComboSel, CB_ERR);
  for (const Row& row : script) {
    SCOPED_TRACE(row.name);
    // Each row is judged only by its own notes, so those of the row before must go first.
    dlg.log.clear();
    row.act();
    EXPECT_EQ(dlg.log, row.expected);
  }
  // What the actions left behind.
  EXPECT_EQ(SendMessage(dlg.Item(IDC_COMBO), CB_GETCURSEL, 0, 0), 2);
  auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_LIST));
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
  // Sub-item rectangles exist for the list's columns only.
  CRect cell;
  // Column 0 exists and is 140 wide; column 1 was never inserted, and row 9 lies beyond the five
  // rows, so both are refused.
  EXPECT_TRUE(list->GetSubItemRect(1, 0, LVIR_LABEL, cell));
  EXPECT_EQ(cell.Width(), 140);
  EXPECT_FALSE(list->GetSubItemRect(1, 1, LVIR_LABEL, cell));
  EXPECT_FALSE(list->GetSubItemRect(9, 0, LVIR_LABEL, cell));
  EXPECT_EQ(static_cast<CTabCtrl*>(dlg.GetDlgItem(IDC_TAB))->GetCurSel(), 1);
  // 10 plus the arrow's step and the key's step; the vetoed one adds nothing.
  EXPECT_EQ(dlg.spin.GetPos32(), 12);
  EXPECT_EQ(GetWindowCString(dlg.Item(IDC_BUDDY)), CString(u"12"));
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO1), UINT(BST_UNCHECKED));
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO2), UINT(BST_CHECKED));
  EXPECT_EQ(GetScrollPos(dlg.Item(IDC_SCROLL), SB_CTL), 0);  // the program never moved it
}

TEST_F(ControlsTest, TheParentPaintsOwnerDrawnRowsAndColoursTheEdit) {
  QImage list = RenderWindow(dlg.Item(IDC_LIST));
  EXPECT_NE(std::find(dlg.drawnRows.begin(), dlg.drawnRows.end(), 2u), dlg.drawnRows.end());
  auto* tree = static_cast<QTreeWidget*>(dlg.Widget(IDC_LIST));
  // The picture is of the whole control, so the row's centre is mapped out of the viewport before
  // its pixel is read.
  QPoint row2 = tree->viewport()->mapTo(tree, tree->visualItemRect(tree->topLevelItem(2)).center());
  // A COLORREF keeps red in its lowest byte, unlike Qt's pixel, so the pixel is converted first;
  // the mask drops the top byte.
  EXPECT_EQ(vgdi::ColorOf(list.pixel(row2)) & 0xFFFFFF, RGB(200, 0, 0));
  // Rendered before the palette is read, so that the edit has painted with the parent's colours by
  // then.
  RenderWindow(dlg.Item(IDC_EDIT));
  EXPECT_EQ(dlg.Widget(IDC_EDIT)->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(dlg.Widget(IDC_EDIT)->palette().color(QPalette::Base), QColor(255, 255, 200));
}

// The program invalidates an owner-drawn list when what its rows show changed: the parent draws
// them again, with the rectangle given or without one.
TEST_F(ControlsTest, AnInvalidatedOwnerDrawnListHasItsRowsDrawnAgain) {
  const RECT band{0, 0, 100, 400};  // over the rows
  // The cast gives both entries of the braced list one type, which the loop needs to deduce it.
  for (const RECT* area : {static_cast<const RECT*>(nullptr), &band}) {
    SCOPED_TRACE(area ? "a rectangle" : "the whole list");
    // Lets paints still pending from the dialog's showing or the previous round finish before the
    // record is cleared; a late one would otherwise pass for the answer to InvalidateRect.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    dlg.drawnRows.clear();
    ::InvalidateRect(dlg.Item(IDC_LIST), area, TRUE);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_NE(std::find(dlg.drawnRows.begin(), dlg.drawnRows.end(), 2u), dlg.drawnRows.end());
  }
}

TEST_F(ControlsTest, TheMonthCalendarKeepsItsDate) {
  auto* cal = static_cast<CMonthCalCtrl*>(dlg.GetDlgItem(IDC_CALENDAR));
  SYSTEMTIME date{};
  // The weekday is left at 0, so the 2 read back below was worked out from the date, counting
  // Sunday as 0.
  date.wYear = 2024, date.wMonth = 3, date.wDay = 5;
  EXPECT_TRUE(cal->SetCurSel(&date));
  SYSTEMTIME read{};
  ASSERT_TRUE(cal->GetCurSel(&read));
  EXPECT_EQ(read.wYear, 2024);
  EXPECT_EQ(read.wMonth, 3);
  EXPECT_EQ(read.wDay, 5);
  EXPECT_EQ(read.wDayOfWeek, 2);  // a Tuesday
  SYSTEMTIME bad{};
  // Even in the leap year 2024 February ends on the 29th, so this date must be refused.
  bad.wYear = 2024, bad.wMonth = 2, bad.wDay = 30;
  EXPECT_FALSE(cal->SetCurSel(&bad));
}

}  // namespace
