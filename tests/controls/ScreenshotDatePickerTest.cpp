// The small pieces beside the split bar: the screenshot crop, the go-to-date picker, the
// dialog tool tip of control 1370 and SetPictureBitmap.
#include "SkinTestKit.h"
#include "controls/DialogToolTip.h"
#include "controls/Screenshot.h"
#include "controls/SelectDayDlg.h"
#include "controls/SkinButton.h"
#include "core/LangPublic.h"
#include "core/ServerTime.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Edit.h"
#include "support/TempHome.h"

namespace {

// A screenshot window: a 200 x 100 screen image with a selection; it records what it gets.
class FakeScreenshotWindow : public IScreenshotWindow, public CWnd {
 public:
  // CreateEx runs in the body, after log_ is set, because window creation can already deliver
  // messages to OnWndMsg, which writes to that log.
  FakeScreenshotWindow(std::vector<UINT>* log, bool* deleted) : log_(log), deleted_(deleted) {
    CreateEx(0, nullptr, u"shot", WS_POPUP, 0, 0, 200, 100, nullptr, 0);
    screen.CreateCompatibleDC(nullptr);
    // Each pixel carries its own coordinates in red and green, so a copied pixel tells where it
    // came from. Both sides stay below 256, so no value wraps.
    image.Attach(PaintedBitmap(200, 100, [](int x, int y) { return RGB(x, y, 7); }));
    screen.SelectObject(&image);
  }
  // The flag lives in the test, not in the window, so it can still be read after Capture has
  // deleted the object.
  ~FakeScreenshotWindow() override { *deleted_ = true; }
  CDC* GetMemDC() override { return &screen; }
  CRect GetSelection() const override { return selection; }
  HWND GetHwnd() const override { return m_hWnd; }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Logged before the base class handles it, so a message that ends the window is still
    // recorded.
    log_->push_back(msg);
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  CDC screen;
  CBitmap image;
  // 60 - 10 = 50 wide and 50 - 20 = 30 high, the bitmap size the capture test expects.
  CRect selection{10, 20, 60, 50};

 private:
  std::vector<UINT>* log_;
  bool* deleted_;
};

class TabPiecesTest : public SkinTest {};

TEST_F(TabPiecesTest, CaptureCopiesTheSelectionAndClosesTheWindow) {
  CScreenshot shot;
  EXPECT_EQ(shot.Capture(), nullptr) << "no screenshot in progress";

  std::vector<UINT> received;
  bool deleted = false;
  // Allocated with new because Capture deletes the window and resets m_pWindow; a window on the
  // stack would be destroyed twice.
  shot.m_pWindow = new FakeScreenshotWindow(&received, &deleted);
  HBITMAP bitmap = shot.Capture();
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 50);
  EXPECT_EQ(bm.bmHeight, 30);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The first pixel, the last one and one inside. Pixel (17, 5) must read RGB(27, 25, 7): the
  // selection's corner (10, 20) is added to the bitmap's own coordinates.
  for (auto [x, y] : {std::pair{0, 0}, {49, 29}, {17, 5}})
    EXPECT_EQ(GetPixel(dc, x, y), RGB(10 + x, 20 + y, 7)) << x << "," << y;
  // The bitmap has to leave the device context before it is deleted. The caller owns what Capture
  // returns, so the test deletes it.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  // WM_QUIT reaches this log only when it is delivered to the window procedure. Posted to the
  // thread, it would end the message loop instead, which the parent.PostMessage check below would
  // reveal.
  EXPECT_EQ(std::count(received.begin(), received.end(), UINT(WM_QUIT)), 1) << "sent to the window";
  EXPECT_TRUE(deleted);
  EXPECT_EQ(shot.m_pWindow, nullptr);
  // The application loop runs on: a posted message is still delivered.
  parent.PostMessage(WM_USER + 77);
  PumpMessages();
  EXPECT_EQ(parent.posts.size(), 1u);

  shot.m_pWindow = new FakeScreenshotWindow(&received, &deleted);
  // Left equals right, so the width is 0 although the height is 30. Capture then returns null but
  // still gives up the window.
  static_cast<FakeScreenshotWindow*>(shot.m_pWindow)->selection = CRect(30, 30, 30, 60);
  EXPECT_EQ(shot.Capture(), nullptr) << "an empty selection";
  EXPECT_EQ(shot.m_pWindow, nullptr);
}

