#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QTimer>

#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/WinApp.h"
#include "support/WaitBudget.h"
#include "support/WndTestKit.h"

namespace {

constexpr UINT IDD_TEST = 9001;
constexpr int IDC_VALUE = 1000;

DialogTemplate TestTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 200, 100};
  t.caption = u"测试";
  t.Add(u"Edit", u"", IDC_VALUE, 10, 10, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"确定", IDOK, 120, 70, 35, 14, WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(u"Button", u"取消", IDCANCEL, 160, 70, 35, 14, WS_TABSTOP);
  return t;
}
const bool dialogTemplateRegistered = (RegisterDialogTemplate(IDD_TEST, &TestTemplate), true);

class TestDialog : public CDialog {
 public:
  TestDialog() : CDialog(IDD_TEST) {}
  std::function<void(TestDialog&)> onInit;
  std::function<bool(UINT, WPARAM, LPARAM)> onMessage;
  int initCount = 0, okCount = 0, cancelCount = 0;
  bool hideOnOk = false, swallowReturn = false, exchange = false;
  int value = 5;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ++initCount;
    if (onInit) onInit(*this);
    return TRUE;
  }
  void OnOK() override {
    ++okCount;
    if (hideOnOk) ShowWindow(SW_HIDE);
    else CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancelCount;
    CDialog::OnCancel();
  }
  BOOL PreTranslateMessage(MSG* m) override {
    if (swallowReturn && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return TRUE;
    return CDialog::PreTranslateMessage(m);
  }
  BOOL OnWndMsg(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (onMessage && onMessage(m, w, l)) {
      *r = 0;
      return TRUE;
    }
    return CDialog::OnWndMsg(m, w, l, r);
  }
  void DoDataExchange(CDataExchange* dx) override {
    if (!exchange) return;
    DDX_Text(dx, IDC_VALUE, value);
    DDV_MinMaxInt(dx, value, 1, 10);
  }
  HWND Edit() const { return ::GetDlgItem(m_hWnd, IDC_VALUE); }
};

// Runs DoModal; a dialog that never ends fails the test instead of hanging it.
INT_PTR RunModal(CDialog& dlg) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { dlg.EndDialog(-99); });
  guard.start(10000);
  return dlg.DoModal();
}

class DialogTest : public WndTest {
 protected:
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxService(nullptr);
    WndTest::TearDown();
  }
};

TEST_F(DialogTest, DoModalReturnsTheEndDialogValue) {
  for (int value : {1, 2, 8, 1013}) {
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) { d.PostMessage(WM_USER + 1); };
    dlg.onMessage = [&](UINT m, WPARAM, LPARAM) {
      if (m != WM_USER + 1) return false;
      dlg.EndDialog(value);
      return true;
    };
    EXPECT_EQ(RunModal(dlg), value);
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone, the object stays
  }
}

TEST_F(DialogTest, ReturnEndsThroughOnOkAndEscapeThroughOnCancel) {
  struct Row {
    Qt::Key key;
    INT_PTR result;
    int ok, cancel;
  };
  const Row rows[] = {{Qt::Key_Return, IDOK, 1, 0}, {Qt::Key_Escape, IDCANCEL, 0, 1}};
  for (const Row& row : rows) {
    TestDialog dlg;
    dlg.onInit = [](TestDialog& d) { d.PostMessage(WM_USER + 2); };
    dlg.onMessage = [&](UINT m, WPARAM, LPARAM) {
      if (m != WM_USER + 2) return false;
      input::Key(dlg.Edit(), row.key);
      return true;
    };
    EXPECT_EQ(RunModal(dlg), row.result);
    EXPECT_EQ(dlg.okCount, row.ok);
    EXPECT_EQ(dlg.cancelCount, row.cancel);
  }
}

TEST_F(DialogTest, PostedMessagesAndTimersRunInsideTheModalLoop) {
  TestDialog dlg;
  int posted = 0;
  dlg.onInit = [](TestDialog& d) {
    d.SetTimer(7, 100);
    d.PostMessage(WM_USER + 3);
  };
  dlg.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m == WM_USER + 3) {
      ++posted;
      vclock::Advance(100);
      return true;
    }
    if (m == WM_TIMER && w == 7) {
      dlg.KillTimer(7);
      dlg.EndDialog(8);
      return true;
    }
    return false;
  };
  EXPECT_EQ(RunModal(dlg), 8);
  EXPECT_EQ(posted, 1);
}

