/*
 * Runs the updater window as a state machine fed by window messages. SetState chooses the buttons,
 * texts and focus of a state, then SetCompact fits the window to its background bitmap and lays
 * the items out again. The setters only store values and invalidate; OnPaint draws everything but
 * the child windows from m_nState, the stored strings and m_rcItems. OnWndMsg starts a worker on
 * WM_UPDATE_START or WM_UPDATE_RETRY and takes its reports. m_bWorkerRunning and m_bStopping
 * decide whether a request acts at once or waits for WM_UPDATE_WORKER_ENDED.
 */
#include "updater/DlgUpdate.h"

#include <algorithm>

#include "controls/MemDCLy.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Resources.h"
#include "updater/UpdaterArt.h"

namespace dlg_update {

constexpr COLORREF kWhite = 0xFFFFFF;
// Used twice: BlitKeyed skips pixels of this colour, and OnInitDialog makes it the window's
// transparent colour. Art that should stay visible must not contain it.
constexpr COLORREF kMagenta = 0xFF00FF;
// A COLORREF holds its bytes as 0x00BBGGRR, so this is red FF, green F5, blue D9, a pale cream and
// not a pale blue.
constexpr COLORREF kBarFill = 0xD9F5FF;
constexpr COLORREF kBarFrame = 0x4B91A8;
constexpr COLORREF kButtonText = 0x873C22;
// The highest a failure text reaches: just under the heading.
constexpr int kFailureTop = 34;

// The rectangle is in dialog units and only gives a starting size: OnInitDialog and SetCompact
// resize the window to the background bitmap when it is loaded.
DialogTemplate UpdateTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_SYSMENU;
  t.exStyle = WS_EX_APPWINDOW;
  t.rect = RECT{0, 0, 246, 126};
  t.fontFace = u"MS Shell Dlg";
  t.fontPoints = 8;
  return t;
}

// Scales the source part to the target rectangle and leaves out kMagenta pixels. The old bitmap is
// selected back before the memory DC goes, because a bitmap still selected in one DC cannot be
// selected into another.
void BlitKeyed(CDC* dc, const CRect& to, CBitmap* bitmap, int sx, int sy, int sw, int sh) {
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(bitmap);
  dc->TransparentBlt(to.left, to.top, to.Width(), to.Height(), &mem, sx, sy, sw, sh, kMagenta);
  mem.SelectObject(old);
}

// Draws the whole bitmap over the rectangle with no colour left out. Magenta in a background
// therefore reaches the window, where the colour key turns it into transparency.
void Stretch(CDC* dc, const CRect& to, CBitmap* bitmap) {
  BITMAP bm{};
  bitmap->GetBitmap(&bm);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(bitmap);
  dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  mem.SelectObject(old);
}

}  // namespace dlg_update

CDlgUpdate::CDlgUpdate(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &dlg_update::UpdateTemplate);
  // Paired with UseUpdaterArt(false) in the destructor.
  UseUpdaterArt(true);
  m_hIcon = LoadIconResource(128);
  m_bmpExpanded.LoadBitmap(135);
  m_bmpCompact.LoadBitmap(140);
  m_bmpProgress.LoadBitmap(134);
  m_bmpButtons.LoadBitmap(136);
  m_bmpMinimise.LoadBitmap(138);
  m_bmpClose.LoadBitmap(137);
  m_bmpNotes.LoadBitmap(139);
  m_fontText.CreateFont(13, 0, 0, 0, 400, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, 0x20, u"宋体");
  m_fontLabel.CreateFont(13, 0, 0, 0, 700, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         PROOF_QUALITY, 0x20, u"宋体");
  m_fontTitle.CreateFont(22, 0, 0, 0, 400, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         PROOF_QUALITY, 0x20, u"微软雅黑");
}

CDlgUpdate::~CDlgUpdate() {
  // Cleared only while it still points here, so a pointer another instance has set since is kept.
  if (g_pUpdateDlg == this) g_pUpdateDlg = nullptr;
  SetUpdateDialogWindow(nullptr);
  if (m_hIcon) DestroyIcon(m_hIcon);
  UseUpdaterArt(false);
}