TEST_F(TabPiecesTest, DatePickerShowsTheServerDayAndReturnsThePick) {
  TempHome home;
  // The same strings go into each of the three language folders, so the expected texts do not
  // depend on which folder language 0 selects.
  for (const char* lib : {"langGB", "langBig5", "langEn"}) {
    home.Write(std::string("lang/") + lib + "/strings.txt", "6136\tt6136\n4649\tt4649\n2062\tt2062\n");
    home.Write(std::string("lang/") + lib + "/lexora.txt", "1\tx\n");
  }
  home.Write("config/zkclt.ini", "");
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  const char* oldZone = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv. oldZone itself is later
  // used only as a null test, so an unset zone is unset again rather than set to an empty one.
  const std::string savedZone = oldZone ? oldZone : "";
  ::setenv("TZ", "UTC", 1);
  tzset();
  // 4294967000 is 296 ms short of 2^32, so the advance below carries the 32-bit tick count past
  // its end. The wall clock is set to November 2023, so a picker that read it instead of the
  // server time would show the wrong month.
  vclock::SetTestClock(1700000000000LL, 4294967000u);  // the tick count about to wrap
  SetMarketServerTime(1717200000);                      // 2024-06-01 00:00:00 UTC
  // The server time is set before this advance, so the picker has to add the elapsed 86400500 ms
  // across the wrap. That gives half a second past midnight on 2 June, hence the expected day 2.
  vclock::Advance(86400 * 1000 + 500);         // a day and a half second later, across the wrap
  CSelectDayDlg dlg;
  SYSTEMTIME shown{};
  CString caption, ok, cancel;
  CRect calendar, okRect, cancelRect;
  // Plays the user while DoModal runs. The controls are read here, while the dialog's windows
  // exist, and the shown date is taken before SetCurSel replaces it. The handler returns 0, so the
  // IDOK that DoModal yields comes from the WM_COMMAND.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& picker = static_cast<CSelectDayDlg&>(d);
    picker.m_calendar.GetCurSel(&shown);
    d.GetWindowText(caption);
    d.GetDlgItemText(IDOK, ok);
    d.GetDlgItemText(IDCANCEL, cancel);
    d.GetDlgItem(2054)->GetWindowRect(&calendar);
    d.GetDlgItem(IDOK)->GetWindowRect(&okRect);
    d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancelRect);
    Render(d, "selectday");
    SYSTEMTIME pick{};
    pick.wYear = 2024;
    pick.wMonth = 5;
    pick.wDay = 17;
    picker.m_calendar.SetCurSel(&pick);
    d.SendMessage(WM_COMMAND, IDOK);
    return 0;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The handler holds references to locals of this test, so it is removed before they go out of
  // scope.
  CDialog::SetModalAnswerer(nullptr);
  CLangPublic::GetInstance()->Release();
  vclock::UseRealClock();
  if (oldZone) ::setenv("TZ", savedZone.c_str(), 1);
  else ::unsetenv("TZ");
  tzset();
  EXPECT_EQ(shown.wYear, 2024);
  EXPECT_EQ(shown.wMonth, 6);
  EXPECT_EQ(shown.wDay, 2);
  EXPECT_EQ(caption, CString(u"t6136"));
  EXPECT_EQ(ok, CString(u"t4649"));
  EXPECT_EQ(cancel, CString(u"t2062"));
  EXPECT_EQ(dlg.m_date.wYear, 2024);
  EXPECT_EQ(dlg.m_date.wMonth, 5);
  EXPECT_EQ(dlg.m_date.wDay, 17);
  EXPECT_LT(calendar.bottom, okRect.top) << "the buttons below the calendar";
  EXPECT_LT(okRect.right, cancelRect.left) << "OK left of Cancel";
}