TEST_F(DialogTest, ADialogDestroyedInItsOwnHandlerEndsItsLoop) {
  TestDialog dlg;
  dlg.onInit = [](TestDialog& d) { d.PostMessage(WM_USER + 4); };
  dlg.onMessage = [&](UINT m, WPARAM, LPARAM) {
    if (m != WM_USER + 4) return false;
    dlg.DestroyWindow();
    return true;
  };
  EXPECT_EQ(RunModal(dlg), -1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, TheModalAnswererActsWithoutALoop) {
  int initSeen = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& t = static_cast<TestDialog&>(d);
    initSeen = t.initCount;
    if (t.value == 99) input::Key(t.Edit(), Qt::Key_Return);  // the test acts: OnOK ends it with IDOK
    return 1013;
  });
  TestDialog answered;
  EXPECT_EQ(answered.DoModal(), 1013);
  EXPECT_EQ(initSeen, 1);
  TestDialog ended;
  ended.value = 99;
  EXPECT_EQ(ended.DoModal(), IDOK);
  EXPECT_EQ(ended.okCount, 1);
}

// A modal dialog without a parent belongs to the window the user works in: the main window's
// active pop-up (a login window while the main window is hidden), else the main window; another
// active window of the program that the main window does not own is passed over.
TEST_F(DialogTest, AModalDialogWithoutAParentBelongsToTheMainWindowsActivePopup) {
  CWinApp app(u"test");
  RecordingWnd frame, login, stray;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
  ASSERT_TRUE(login.CreateEx(0, nullptr, u"login", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 200), &frame, 0));
  ASSERT_TRUE(stray.CreateEx(0, nullptr, u"stray", WS_POPUP | WS_VISIBLE, CRect(300, 50, 350, 100), nullptr, 0));
  app.m_pMainWnd = &frame;
  struct Case {
    CWnd* active;
    HWND owner;
  };
  const Case cases[] = {{&login, login.m_hWnd}, {&stray, frame.m_hWnd}};
  for (const Case& c : cases) {
    c.active->SetForegroundWindow();
    QApplication::processEvents();
    HWND owner = nullptr;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      owner = ::GetWindow(d.m_hWnd, GW_OWNER);
      return IDOK;
    });
    TestDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(owner, c.owner);
  }
  app.m_pMainWnd = nullptr;
}

TEST_F(DialogTest, AModelessDialogStaysHiddenUntilShown) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  EXPECT_TRUE(IsWindow(dlg.m_hWnd));
  EXPECT_FALSE(dlg.IsWindowVisible());
  WCHAR cls[16];
  GetClassName(dlg.m_hWnd, cls, 16);
  EXPECT_EQ(CString(cls), CString(u"#32770"));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_TRUE(IsWindowVisible(dlg.Edit()));
}

TEST_F(DialogTest, AnOkThatHidesKeepsTheDialogForReuse) {
  TestDialog dlg;
  dlg.hideOnOk = true;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  for (int round = 1; round <= 2; ++round) {
    dlg.ShowWindow(SW_SHOW);
    input::Key(dlg.Edit(), Qt::Key_Return);
    EXPECT_EQ(dlg.okCount, round);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
  }
}

TEST_F(DialogTest, SwallowingReturnInPreTranslateKeepsOnOkAway) {
  TestDialog dlg;
  dlg.swallowReturn = true;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  dlg.ShowWindow(SW_SHOW);
  input::Key(dlg.Edit(), Qt::Key_Return);
  EXPECT_EQ(dlg.okCount, 0);
  EXPECT_TRUE(dlg.IsWindowVisible());
  input::Key(dlg.Edit(), Qt::Key_Escape);
  EXPECT_EQ(dlg.cancelCount, 1);
}

TEST_F(DialogTest, TabMovesTheFocusAlongTheTabStops) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(GetFocus(), dlg.Edit());  // OnInitDialog answered TRUE: the first tab stop
  HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK), cancel = ::GetDlgItem(dlg.m_hWnd, IDCANCEL);
  const struct {
    Qt::KeyboardModifiers mods;
    HWND focus;
  } steps[] = {{{}, ok}, {{}, cancel}, {{}, dlg.Edit()}, {Qt::ShiftModifier, cancel}};
  for (const auto& step : steps) {
    input::Key(GetFocus(), Qt::Key_Tab, step.mods);
    EXPECT_EQ(GetFocus(), step.focus);
  }
  EXPECT_EQ(dlg.okCount + dlg.cancelCount, 0);
}