// Gives 0 by 0 when the bitmap is not loaded, since bm then keeps its zeroes; SetCompact relies on
// that to leave the window size alone.
CSize CDlgUpdate::BackgroundSize(BOOL compact) const {
  BITMAP bm{};
  (compact ? m_bmpCompact : m_bmpExpanded).GetBitmap(&bm);
  return CSize(bm.bmWidth, bm.bmHeight);
}

// Creates the four buttons hidden and without a size: LayoutItems places them and SetState shows
// those of the current state. They share m_bmpButtons by pointer, so the strip must stay loaded
// while they draw.
void CDlgUpdate::CreateButtons() {
  struct Button {
    CUpdaterSkinButtonEx* button;
    UINT text, id, message;
  } buttons[] = {{&m_btnStart, 112, kUpdateStartButtonId, WM_UPDATE_START},
                 {&m_btnRetry, 118, kUpdateRetryButtonId, WM_UPDATE_RETRY},
                 {&m_btnRestart, 110, kUpdateRestartButtonId, WM_UPDATE_RESTART},
                 {&m_btnCancel, 111, kUpdateCancelButtonId, WM_UPDATE_CANCEL}};
  BITMAP bm{};
  m_bmpButtons.GetBitmap(&bm);
  for (const Button& b : buttons) {
    b.button->COwnerDrawButton::Create(LoadUpdateText(b.text), CRect(), this, b.id, b.message);
    b.button->m_pStrip = &m_bmpButtons;
    b.button->m_nStripWidth = bm.bmWidth;
    b.button->m_nStripHeight = bm.bmHeight;
    // The strip stacks four button states of equal height. A strip 88 high would give 22 each, the
    // height LayoutItems gives the buttons.
    b.button->m_nStateHeight = bm.bmHeight / 4;
    b.button->m_nLeftCap = 8;
    b.button->m_nRightCap = 8;
    b.button->m_clrText = dlg_update::kButtonText;
    b.button->m_clrDisabledText = dlg_update::kButtonText;
    b.button->ShowWindow(SW_HIDE);
  }
}

BOOL CDlgUpdate::OnInitDialog() {
  CDialog::OnInitDialog();
  // Created before the first SetState, because state 1 navigates this view and ShowNotesView does
  // nothing without its window.
  m_explorer.Create(m_hWnd, CRect(0, 0, 0, 0), kNotesViewId);
  CreateButtons();
  g_pUpdateDlg = this;
  SetUpdateDialogWindow(m_hWnd);
  SetState(0);
  if (m_bmpExpanded.m_hObject) {
    const CSize size = BackgroundSize(TRUE);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOREDRAW);
    // Centred at the compact size. SetCompact later keeps the top left corner, so expanding grows
    // the window right and down from here.
    CenterWindow();
  }
  // The layered style has to be on first, or SetLayeredWindowAttributes fails. With LWA_COLORKEY
  // alone the alpha argument of 0 is ignored.
  ModifyStyleEx(0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(m_hWnd, dlg_update::kMagenta, 0, LWA_COLORKEY);
  SetWindowText(LoadUpdateText(115));
  SetState(1);
  return TRUE;
}

// Some items sit at fixed places, others hang from the client's right or bottom edge, so this must
// run again after every size change. Start and Retry share one rectangle, as do Cancel and
// Restart; that works because SetState never shows both of a pair.
void CDlgUpdate::LayoutItems() {
  CRect client;
  GetClientRect(&client);
  const int R = client.right, B = client.bottom, W = client.Width();
  m_rcItems[kMinimise].SetRect(330, 0, 355, 16);
  m_rcItems[kClose].SetRect(355, 0, 380, 16);
  m_rcItems[kNotesToggle].SetRect(9, B - 26, 23, B - 11);
  m_rcItems[kStatus].SetRect(9, 105, R, 147);
  m_rcItems[kNotesLabel].SetRect(28, B - 26, R, B - 5);
  m_rcItems[kNotesView].SetRect(9, 147, W - 9, 270);
  m_rcItems[kStart].SetRect(222, B - 30, 294, B - 8);
  m_rcItems[kRetry].SetRect(222, B - 30, 294, B - 8);
  m_rcItems[kCancel].SetRect(304, B - 30, 376, B - 8);
  // Lies inside kStatus. OnPaint does not draw here: it puts the percentage straight after the
  // status text.
  m_rcItems[kPercent].SetRect(250, 105, R, 147);
  m_rcItems[kProgress].SetRect(9, 122, W - 9, 139);
  m_rcItems[kRestart].SetRect(304, B - 30, 376, B - 8);
  const std::pair<CUpdaterSkinButtonEx*, Item> placed[] = {
      {&m_btnStart, kStart}, {&m_btnRetry, kRetry}, {&m_btnCancel, kCancel}, {&m_btnRestart, kRestart}};
  // WM_SIZE also leads here, possibly before CreateButtons has run, hence the window check.
  for (const auto& [button, item] : placed)
    if (button->m_hWnd) button->MoveWindow(&m_rcItems[item]);
}

