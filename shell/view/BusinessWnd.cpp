/*
 * Keeps one process-wide active window and the resources business windows share, and gives each
 * window its frame, caption button and saved state. A mouse press is seen first in
 * PreTranslateMessage, which makes the window active before a child handles it; button clicks and
 * menu commands then leave as requests posted to the parent instead of being carried out here.
 * State travels as a byte record: GetLayoutRecord fills it, Save copies it behind a tag byte and
 * SetLayoutRecord takes it back. The shared resources are to be loaded before a window is created,
 * because OnCreate takes the close button's picture from them.
 */
#include "shell/view/BusinessWnd.h"

#include <algorithm>
#include <cstring>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/LangMenu.h"
#include "platform/win/Clock.h"

namespace {

IBusinessWnd* g_active = nullptr;

// A function-local static is built on first use, so a hook can be set or asked for whatever the
// order in which static objects are constructed.
ActiveWindowHook& Hook() {
  static ActiveWindowHook hook;
  return hook;
}

COLORREF BusinessWndPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

constexpr DWORD kQueryPeriodMs = 5000;

}  // namespace

// ---------------------------------------------------------------- layout record

int BusinessWndLayoutRecord::Get(int offset) const {
  // All four bytes must lie inside: in a 24-byte record offset 20 is read (20 + 4 = 24), offset 21
  // answers 0. The negative test comes first because a cast to size_t could wrap to a small sum:
  // -1 + 4 gives 3.
  if (offset < 0 || std::size_t(offset) + 4 > bytes.size()) return 0;
  const std::uint8_t* p = bytes.data() + offset;
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
  // shift into a sign bit; FF FF FF FF comes back as -1.
  return int(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

void BusinessWndLayoutRecord::Set(int offset, int value) {
  if (offset < 0) return;
  // Growing fills the gap with zeros: offset 48 in a 24-byte record makes it 52 bytes long with
  // bytes 24 to 47 zero. The total-size field is not touched, so whoever adds a payload must write
  // that field too.
  if (bytes.size() < std::size_t(offset) + 4) bytes.resize(std::size_t(offset) + 4, 0);
  for (int i = 0; i < 4; ++i) bytes[std::size_t(offset + i)] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

void FreeLayoutRecord(BusinessWndLayoutRecord* record) { delete record; }

// ---------------------------------------------------------------- the active window

IBusinessWnd* GetActiveBusinessWnd() { return g_active; }

namespace {
HWND g_businessWndCommandState = nullptr;
}  // namespace

HWND GetCommandStateWnd() { return g_businessWndCommandState; }
void SetCommandStateWnd(HWND wnd) { g_businessWndCommandState = wnd; }
void ReportCommandState(UINT id, BOOL checked) {
  if (g_businessWndCommandState && ::IsWindow(g_businessWndCommandState))
    ::SendMessageW(g_businessWndCommandState, 0x403, WPARAM(id), checked ? 1 : 0);
}

void SetActiveWindowHook(ActiveWindowHook hook) { Hook() = std::move(hook); }

IBusinessWnd* SetActiveBusinessWnd(IBusinessWnd* wnd, bool takeKeyboard) {
  // A chart made active again is announced again (the chart menu follows it).
  if (wnd && wnd == g_active && wnd->GetKind() != kBusinessKindKLine) return g_active;
  IBusinessWnd* previous = g_active;
  // Set before anything is repainted or focused: DrawFrame compares this pointer with its own
  // window, so the old frame, the new frame and the handlers run by SetFocus find the new state.
  g_active = wnd;
  if (previous && previous->m_hWnd) previous->Invalidate(FALSE);
  if (wnd && wnd->m_hWnd) {
    if (takeKeyboard) wnd->SetFocus();
    wnd->Invalidate();
    // Told last, so the hook runs with the pointer switched and the focus already moved.
    if (Hook()) Hook()(wnd);
  }
  return previous;
}

// ---------------------------------------------------------------- shared resources

BusinessWndResources& GetBusinessWndResources() {
  static auto* resources = new BusinessWndResources;  // lives as long as the main view uses it
  return *resources;
}

void LoadBusinessWndResources() {
  BusinessWndResources& r = GetBusinessWndResources();
  // The image list's handle marks the whole set as loaded; FreeBusinessWndResources deletes the
  // list, which is what lets a later call load again.
  if (r.images.GetSafeHandle()) return;
  r.images.Create(24, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  CBitmap strip;
  if (strip.LoadBitmap(133)) r.images.Add(&strip, 0xFF00FF);
  r.bitmap137.LoadBitmap(137);
  r.bitmap136.LoadBitmap(136);
  r.bitmap138.LoadBitmap(138);
  r.menu = LoadLangMenu(143);
}

void FreeBusinessWndResources() {
  BusinessWndResources& r = GetBusinessWndResources();
  r.images.DeleteImageList();
  r.bitmap136.DeleteObject();
  r.bitmap137.DeleteObject();
  r.bitmap138.DeleteObject();
  if (r.menu) r.menu->DestroyMenu();
  r.menu = nullptr;
}

// ---------------------------------------------------------------- the window

IBusinessWnd::IBusinessWnd(ITreeNode* parentNode) : ITreeNode(parentNode), m_dwLastQueryTick(GetTickCount()) {
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, u"宋体");
}

IBusinessWnd::~IBusinessWnd() {
  if (m_btnMax.m_hWnd) m_btnMax.DestroyWindow();
  if (m_btnClose.m_hWnd) m_btnClose.DestroyWindow();
  // The derived part is already gone here, so the messages DestroyWindow sends end in this class's
  // handlers. A derived window that needs its own WM_DESTROY handling has to be destroyed before
  // the delete.
  if (m_hWnd) DestroyWindow();
  if (g_active == this) g_active = nullptr;
  m_font.DeleteObject();
}

void IBusinessWnd::Layout() {
  if (!m_hWnd) return;
  // The area is only copied, not overwritten, so a restored window still has its place in the tree
  // to go back to.
  CRect rc(area);
  if (m_bMaximized)
    if (HWND parentWnd = ::GetParent(m_hWnd)) ::GetClientRect(parentWnd, &rc);
  MoveWindow(&rc, TRUE);
}

BOOL IBusinessWnd::Show(int showCommand) { return m_hWnd ? ShowWindow(showCommand) : FALSE; }

// Must equal what Save returns: the tag byte and the 24-byte header, 25 in all. A kind whose
// record has a payload has to override this too, or CMainView::SavePage refuses the page for the
// mismatch.
int IBusinessWnd::GetSaveSize() { return 1 + BusinessWndLayoutRecord::kHeaderSize; }

int IBusinessWnd::Save(BYTE* out, int* nextIndex) {
  if (!out || !nextIndex) return 0;
  BusinessWndLayoutRecord* record = GetLayoutRecord();
  if (!record) return 0;
  // The counter is shared by the whole tree walk, so windows are numbered in the order they are
  // saved, from the caller's starting value.
  record->Set(BusinessWndLayoutRecord::kNodeIndex, (*nextIndex)++);
  // Never more than the record holds, whatever its total-size field claims.
  const int total = std::clamp(record->Get(BusinessWndLayoutRecord::kTotalSize), 0, int(record->bytes.size()));
  // The tag 1 tells a reader that a window record follows rather than a bar. The caller's buffer
  // must hold GetSaveSize() bytes; nothing here checks its length.
  out[0] = 1;
  std::memcpy(out + 1, record->bytes.data(), std::size_t(total));
  FreeLayoutRecord(record);
  return total + 1;
}

BOOL IBusinessWnd::Activate() {
  if (!m_hWnd) return FALSE;
  SetActiveBusinessWnd(this);
  return TRUE;
}

BusinessWndLayoutRecord* IBusinessWnd::GetLayoutRecord() {
  auto* record = new BusinessWndLayoutRecord;
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindPlain);
  record->Set(BusinessWndLayoutRecord::kNodeIndex, 0);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  return record;
}

void IBusinessWnd::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  // A header of another size is read as a zeroed 24-byte header holding only the bytes the
  // record has: Get answers 0 beyond them.
  m_bLinkage = record->Get(BusinessWndLayoutRecord::kLinkage);
  m_bMaximized = record->Get(BusinessWndLayoutRecord::kMaximized);
  UpdateCaptionButtons();
  Layout();
}

BOOL IBusinessWnd::OnPeriodicQuery() {
  const DWORD now = GetTickCount();
  // Unsigned subtraction survives the tick counter's wrap: last 0xFFFFFF00 and now 0x00001300
  // differ by 0x1400, 5120 ms, so the answer is TRUE.
  if (DWORD(now - m_dwLastQueryTick) < kQueryPeriodMs) return FALSE;
  m_dwLastQueryTick = now;
  return TRUE;
}

void IBusinessWnd::UpdateCaptionButtons() {
  CConfig* config = CConfig::GetInstance();
  const bool white = config->IsWhiteStyle();
  const CString picture =
      config->GetImageDir() + (m_bMaximized ? u"BusinessWnd_Restore.png" : u"BusinessWnd_Max.png");
  m_btnMax.m_image.SetImage(picture, 2, CImageObj::kSideBySide, u"png");
  if (white) {
    if (CBitmap* close = CColorManager::GetInstance()->GetBitmap(16); close && close->m_hObject)
      m_btnClose.SetPictureBitmap(*close, 8, 8, FALSE);
    if (m_btnClose.m_hWnd) m_btnClose.Invalidate(FALSE);
  } else {
    m_btnClose.SetPictureBitmap(GetBusinessWndResources().bitmap136, 8, 8, FALSE);
  }
  m_btnMax.m_clrBackground = white ? 0xFFFFFF : 0x1A1A1A;
  m_btnMax.m_clrPressedBackground = white ? 0xF5F5F5 : 0x141414;
  m_btnMax.m_clrText = m_btnMax.m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
  m_btnMax.m_clrArrowFill = white ? 0x000000 : 0xFFFFFF;
  m_btnMax.m_clrArrowOutline = white ? 0x646464 : 0xC8C8C8;
  // The old brush handle is released before a new one is created in the same object, since this
  // method runs more than once per window. Colours are 0x00BBGGRR: 0xCBC4B9 is red B9, green C4,
  // blue CB.
  m_btnMax.m_brFrame.DeleteObject();
  m_btnMax.m_brFrame.CreateSolidBrush(white ? 0xCBC4B9 : 0x4C4C4C);
  if (m_btnMax.m_hWnd) m_btnMax.Invalidate(TRUE);
}

void IBusinessWnd::PostRequest(int request) {
  ::PostMessageW(::GetParent(m_hWnd), WM_BUSINESS_REQUEST, WPARAM(request), reinterpret_cast<LPARAM>(this));
}

bool IBusinessWnd::KeyboardStaysWith(HWND pressed) const {
  const HWND focus = ::GetFocus();
  if (!focus || !pressed || pressed == m_hWnd || !::IsChild(m_hWnd, pressed)) return false;
  // The pressed child has it, one of its parts has it (a list's editor), or the part of this
  // window that has it holds the pressed child (a combo box holding its edit).
  return focus == pressed || ::IsChild(pressed, focus) || (::IsChild(m_hWnd, focus) && ::IsChild(focus, pressed));
}

BOOL IBusinessWnd::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_MOUSELEAVE:
      // Leave tracking is one-shot: clearing the flag makes the next WM_MOUSEMOVE ask for it
      // again.
      m_bTrackingLeave = FALSE;
      m_nHotButton = -1;
      m_bButtonPressed = FALSE;
      Invalidate();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Activation comes before the child under the pointer handles the press. A press on a child
      // that holds the keyboard or took it with the press (a box, a grid cell's editor, a list)
      // leaves it there; a press anywhere else gives this window the keyboard, and a child that
      // takes it on its press (the chart surface, a grid) takes it from there.
      SetActiveBusinessWnd(this, !KeyboardStaysWith(msg->hwnd));
      if (m_nHotButton != -1) {
        m_bButtonPressed = TRUE;
        Invalidate();
      }
      break;
    case WM_LBUTTONUP:
      // A click counts only when the press began on a hot button and the pointer is on one at
      // release; leaving the window in between clears both.
      if (m_bButtonPressed && m_nHotButton != -1) {
        if (m_nHotButton == 0) PostRequest(m_bMaximized ? kRequestRestore : kRequestMaximize);
        else if (m_nHotButton == 1) PostRequest(kRequestClose);
        Invalidate();
      }
      m_bButtonPressed = FALSE;
      break;
    case WM_KEYDOWN:
      if (msg->wParam == VK_ESCAPE) PostRequest(kRequestEscape);
      break;
    default: break;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL IBusinessWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE: answer = OnCreate(); break;
    case WM_SIZE: OnSize(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Default();
      Invalidate(FALSE);
      break;
    case WM_MOUSEMOVE: {
      if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTrackingLeave = TRUE;
      }
      const CPoint p(lParam);
      const int hot = m_rcCaption[0].PtInRect(p) ? 0 : m_rcCaption[1].PtInRect(p) ? 1 : -1;
      if (hot != m_nHotButton) {
        m_nHotButton = hot;
        Invalidate(FALSE);
      }
      Default();
      break;
    }
    case WM_RBUTTONDOWN: break;  // the base window shows no menu
    // 0x464 is also the number of WM_BUSINESS_REQUEST. Sent to this window it is the button's
    // click, while the request goes to the parent, so the receiver keeps the two meanings apart.
    case WM_BUSINESS_MAX_BUTTON: PostRequest(m_bMaximized ? kRequestRestore : kRequestMaximize); break;
    case WM_BUSINESS_CLOSE_BUTTON: PostRequest(kRequestClose); break;
    case WM_USER + 1:
      if (wParam == 16) Invalidate(TRUE);  // the configuration's colours changed
      answer = 1;
      break;
    case WM_DESTROY:
      Default();
      if (g_active == this) SetActiveBusinessWnd(nullptr);
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

BOOL IBusinessWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case 33385: PostRequest(kRequestClose); return TRUE;
    case 33229: PostRequest(kRequestQuoteWindow); return TRUE;
    case 33233: PostRequest(kRequestKLineChart); return TRUE;
    case 33232: PostRequest(kRequestIntradayChart); return TRUE;
    case 33231: PostRequest(kRequestTickChart); return TRUE;
    case 33393: PostRequest(kRequestSplitHorizontally); return TRUE;
    case 33394: PostRequest(kRequestSplitVertically); return TRUE;
    case 33228:
      if (GetKind() == kBusinessKindQuoteBoard) PostMessage(WM_QUOTE_BOARD_REQUEST, 0, 0);
      else PostRequest(kRequestQuoteBoard);
      return TRUE;
    case 33237: return TRUE;  // news: nothing
    case 33236:
    case 33418:
    case 33419:
    case 33420:
    case 33421: ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, id, 0); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