// A control placed under a sibling (SetWindowPos with that sibling) comes next after it in the
// walk, as the z-order orders the walk on the desktop: a button made late joins the walk where
// it shows, not at its end.
TEST_F(DialogTest, AControlPlacedUnderASiblingComesNextAfterItInTheWalk) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  dlg.ShowWindow(SW_SHOW);
  CButton late;
  ASSERT_TRUE(late.Create(u"late", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 40, 60, 60), &dlg, 70));
  HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK), cancel = ::GetDlgItem(dlg.m_hWnd, IDCANCEL);
  const auto walk = [&] {
    std::vector<HWND> seen;
    ::SetFocus(dlg.Edit());
    for (int i = 0; i < 6 && (seen.empty() || GetFocus() != dlg.Edit()); ++i) {
      seen.push_back(GetFocus());
      input::Key(GetFocus(), Qt::Key_Tab);
    }
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<HWND>{dlg.Edit(), ok, cancel, late.m_hWnd})) << "made last, it is last";
  ::SetWindowPos(late.m_hWnd, dlg.Edit(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(walk(), (std::vector<HWND>{dlg.Edit(), late.m_hWnd, ok, cancel}));
  ::SetFocus(late.m_hWnd);
  input::Key(late.m_hWnd, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(GetFocus(), dlg.Edit()) << "Shift+Tab walks back the same way";
  // Moved or sized only, it keeps its place.
  ::SetWindowPos(late.m_hWnd, cancel, 0, 50, 70, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(walk(), (std::vector<HWND>{dlg.Edit(), late.m_hWnd, ok, cancel}));
}

// A shown child window holding controls of its own (WS_EX_CONTROLPARENT: a page of a tabbed dialog)
// lends its tab stops in its place; a hidden page lends none.
TEST_F(DialogTest, TabGoesThroughTheShownPagesControls) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  dlg.ShowWindow(SW_SHOW);
  CWnd shown, hidden;
  ASSERT_TRUE(shown.CreateEx(WS_EX_CONTROLPARENT, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 40, 100, 80), &dlg, 50));
  ASSERT_TRUE(hidden.CreateEx(WS_EX_CONTROLPARENT, nullptr, u"", WS_CHILD, CRect(0, 40, 100, 80), &dlg, 51));
  CEdit first, second, away;
  ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 40, 20), &shown, 60));
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(50, 0, 90, 20), &shown, 61));
  ASSERT_TRUE(away.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 40, 20), &hidden, 62));
  HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK), cancel = ::GetDlgItem(dlg.m_hWnd, IDCANCEL);
  const struct {
    Qt::KeyboardModifiers mods;
    HWND focus;
  } steps[] = {{{}, ok}, {{}, cancel}, {{}, first.m_hWnd}, {{}, second.m_hWnd}, {{}, dlg.Edit()}, {Qt::ShiftModifier, second.m_hWnd}};
  for (const auto& step : steps) {
    input::Key(GetFocus(), Qt::Key_Tab, step.mods);
    EXPECT_EQ(GetFocus(), step.focus);
  }
}

// A dialog made inside another window (a panel docked in a frame, a strip inside a dialog): a
// box, a button that takes no key of its own and a second button.
constexpr UINT IDD_INSIDE = 9071;
DialogTemplate InsideTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 150, 40};
  t.style = WS_CHILD | WS_VISIBLE;
  t.Add(u"Edit", u"", 70, 5, 5, 50, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"甲", 71, 60, 5, 35, 14, WS_TABSTOP)
      .Add(u"Button", u"乙", 72, 100, 5, 35, 14, WS_TABSTOP);
  return t;
}
const bool insideTemplateRegistered = (RegisterDialogTemplate(IDD_INSIDE, &InsideTemplate), true);

class InsideDialog : public CDialog {
 public:
  InsideDialog() : CDialog(IDD_INSIDE) {}
  int cancelCount = 0;
  void OnOK() override {}
  void OnCancel() override { ++cancelCount; }
};