// Overlaps go to the lower index: (260, 110) lies in kStatus and kPercent and gives kStatus.
// PtInRect leaves out the right and bottom edges, so (355, 5) is kClose, not kMinimise.
int CDlgUpdate::HitTestItems(POINT client) const {
  for (int i = 0; i < kItemCount; ++i)
    if (m_rcItems[i].PtInRect(client)) return i;
  return -1;
}

void CDlgUpdate::SetLineText(int line, const CString& text) {
  switch (line) {
    case 0: m_strStatus = text; InvalidateRect(&m_rcItems[kStatus]); break;
    case 1: m_strNotesLabel = text; InvalidateRect(&m_rcItems[kNotesLabel]); break;
    case 2: m_strPercent = text; InvalidateRect(&m_rcItems[kPercent]); break;
    default: break;
  }
}

void CDlgUpdate::SetCompact(BOOL compact) {
  // Set before the resize, because SetWindowPos sends WM_SIZE and its handler reads this flag.
  m_bCompact = compact;
  CRect window;
  GetWindowRect(&window);
  const CSize size = BackgroundSize(compact);
  if (size.cx > 0) SetWindowPos(nullptr, window.left, window.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOREDRAW);
  // Must follow the resize, as it measures the client area, and precede ShowNotesView, which reads
  // the kNotesView rectangle.
  LayoutItems();
  if (m_bNotesAvailable) ShowNotesView(!m_bCompact);
  Invalidate(FALSE);
}