int IBusinessWnd::OnCreate() {
  if (Default() == -1) return -1;
  m_btnMax.Create(u"", CRect(), this, BUSINESS_MAX_BUTTON_ID, WM_BUSINESS_MAX_BUTTON);
  m_btnMax.m_image.SetImage(CConfig::GetInstance()->GetImageDir() + u"kline-btn-list.png", 2, CImageObj::kSideBySide,
                            u"png");
  m_btnClose.Create(u"", m_rcCaption[1], this, BUSINESS_CLOSE_BUTTON_ID, WM_BUSINESS_CLOSE_BUTTON);
  m_btnClose.SetPictureBitmap(GetBusinessWndResources().bitmap136, 12, 12, FALSE);
  m_btnClose.ShowWindow(SW_HIDE);
  UpdateCaptionButtons();
  return 0;
}

void IBusinessWnd::OnSize() {
  Default();
  CRect client;
  GetClientRect(&client);
  // A 14 x 14 px square in the top right corner: a client 300 px wide gives left 282, right 296,
  // top 1, bottom 15.
  m_rcCaption[0].SetRect(client.Width() - 18, 1, client.Width() - 4, 15);
  if (!m_bShowCaptionButtons) {
    m_rcCaption[0].SetRectEmpty();
    m_btnMax.ShowWindow(SW_HIDE);
  } else {
    m_btnMax.ShowWindow(SW_SHOW);
  }
  // Over the window's own children (a chart's screen fills the client area), so it stays
  // visible and takes the clicks.
  m_btnMax.SetWindowPos(&CWnd::wndTop, m_rcCaption[0].left, m_rcCaption[0].top, m_rcCaption[0].Width(),
                        m_rcCaption[0].Height(), SWP_NOACTIVATE);
}

void IBusinessWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  DrawFrame(&dc, client);
}

void IBusinessWnd::DrawFrame(CDC* dc, const CRect& client) {
  CBrush brush(BusinessWndPalette(1));
  CBrush* oldBrush = dc->SelectObject(&brush);
  const bool activeFrame = g_active == this && m_bHighlightWhenActive;
  CPen framePen(PS_SOLID, 1, BusinessWndPalette(activeFrame ? 3 : 2));
  CPen* oldPen = dc->SelectObject(&framePen);
  if (m_bDrawFrame) dc->Rectangle(&client);
  CFont* oldFont = dc->SelectObject(&m_font);
  dc->SetTextColor(0xFFFFFF);
  dc->SetBkMode(TRANSPARENT);
  CPen markerPen(PS_SOLID, 1, BusinessWndPalette(166));
  dc->SelectObject(&markerPen);
  if (m_bDropMarkerShown && GetKind() == kBusinessKindQuoteBoard) {
    dc->FillSolidRect(&m_rcDropMarker[0], BusinessWndPalette(90));
    dc->FillSolidRect(&m_rcDropMarker[1], BusinessWndPalette(90));
    dc->MoveTo(m_rcDropMarker[0].left, m_rcDropMarker[0].top);
    dc->LineTo(m_rcDropMarker[0].right, m_rcDropMarker[0].top);
  }
  // The original objects go back before the local pens and brush are destroyed, since a GDI object
  // must not be deleted while it is selected. oldPen comes from the first pen selection; the frame
  // pen returned by the second one is not kept.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldFont);
  dc->SelectObject(oldBrush);
}