// The dialog keys run for a dialog inside another window as for a top-level one: Tab walks on
// from any of its controls (a button, not only a box), Shift+Tab back, and round. Inside a window
// that is no dialog it walks its own controls; inside a dialog its controls are stops of that
// dialog's walk, in their place, as the desktop makes a child dialog's controls its parent's.
TEST_F(DialogTest, ADialogInsideAnotherWindowWalksWithTheWindowsKeys) {
  const auto inside = [](InsideDialog& d, int id) { return ::GetDlgItem(d.m_hWnd, id); };
  // In a plain window.
  {
    RecordingWnd host;
    ASSERT_TRUE(host.CreatePopup({100, 100, 400, 200}));
    InsideDialog d;
    ASSERT_TRUE(d.Create(IDD_INSIDE, &host));
    ::SetFocus(inside(d, 71));
    const struct {
      Qt::KeyboardModifiers mods;
      int id;
    } steps[] = {{{}, 72}, {{}, 70}, {{}, 71}, {Qt::ShiftModifier, 70}, {Qt::ShiftModifier, 72}};
    for (const auto& step : steps) {
      input::Key(GetFocus(), Qt::Key_Tab, step.mods);
      EXPECT_EQ(GetFocus(), inside(d, step.id)) << "in a window, Tab to " << step.id;
    }
    input::Key(GetFocus(), Qt::Key_Escape);
    EXPECT_EQ(d.cancelCount, 1) << "Escape on its button is the dialog's own";
    EXPECT_TRUE(d.IsWindowVisible());
  }
  // In a dialog.
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  dlg.ShowWindow(SW_SHOW);
  const HWND ok = ::GetDlgItem(dlg.m_hWnd, IDOK), cancel = ::GetDlgItem(dlg.m_hWnd, IDCANCEL), outerEdit = dlg.Edit();
  InsideDialog d;
  ASSERT_TRUE(d.Create(IDD_INSIDE, &dlg));
  ::SetFocus(outerEdit);
  const HWND walk[] = {ok, cancel, inside(d, 70), inside(d, 71), inside(d, 72), outerEdit};
  for (HWND next : walk) {
    input::Key(GetFocus(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), next) << "in a dialog, Tab to control " << ::GetDlgCtrlID(next);
  }
  input::Key(GetFocus(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(GetFocus(), inside(d, 72));
  input::Key(GetFocus(), Qt::Key_Escape);
  EXPECT_EQ(dlg.cancelCount, 1) << "Escape in the inner dialog is the outer dialog's";
  EXPECT_EQ(d.cancelCount, 0);
}

// Escape held in a dialog over another closes the one it was pressed in: its repeats, which come to
// the dialog below once the first has gone, close nothing more.
TEST_F(DialogTest, AHeldEscapeClosesOneDialogOfAStack) {
  TestDialog below, above;
  ASSERT_TRUE(below.Create(IDD_TEST));
  below.ShowWindow(SW_SHOW);
  ASSERT_TRUE(above.Create(IDD_TEST, &below));
  above.ShowWindow(SW_SHOW);
  ::SetFocus(above.Edit());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  QApplication::sendEvent(input::Widget(above.Edit()), &press);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), true);
    QApplication::sendEvent(input::Widget(below.Edit()), &repeat);
  }
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  QApplication::sendEvent(input::Widget(below.Edit()), &up);
  QCoreApplication::processEvents();
  EXPECT_EQ(above.cancelCount, 1);
  EXPECT_FALSE(above.IsWindowVisible());
  EXPECT_EQ(below.cancelCount, 0) << "a repeat closed the dialog below";
  EXPECT_TRUE(below.IsWindowVisible());
}