// Hides the view by shrinking it to nothing rather than destroying it, so the loaded page is there
// when the dialog expands again.
void CDlgUpdate::ShowNotesView(BOOL show) {
  const HWND view = m_explorer.GetSafeHwnd();
  if (!view) return;
  const CRect& rc = m_rcItems[kNotesView];
  if (show) ::MoveWindow(view, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
  else ::MoveWindow(view, 0, 0, 0, 0, FALSE);
}

// Starts from a common base, with all buttons and the notes view hidden, then adds what the state
// needs. States 0 and 1 force the compact form; 2, 3 and 4 leave m_bCompact alone, so the user's
// choice lasts through a download. The closing SetCompact brings the notes back if they are
// available and the dialog is expanded.
void CDlgUpdate::SetState(int state) {
  m_nState = state;
  LayoutItems();
  for (CUpdaterSkinButtonEx* b : {&m_btnStart, &m_btnRetry, &m_btnRestart, &m_btnCancel})
    if (b->m_hWnd) b->ShowWindow(SW_HIDE);
  ShowNotesView(FALSE);
  const auto show = [](CUpdaterSkinButtonEx& b) {
    if (b.m_hWnd) b.ShowWindow(SW_SHOW);
  };
  switch (state) {
    case 0:
      m_bCompact = TRUE;
      m_bNotesAvailable = FALSE;
      show(m_btnCancel);
      SetLineText(0, LoadUpdateText(114));
      break;
    case 1:
      m_bCompact = TRUE;
      m_bNotesAvailable = TRUE;
      show(m_btnCancel);
      show(m_btnStart);
      if (m_btnStart.m_hWnd) m_btnStart.SetFocus();
      SetLineText(0, LoadUpdateText(103));
      SetLineText(1, LoadUpdateText(116));
      if (CUpdateApp* app = GetUpdateApp()) m_strNotesPage = app->PrepareNotesPage();
      if (!m_strNotesPage.IsEmpty()) m_explorer.Navigate(m_strNotesPage, u"", u"", u"", u"");
      break;
    case 2:
      m_bNotesAvailable = TRUE;
      show(m_btnCancel);
      if (m_btnCancel.m_hWnd) {
        m_btnCancel.ModifyStyle(0, 0x0001);
        m_btnCancel.SetFocus();
      }
      SetLineText(0, LoadUpdateText(106));
      // Text and bar go back to zero so that a retry does not start with the figures of the failed
      // attempt.
      SetLineText(2, u"0%");
      m_fProgress = 0.0f;
      InvalidateRect(&m_rcItems[kProgress]);
      break;
    case 3: {
      m_bNotesAvailable = TRUE;
      show(m_btnRestart);
      if (m_btnRestart.m_hWnd) m_btnRestart.SetFocus();
      // OnPaint appends the percentage to the status in state 3 too; without this the version
      // would be followed by the last "100%".
      SetLineText(2, u"");
      const CString ini = g_strDesFolder + u"/config/zksvr.ini";
      CString version;
      // Missing entries fall back to 1, 0 and 0, so without the ini file the text ends in "1.0.0".
      version.Format(u"%d.%d.%d", int(GetPrivateProfileIntW(u"Version", u"Major", 1, ini)),
                     int(GetPrivateProfileIntW(u"Version", u"Minor", 0, ini)),
                     int(GetPrivateProfileIntW(u"Version", u"ThirdVer", 0, ini)));
      SetLineText(0, LoadUpdateText(108) + version);
      // Brought to the user as far as the desktop allows.
      if (IsIconic()) ShowWindow(SW_SHOWNORMAL);
      SetForegroundWindow();
      BringWindowToTop();
      break;
    }
    case 4:
      // Sets no status text: the line keeps what was last stored, normally the failure reported
      // through WM_UPDATE_STATUS.
      m_bNotesAvailable = TRUE;
      show(m_btnCancel);
      show(m_btnRetry);
      // The keys on Retry, which Return gives too (as Start and Restart have them in theirs).
      if (m_btnRetry.m_hWnd) m_btnRetry.SetFocus();
      break;
    default:
      break;
  }
  SetCompact(m_bCompact);
  Invalidate(FALSE);
}

void CDlgUpdate::StartWorker(int kind) {
  if (kind != 1) return;
  // Cleared before the thread starts, so a flag still set from earlier cannot stop the new job at
  // once.
  if (CUpdateApp* app = GetUpdateApp()) app->m_bCancel = false;
  m_bWorkerRunning = StartUcThread(new CInnerThread(1, 1));
}

// Turns the counts into a bar fraction and a text: 500 of 2000 gives 0.25 and "25%". The text is
// cut, not rounded, so 999 of 1000 shows "99%". A total of 0 is ignored, which also avoids the
// division by zero.
LRESULT CDlgUpdate::OnProgress(WPARAM total, LPARAM done) {
  const unsigned all = unsigned(total);
  if (all == 0) return 0;
  // A count past the total shows 100 % and a full bar, never more.
  const double percent = std::clamp(double(int(done)) * 100.0 / all, 0.0, 100.0);
  m_fProgress = float(percent / 100.0);
  InvalidateRect(&m_rcItems[kProgress], FALSE);
  CString text;
  text.Format(u"%d%%", int(percent));
  m_strPercent = text;
  // The status rectangle, since the percentage is drawn as part of that line.
  InvalidateRect(&m_rcItems[kStatus]);
  return 0;
}

// Ends the dialog at once when no worker runs. Otherwise it only records the result and raises the
// cancel flag; WM_UPDATE_WORKER_ENDED ends the dialog later. A second request is ignored, so the
// first result stands.
void CDlgUpdate::RequestStop(int result) {
  if (!m_bWorkerRunning) {
    EndDialog(result);
    return;
  }
  if (m_bStopping) return;
  m_bStopping = true;
  m_nStopResult = result;
  if (CUpdateApp* app = GetUpdateApp()) {
    // Stored before the notify: a thread waiting on the atomic wakes, compares the value and goes
    // on only if it has changed.
    app->m_bCancel = true;
    app->m_bCancel.notify_all();  // a job may wait on the flag itself
  }
  for (CUpdaterSkinButtonEx* b : {&m_btnStart, &m_btnRetry, &m_btnRestart, &m_btnCancel})
    if (b->m_hWnd) b->EnableWindow(FALSE);
  SetLineText(0, LoadUpdateText(kTextCancelWait));
  SetLineText(2, u"");
}

// Since WM_NCHITTEST answers HTCAPTION, the mouse over the dialog's own surface arrives as
// non-client messages. The drawn buttons are therefore served here: a move records the item under
// the pointer in m_nHotButton and a press acts on it. Returning TRUE swallows the press, which
// would otherwise begin a caption drag.
BOOL CDlgUpdate::PreTranslateMessage(MSG* msg) {
  if (m_explorer.PreTranslateMessage(msg)) return TRUE;  // the page gets no right button
  if (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) {
    CPoint point = msg->pt;
    ScreenToClient(&point);
    switch (msg->message) {
      case WM_NCLBUTTONDOWN:
        if (m_nHotButton == kMinimise) {
          ShowWindow(SW_MINIMIZE);
          // Reset so the button is not drawn highlighted when the window is restored.
          m_nHotButton = -1;
          return TRUE;
        }
        if (m_nHotButton == kClose) {
          RequestStop(IDOK);
          return TRUE;
        }
        if (m_nHotButton == kNotesToggle && m_bNotesAvailable) {
          SetCompact(!m_bCompact);
          return TRUE;
        }
        break;
      case WM_NCMOUSEMOVE: {
        m_nHotButton = HitTestItems(point);
        for (int i : {kMinimise, kClose, kNotesToggle}) InvalidateRect(&m_rcItems[i], FALSE);
        break;
      }
      case WM_KEYDOWN:
        if (msg->wParam == VK_RETURN && !m_bStopping) {
          // Posted, so Return takes the same path through OnWndMsg, with the same guards, as the
          // button.
          if (m_nState == 1) PostMessage(WM_UPDATE_START);
          else if (m_nState == 3) PostMessage(WM_UPDATE_RESTART);
          else if (m_nState == 4) PostMessage(WM_UPDATE_RETRY);
        }
        break;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgUpdate::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // Claims the erase without painting, because OnPaint covers the whole client area; erasing
    // first would flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    // Makes the whole surface a caption, so a window without a title bar can be dragged anywhere.
    case WM_NCHITTEST: answer = HTCAPTION; break;
    case WM_SIZE:
      CDialog::OnWndMsg(msg, wParam, lParam, result);
      LayoutItems();
      ShowNotesView(!m_bCompact);
      Invalidate(FALSE);
      break;
    case WM_CLOSE: break;  // neither the system close nor Escape ends the dialog
    case WM_UPDATE_STATUS:
      // A status whose low word is 0 counts only while downloading; any other is taken in every
      // state. The text is copied here, so the sender's pointer need only be valid while this
      // message is handled.
      if (LOWORD(wParam) != 0 || m_nState == 2) SetLineText(0, CString(reinterpret_cast<const WCHAR*>(lParam)));
      break;
    // While stopping, neither outcome changes the state; the dialog just waits for the worker to
    // end.
    case WM_UPDATE_FINISHED: if (!m_bStopping) SetState(3); break;
    case WM_UPDATE_FAILED: if (!m_bStopping) SetState(4); break;
    case WM_UPDATE_PROGRESS: answer = OnProgress(wParam, lParam); break;
    case WM_UPDATE_START:
    case WM_UPDATE_RETRY:
      // Drops a second start, and a retry pressed before the previous worker's
      // WM_UPDATE_WORKER_ENDED, so two workers never run side by side.
      if (m_bWorkerRunning || m_bStopping) break;
      SetState(2);
      StartWorker(1);
      break;
    case WM_UPDATE_RESTART:
      if (CUpdateApp* app = GetUpdateApp()) {
        CString ignored;
        app->RunStep(ignored, 3);
      }
      EndDialog(IDOK);
      break;
    case WM_UPDATE_CANCEL: RequestStop(IDCANCEL); break;
    case WM_UPDATE_WORKER_ENDED:
      m_bWorkerRunning = false;
      if (m_bStopping) EndDialog(m_nStopResult);
      break;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CDlgUpdate::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const SIZE size{client.Width(), client.Height()};
  CMemDCLy dc(&paint, &client, &size);
  dlg_update::Stretch(&dc, client, m_bCompact ? &m_bmpCompact : &m_bmpExpanded);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(dlg_update::kWhite);

  CFont* old = dc.SelectObject(&m_fontTitle);
  CRect heading(32, 5, client.right, client.bottom);
  dc.DrawText(LoadUpdateText(125), &heading, DT_SINGLELINE);
  // The highlighted picture is the second row of the bitmap, 16 pixels down.
  dlg_update::BlitKeyed(&dc, m_rcItems[kMinimise], &m_bmpMinimise, 0, m_nHotButton == kMinimise ? 16 : 0, 28, 16);
  dlg_update::BlitKeyed(&dc, m_rcItems[kClose], &m_bmpClose, 0, m_nHotButton == kClose ? 16 : 0, 28, 16);
  if (m_bNotesAvailable) {
    // Four pictures side by side, 14 pixels wide: expanded 0, expanded hot 1, compact 2, compact
    // hot 3. Compact and hot thus starts at x = 42.
    const int frame = (m_bCompact ? 2 : 0) + (m_nHotButton == kNotesToggle ? 1 : 0);
    dlg_update::BlitKeyed(&dc, m_rcItems[kNotesToggle], &m_bmpNotes, frame * 14, 0, 14, 15);
  }
  dc.SelectObject(&m_fontText);
  CRect status = m_rcItems[kStatus];
  switch (m_nState) {
    case 0: dc.DrawText(m_strStatus, &status, DT_SINGLELINE); break;
    case 1: {
      dc.DrawText(m_strStatus, &status, DT_SINGLELINE);
      dc.SelectObject(&m_fontLabel);
      CRect label = m_rcItems[kNotesLabel];
      dc.DrawText(m_strNotesLabel, &label, DT_SINGLELINE);
      break;
    }
    case 4: {
      // A failure says what failed and why, on as many lines as it needs; the text grows upward
      // from the bottom of the status area into the empty band under the heading, so it never
      // meets the notes or the buttons. The percentage of the download belongs to no failure.
      const UINT format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
      // Only the width matters on input; DT_CALCRECT fills in the height the wrapped text needs.
      CRect need(status.left, 0, m_rcItems[kProgress].right, 0);
      dc.DrawText(m_strStatus, &need, format | DT_CALCRECT);
      // The status bottom is 147, so text 60 high starts at 87; text 150 high would start at -3
      // and is held at 34, with its end cut off.
      CRect text(status.left, std::max(dlg_update::kFailureTop, int(status.bottom) - need.Height()),
                 m_rcItems[kProgress].right, status.bottom);
      dc.DrawText(m_strStatus, &text, format);
      dc.SelectObject(&m_fontLabel);
      CRect label = m_rcItems[kNotesLabel];
      dc.DrawText(m_strNotesLabel, &label, DT_SINGLELINE);
      break;
    }
    case 2:
    case 3: {
      dc.DrawText(m_strStatus + u" " + m_strPercent, &status, DT_SINGLELINE);
      const CRect& bar = m_rcItems[kProgress];
      dc.FillSolidRect(&bar, dlg_update::kBarFill);
      CBrush frame;
      frame.CreateSolidBrush(dlg_update::kBarFrame);
      dc.FrameRect(&bar, &frame);
      // One pixel is kept for the frame on each side. In a client 388 wide the bar runs from 9 to
      // 379: at 0.5 the fill ends at 9 + int(369 * 0.5) = 193, at 1.0 at 378, just inside the
      // frame.
      const int right = bar.left + int(double(bar.Width() - 1) * m_fProgress);
      if (right > bar.left + 1)
        dlg_update::Stretch(&dc, CRect(bar.left + 1, bar.top + 1, right, bar.bottom - 1), &m_bmpProgress);
      dc.SelectObject(&m_fontLabel);
      CRect label = m_rcItems[kNotesLabel];
      dc.DrawText(m_strNotesLabel, &label, DT_SINGLELINE);
      break;
    }
    default: break;
  }
  dc.SelectObject(old);
}