TEST_F(TabPiecesTest, DialogToolTipOnControl1370) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"panel", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0));
  CEdit field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &dialog, 1370));

  // Without a tip, update and remove still return 1, and the update does not create one. A result
  // of 1 therefore does not prove that a tip exists.
  EXPECT_EQ(UpdateDialogToolTip(dialog, nullptr, u"early"), 1);
  EXPECT_EQ(FindDialogToolTip(dialog), nullptr) << "no tip before a create";
  EXPECT_EQ(RemoveDialogToolTip(dialog, u""), 1);

  EXPECT_EQ(CreateDialogToolTip(dialog, nullptr, u"Price too low"), 1);
  CToolTipCtrl* tip = FindDialogToolTip(dialog);
  ASSERT_NE(tip, nullptr);
  // The handle is saved because the second create destroys this window, and the test needs the old
  // value to ask IsWindow about it.
  const HWND first = tip->m_hWnd;
  EXPECT_EQ(tip->GetStyle() & (TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_CLOSE), DWORD(TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_CLOSE));
  EXPECT_TRUE(tip->IsActive());
  EXPECT_EQ(tip->GetMaxTipWidth(), 150);
  EXPECT_EQ(tip->GetDelayTime(TTDT_INITIAL), 100);
  EXPECT_EQ(tip->GetDelayTime(TTDT_RESHOW), 100);
  EXPECT_EQ(tip->GetDelayTime(TTDT_AUTOPOP), 0xFFFE);
  // Starts non-empty, so the IsEmpty check passes only if GetTitle really overwrites it.
  CString title(u"x");
  EXPECT_EQ(tip->GetTitle(&title), UINT(TTI_ERROR));
  EXPECT_TRUE(title.IsEmpty());
  EXPECT_EQ(tip->GetToolCount(), 1);

  EXPECT_EQ(CreateDialogToolTip(dialog, nullptr, u"again"), 1);
  tip = FindDialogToolTip(dialog);
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(::IsWindow(first)) << "the second create replaces the tip";
  EXPECT_EQ(tip->GetToolCount(), 1);

  EXPECT_EQ(UpdateDialogToolTip(dialog, nullptr, u"Price too high"), 1);
  // An update changes the text of the registered tool; a count of 2 would mean it had added
  // another one.
  EXPECT_EQ(tip->GetToolCount(), 1);
  const HWND second = tip->m_hWnd;
  EXPECT_EQ(RemoveDialogToolTip(dialog, u""), 1);
  EXPECT_EQ(FindDialogToolTip(dialog), nullptr);
  EXPECT_FALSE(::IsWindow(second));
  dialog.DestroyWindow();
}

TEST_F(TabPiecesTest, SetPictureBitmapSetsOrClearsTheStrip) {
  CSkinButton button;
  ASSERT_TRUE(button.Create(u"", CRect(0, 0, 15, 22), &parent, 3, 0x414));
  // A wrong starting width, so the 17 expected below can only come from measuring the bitmap.
  button.m_nStripWidth = 5;
  CBitmap strip;
  strip.Attach(PaintedBitmap(17, 88, [](int, int) { return RGB(1, 1, 1); }));
  button.SetPictureBitmap(strip, 8, 7, TRUE);
  ASSERT_NE(button.m_pStrip, nullptr);
  // The handles are equal, so the button draws from the caller's bitmap and not from a copy; the
  // bitmap has to outlive its use by the button.
  EXPECT_EQ(button.m_pStrip->m_hObject, strip.m_hObject);
  EXPECT_EQ(button.m_nStripWidth, 17);
  EXPECT_EQ(button.m_nStripHeight, 88);
  EXPECT_EQ(button.m_nLeftCap, 8);
  EXPECT_EQ(button.m_nRightCap, 7);
  EXPECT_TRUE(button.m_bFourState);
  // A null bitmap makes the call ignore its other arguments: the caps stay 8 and 7 rather than
  // becoming 1, and the four-state flag stays set.
  button.SetPictureBitmap(nullptr, 1, 1, FALSE);
  EXPECT_EQ(button.m_pStrip, nullptr);
  EXPECT_EQ(button.m_nStripWidth, 17) << "only the strip is cleared";
  EXPECT_EQ(button.m_nLeftCap, 8);
  EXPECT_TRUE(button.m_bFourState);
}

}  // namespace