TEST_F(DialogTest, DataExchangeRefusesValuesOutOfRange) {
  struct Row {
    int language;  // the refusal reads in the interface language
    const char16_t* text;
    BOOL result;
    int value;
    const char16_t* message;
  };
  const Row rows[] = {
      {0, u"7", TRUE, 7, nullptr},
      {0, u"42", FALSE, 42, u"请输入一个介于 1 和 10 之间的整数。"},  // taken, then refused, as DDX/DDV go
      {0, u"abc", FALSE, 5, u"请输入一个整数。"},
      {1, u"42", FALSE, 42, u"請輸入一個介於 1 和 10 之間的整數。"},
      {1, u"abc", FALSE, 5, u"請輸入一個整數。"},
      {2, u"42", FALSE, 42, u"Please enter an integer between 1 and 10."},
      {2, u"abc", FALSE, 5, u"Please enter an integer."},
  };
  for (const Row& row : rows) {
    CTextRes::GetInstance()->SetLangType(row.language);
    std::vector<CString> boxes;
    SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    TestDialog dlg;
    dlg.exchange = true;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    EXPECT_EQ(GetWindowCString(dlg.Edit()), CString(u"5"));  // loaded by OnInitDialog
    SetFocus(::GetDlgItem(dlg.m_hWnd, IDOK));
    SetWindowText(dlg.Edit(), row.text);
    EXPECT_EQ(dlg.UpdateData(TRUE), row.result) << CString(row.text).ToUtf8();
    EXPECT_EQ(dlg.value, row.value);
    if (row.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], CString(row.message));
      EXPECT_EQ(GetFocus(), dlg.Edit());
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  CTextRes::GetInstance()->SetLangType(0);
}

TEST_F(DialogTest, ControlsTakeTheirRectanglesInFixedDialogUnits) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TEST));
  RECT rc;
  ::GetWindowRect(dlg.Edit(), &rc);
  dlg.ScreenToClient(&rc);
  EXPECT_EQ(CRect(rc), CRect(15, 16, 165, 39));
  RECT client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 163);
}

}  // namespace

namespace {
DialogTemplate ClassedTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.className = u"CopiedDialogClass";
  t.rect = RECT{0, 0, 60, 30};
  return t;
}

TEST_F(DialogTest, ADialogClassCopiedFromTheDialogClassMakesDialogsOfItsName) {
  WNDCLASSW wc;
  ASSERT_TRUE(GetClassInfoW(nullptr, u"#32770", &wc));
  EXPECT_EQ(wc.cbWndExtra, DLGWINDOWEXTRA);
  wc.lpszClassName = u"CopiedDialogClass";
  ASSERT_TRUE(RegisterClassW(&wc));
  RegisterDialogTemplate(4712, &ClassedTemplate);

  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
  CDialog dlg(4712);
  ASSERT_TRUE(dlg.Create(4712));
  WCHAR name[32] = {};
  GetClassNameW(dlg.m_hWnd, name, 32);
  EXPECT_EQ(CString(name), CString(u"CopiedDialogClass"));
  EXPECT_EQ(dlg.SendMessage(DM_SETDEFID, 7), TRUE) << "the dialog class's own handling";
  EXPECT_EQ(LOWORD(dlg.SendMessage(DM_GETDEFID)), 7);

  // The owner of a top-level window can be set after creation; a child keeps its parent.
  SetWindowLongPtrW(dlg.m_hWnd, GWLP_HWNDPARENT, LONG_PTR(owner.m_hWnd));
  EXPECT_EQ(GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);
  EXPECT_EQ(GetWindowLongPtrW(dlg.m_hWnd, GWLP_HWNDPARENT), LONG_PTR(owner.m_hWnd));

  // EndDialog by handle ends a CDialog and refuses any other window.
  dlg.ShowWindow(SW_SHOW);
  EXPECT_TRUE(EndDialog(dlg.m_hWnd, 2));
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_FALSE(EndDialog(owner.m_hWnd, 2));
  dlg.DestroyWindow();
  owner.DestroyWindow();
}

void DialogTestSettle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    PumpMessages();
  }
}

// The window a modal box disabled is activated all the same (the window system carries out an
// activation asked for before the box, or the window, shown after the box, asks for its own): it
// hands the activation to the box, not to another window it owns, so the keys go to the box.
TEST_F(DialogTest, AnOwnerActivatedUnderItsModalBoxHandsTheActivationToTheBox) {
  struct Row {
    const char* name;
    int show;  // how the owner's other window is shown while the box runs
  };
  const Row rows[] = {{"another window of the owner shown with activation", SW_SHOWNORMAL},
                      {"another window of the owner shown without activation", SW_SHOWNOACTIVATE}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd frame;
    ASSERT_TRUE(frame.CreatePopup({0, 0, 400, 300}));
    // Other windows of the owner, made before the box and shown while it runs.
    CWnd others[3];
    for (CWnd& other : others)
      ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_POPUP, 300, 200, 100, 80, frame.m_hWnd, 0));
    TestDialog box;
    box.m_pParentWnd = &frame;
    HWND boxWindow = nullptr, active = nullptr;
    box.onInit = [](TestDialog& d) { d.PostMessage(WM_USER + 5); };
    box.onMessage = [&](UINT m, WPARAM, LPARAM) {
      if (m != WM_USER + 5) return false;
      boxWindow = box.m_hWnd;
      for (CWnd& other : others) other.ShowWindow(row.show);
      if (row.show == SW_SHOWNORMAL) box.SetForegroundWindow();  // the user went back to the box
      DialogTestSettle();
      input::Widget(frame.m_hWnd)->activateWindow();
      DialogTestSettle();
      active = ::GetActiveWindow();
      box.EndDialog(IDOK);
      return true;
    };
    EXPECT_EQ(RunModal(box), IDOK);
    EXPECT_EQ(active, boxWindow);
    for (CWnd& other : others) other.DestroyWindow();
  }
}

// On a loaded machine the window system carries out the activation of a box's disabled owner (a
// click on it) a moment after the box's own, and refuses requests for the box while it does (its
// time is older than the click's): the owner hands the activation over at once, and the box asks
// for it again once the clicks have been carried out, and then holds the keyboard.
TEST_F(DialogTest, AnOwnerActivatedAMomentAfterItsBoxGivesTheBoxTheKeyboardAgain) {
  RecordingWnd frame;
  ASSERT_TRUE(frame.CreatePopup({0, 0, 400, 300}));
  CWnd box;
  ASSERT_TRUE(box.CreateEx(0, nullptr, u"box", WS_POPUP, 100, 100, 120, 60, frame.m_hWnd, 0));
  frame.SetForegroundWindow();
  DialogTestSettle();
  box.ShowWindow(SW_SHOWNORMAL);
  frame.EnableWindow(FALSE);
  DialogTestSettle();
  QWindow* boxWindow = input::TopWindow(box.m_hWnd);
  ASSERT_EQ(QGuiApplication::focusWindow(), boxWindow);
  boxWindow->setFlag(Qt::WindowDoesNotAcceptFocus, true);
  QTimer::singleShot(100, boxWindow, [boxWindow] { boxWindow->setFlag(Qt::WindowDoesNotAcceptFocus, false); });
  input::TopWindow(frame.m_hWnd)->requestActivate();
  DialogTestSettle();
  EXPECT_EQ(::GetActiveWindow(), box.m_hWnd) << "the owner did not hand the activation over";
  // The box asks again a quarter second after handing over; a loaded machine carries it out later.
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(5));
  while (QGuiApplication::focusWindow() != boxWindow && std::chrono::steady_clock::now() < end) QTest::qWait(20);
  EXPECT_EQ(QGuiApplication::focusWindow(), boxWindow) << "the keyboard stayed on the disabled owner";
  frame.EnableWindow(TRUE);
  box.DestroyWindow();
}

// Without a box, a disabled window activated hands the activation to the window it owns that had
// it last, as the desktop does.
TEST_F(DialogTest, ADisabledOwnerActivatedHandsTheActivationToItsWindowActiveLast) {
  for (int last = 0; last < 3; ++last) {
    SCOPED_TRACE(testing::Message() << "window " << last << " active last");
    RecordingWnd frame;
    ASSERT_TRUE(frame.CreatePopup({0, 0, 400, 300}));
    CWnd owned[3];
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(owned[k].CreateEx(0, nullptr, u"owned", WS_POPUP, 20 + 110 * k, 20, 100, 80, frame.m_hWnd, 0));
      owned[k].ShowWindow(SW_SHOWNORMAL);
    }
    DialogTestSettle();
    owned[last].SetForegroundWindow();
    DialogTestSettle();
    ASSERT_EQ(::GetActiveWindow(), owned[last].m_hWnd);
    frame.EnableWindow(FALSE);
    input::Widget(frame.m_hWnd)->activateWindow();
    DialogTestSettle();
    EXPECT_EQ(::GetActiveWindow(), owned[last].m_hWnd);
    frame.EnableWindow(TRUE);
  }
}

}  // namespace
