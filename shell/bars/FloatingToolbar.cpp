/*
 * Shows a layered pop-up strip that slides over the top edge of the screen and turns clicks into
 * menu popups or posted commands. One array of cell rectangles, filled by Layout, serves painting,
 * hit testing and the tips, and m_bDemoImages picks the command table behind pictures and tips. A
 * first pointer move starts a slide down and asks for a leave notice; the notice starts the slide
 * up, and a timer moves the window step by step. Language and environment notices reload the
 * texts, and an environment change also rebuilds the pictures before the tips are refreshed.
 */
#include "shell/bars/FloatingToolbar.h"

#include <cmath>

#include "controls/BufferedPaint.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/WinApp.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace {

// Out of 255, so the bar is about 85 percent opaque.
constexpr BYTE kFloatingBarOpacity = 216;
// Both rows of cells start here; the space to the left is for the logo.
constexpr int kFloatingBarMenuLeft = 90;
constexpr int kFloatingBarLogoX = 25, kFloatingBarLogoY = 10;
constexpr int kFloatingBarImageSize = 15;
// COLORREF holds blue, green, red from the high byte down, so 0x00FFFF is yellow and 0x0000FF is
// red.
constexpr COLORREF kFloatingBarFill = 0xFFFFFF;
constexpr COLORREF kFloatingBarFrame = 0x00FFFF;
constexpr COLORREF kFloatingBarRed = 0x0000FF;
constexpr COLORREF kFloatingBarBlack = 0x000000;
constexpr COLORREF kFloatingBarHotCell = 0x141414;
// The first cell's bitmap has grey as its transparent colour; the others have magenta.
constexpr COLORREF kFloatingBarFirstMask = 0xC0C0C0;
constexpr COLORREF kFloatingBarMask = 0xFF00FF;
constexpr int kFloatingBarKindLanguage = 23;
constexpr int kFloatingBarKindEnvironment = 26;
// OnLButtonDown matches this title by its loaded text, not by its id.
constexpr UINT kFloatingBarAnalysisTitle = 4168;
constexpr UINT kFloatingBarMenuTitles[CFloatingToolbar::kMenuCount] = {4174, 50267, 4177, 4179, 4180};

// A cell's index ties together its rectangle, picture, tip and tool id, so the order here is the
// order on the bar. The first nine cells are the same in both tables. The row counts must equal
// kRealCommandCount and kDemoCommandCount: CommandCells reports those constants, and loops over a
// shorter table would read past its end.
constexpr CFloatingToolbar::CommandCell kFloatingBarRealCells[] = {
    {33226, 201, 5000, false},  {51054, 202, 63503, true}, {51061, 203, 63513, true}, {51062, 205, 63515, true},
    {33235, 211, 40056, true},  {33237, 206, 64310, true}, {33429, 207, 43006, true}, {33424, 200, 64312, true},
    {33428, 198, 4774, false},  {51056, 208, 7072, true},  {51063, 209, 33345, true}, {51055, 210, 15003, true},
};
constexpr CFloatingToolbar::CommandCell kFloatingBarDemoCells[] = {
    {33226, 201, 5000, false}, {51054, 202, 63503, true}, {51061, 203, 63513, true}, {51062, 205, 63515, true},
    {33235, 211, 40056, true}, {33237, 206, 64310, true}, {33429, 207, 43006, true}, {33424, 200, 64312, true},
    {33428, 198, 4774, false}, {51055, 210, 15003, true}, {51064, 192, 60739, true},
};

bool FloatingBarDemo() { return CConfig::GetInstance()->IsDemo(); }

}  // namespace

// The returned table is static, so callers may keep the pointer; a null `count` is accepted.
const CFloatingToolbar::CommandCell* CFloatingToolbar::CommandCells(bool demo, int* count) {
  if (count) *count = demo ? kDemoCommandCount : kRealCommandCount;
  return demo ? kFloatingBarDemoCells : kFloatingBarRealCells;
}

CFloatingToolbar::CFloatingToolbar() {
  ReloadTexts();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_bmpLogo.LoadBitmap(kLogoBitmap);
  // A configured picture wins; an empty entry falls back to the one in the program folder.
  CString logo = CClientConfig::GetInstance()->GetPicturePath(8);
  if (logo.IsEmpty()) logo = GetProgramFolder() + u"img/f11-logo.png";
  // A missing logo leaves the place empty.
  if (!LoadImageFromFile(logo, &m_pLogo)) m_pLogo = nullptr;
  // Must be set before RebuildImages, which chooses its table by this flag.
  m_bDemoImages = FloatingBarDemo();
  RebuildImages();
}

// The window goes first, while the members its message handlers use still exist. The logo is a raw
// pointer owned by this object.
CFloatingToolbar::~CFloatingToolbar() {
  if (m_hWnd) DestroyWindow();
  delete m_pLogo;
}

BOOL CFloatingToolbar::Create(CWnd* parent) {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and the logo's double click would
  // not work.
  const WCHAR* cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_LAYERED, cls, u"", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, RECT{0, 0, kWidth, kHeight},
                nullptr, 0))
    return FALSE;
  // For a top-level window this index sets the owner, not a parent: the bar stays above the frame
  // in the z-order and keeps screen coordinates. Owner() reads the same value back.
  if (parent)
    if (CWnd* top = parent->GetTopLevelParent()) ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, LONG_PTR(top->m_hWnd));
  // A layered window stays invisible, even when shown, until its attributes have been set.
  SetLayeredWindowAttributes(m_hWnd, 0, kFloatingBarOpacity, LWA_ALPHA);
  // Fills the rectangles that the tools below are registered with.
  Layout();
  // On failure here the window already exists; it stays until the destructor destroys it.
  if (!m_tip.Create(this, TTS_ALWAYSTIP)) return FALSE;
  int count = 0;
  CommandCells(m_bDemoImages, &count);
  for (int k = 0; k < count; ++k)
    m_tip.AddTool(this, m_strTips[k], &m_rcCells[kMenuCount + k], kFirstToolId + UINT(k));
  // True for the real table (12 > 11): tool 12345 + 11 = 12356 then exists. The environment notice
  // adds or deletes that tool by this flag.
  m_bExtraTool = count > kDemoCommandCount;
  m_tip.Activate(TRUE);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  if (CDict* dict = CData::GetInstance()->GetDict()) dict->AddWnd(m_hWnd);
  return TRUE;
}

void CFloatingToolbar::ReloadTexts() {
  for (int i = 0; i < kMenuCount; ++i) m_strMenuTitles[i] = LoadLangString(kFloatingBarMenuTitles[i]);
  int count = 0;
  const CommandCell* cells = CommandCells(m_bDemoImages, &count);
  // Clears all slots, not just those refilled, so a change from 12 to 11 cells leaves no old tip
  // behind in slot 11.
  for (CString& tip : m_strTips) tip.Empty();
  for (int k = 0; k < count; ++k)
    m_strTips[k] = cells[k].lexoraTip ? LoadTextRes(cells[k].tip) : LoadLangString(cells[k].tip);
}

// Refills the list from the table m_bDemoImages selects, so the flag has to be up to date before
// the call. Image k must belong to cell k because OnPaint draws by index.
void CFloatingToolbar::RebuildImages() {
  m_images.DeleteImageList();
  m_images.Create(kFloatingBarImageSize, kFloatingBarImageSize, ILC_COLOR24 | ILC_MASK, 0, 2);
  int count = 0;
  const CommandCell* cells = CommandCells(m_bDemoImages, &count);
  for (int k = 0; k < count; ++k) {
    CBitmap bitmap;
    bitmap.LoadBitmap(cells[k].image);
    // A missing picture keeps its place in the list, so image k stays the picture of cell k.
    if (m_images.Add(&bitmap, k == 0 ? kFloatingBarFirstMask : kFloatingBarMask) < 0) {
      CBitmap blank;
      blank.CreateBitmap(kFloatingBarImageSize, kFloatingBarImageSize, 1, 32, nullptr);
      m_images.Add(&blank, kFloatingBarMask);
    }
  }
}

void CFloatingToolbar::UpdateTools() {
  // Layout runs once in Create before the tip window exists; there is nothing to update then.
  if (!m_tip.m_hWnd) return;
  int count = 0;
  CommandCells(m_bDemoImages, &count);
  for (int k = 0; k < count; ++k) {
    m_tip.UpdateTipText(m_strTips[k], this, kFirstToolId + UINT(k));
    m_tip.SetToolRect(this, kFirstToolId + UINT(k), &m_rcCells[kMenuCount + k]);
  }
}

// Sets the title row above the command row and passes the new rectangles to the tips. With a
// client width of 700, left is 90 and width is (699 - 90) / 5 = 121: title 0 spans 90 to 203,
// title 1 starts at 211. Command cells are 24 wide at a pitch of 32, so cell 11 spans 442 to 466.
// All twelve are placed in the demo environment too.
void CFloatingToolbar::Layout() {
  CRect client;
  GetClientRect(&client);
  const int left = client.left + kFloatingBarMenuLeft;
  const int width = (client.right - 1 - left) / kMenuCount;
  for (int i = 0; i < kMenuCount; ++i) m_rcCells[i].SetRect(left + i * width, 5, left + i * width + width - 8, 25);
  for (int k = 0; k < kCellCount - kMenuCount; ++k)
    m_rcCells[kMenuCount + k].SetRect(left + 32 * k, 26, left + 32 * k + 24, 48);
  UpdateTools();
}

// The rows do not overlap (5 to 25, 26 to 48), so at most one cell matches. The 8-pixel gaps
// between neighbours give -1.
int CFloatingToolbar::HitCell(POINT client) const {
  for (int i = 0; i < kCellCount; ++i)
    if (m_rcCells[i].PtInRect(client)) return i;
  return -1;
}

int CFloatingToolbar::GetCommandCount() const {
  int count = 0;
  CommandCells(m_bDemoImages, &count);
  return count;
}

// Reads the environment at the time of the call. An index past its table gives 0, as k = 11 does
// in demo, and a click there then posts nothing.
UINT CFloatingToolbar::GetCellCommand(int k) const {
  int count = 0;
  const CommandCell* cells = CommandCells(FloatingBarDemo(), &count);
  return k >= 0 && k < count ? cells[k].command : 0;
}

// The size comes from the bitmap resource, centred vertically: a picture 30 high in a client 50
// high starts at 10. Without the bitmap both sizes are 0, and the empty rectangle contains no
// point.
CRect CFloatingToolbar::GetLogoRect() const {
  CRect client;
  GetClientRect(&client);
  BITMAP info{};
  if (m_bmpLogo.GetSafeHandle()) const_cast<CBitmap&>(m_bmpLogo).GetBitmap(&info);
  const int top = client.top + (client.Height() - info.bmHeight) / 2;
  return CRect(5, top, 5 + info.bmWidth, top + info.bmHeight);
}

void CFloatingToolbar::CenterIn(int left, int right) {
  if (!m_hWnd || !IsWindowVisible()) return;
  CRect rc;
  GetWindowRect(&rc);
  // Between 0 and 1920 the bar's left edge lands at (1920 - 700) / 2 = 610. Keeping the current
  // top leaves a running slide undisturbed.
  SetWindowPos(nullptr, (left + right - kWidth) / 2, rc.top, kWidth, rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- sliding

int CFloatingToolbar::SlideDownSpeed(int top) {
  // The speed loses one pixel per tick, so a start of v covers about v(v + 1) / 2. For a hidden
  // bar at -45 this gives int(sqrt(90)) = 9, and 9 + 8 + ... + 1 is exactly 45: nine ticks.
  const float distance = float(std::max(0, -top));
  return int(std::sqrt(2.0f * distance));
}

int CFloatingToolbar::SlideUpSpeed(int bottom) {
  // The mirror case: a bottom at 50 has 45 pixels to go and gives -9. A bar already at or above
  // the strip gives 0, which SlideStep ends at its first tick.
  const float distance = float(std::max(0, bottom - kVisibleStrip));
  return -int(std::sqrt(2.0f * distance));
}

void CFloatingToolbar::StartSlide(int speed) {
  m_nSlide = speed;
  // Setting a timer id that is already running replaces it, so a change of direction needs no
  // KillTimer.
  SetTimer(kTimerSlide, 20, nullptr);
}

// Works from the present position, so a slide can be reversed halfway with a speed that fits the
// distance left.
void CFloatingToolbar::Slide(BOOL down) {
  if (!m_hWnd) return;
  CRect rc;
  GetWindowRect(&rc);
  StartSlide(down ? SlideDownSpeed(rc.top) : SlideUpSpeed(rc.bottom));
}

void CFloatingToolbar::SlideStep() {
  CRect rc;
  GetWindowRect(&rc);
  const int height = rc.Height();
  bool done = false;
  if (m_nSlide > 0) {
    int top = rc.top + m_nSlide;
    if (top >= 0) top = 0;
    SetWindowPos(nullptr, rc.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (top != 0) {
      // Stops slowing at 1: a speed of 0 would count as idle and end the slide before the edge.
      // Any distance left over is covered one pixel at a time.
      if (m_nSlide > 1) --m_nSlide;
    } else {
      done = true;
    }
  } else if (m_nSlide < 0) {
    int top = rc.top + m_nSlide;
    // The upper limit is 5 - 50 = -45 for the normal height, where the lower 5 pixels remain on
    // the screen.
    if (top <= kVisibleStrip - height) top = kVisibleStrip - height;
    SetWindowPos(nullptr, rc.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (top + height != kVisibleStrip) {
      if (m_nSlide < -1) ++m_nSlide;
    } else {
      done = true;
    }
  } else {
    done = true;
  }
  if (done) {
    m_nSlide = 0;
    KillTimer(kTimerSlide);
  }
}

// ---------------------------------------------------------------- messages

void CFloatingToolbar::SetHot(int hot) {
  // Moves within one cell cause no repaint.
  if (hot == m_nHot) return;
  m_nHot = hot;
  Invalidate(FALSE);
}

BOOL CFloatingToolbar::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd) {
    if (msg->message == WM_MOUSEMOVE) {
      // Each move re-arms the leave notice once the last one came: a pointer that stays over the
      // strip after a leave still brings the bar down again.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = TRUE;
        // Runs once per arming, not on each move, so the slide's speed is not restarted while the
        // pointer travels over the bar.
        Slide(TRUE);
      }
      SetHot(HitCell(CPoint(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam))));
    }
    // A tooltip control follows the pointer through the mouse messages passed to it.
    if (m_tip.m_hWnd) m_tip.RelayEvent(msg);
  }
  return CWnd::PreTranslateMessage(msg);
}

CWnd* CFloatingToolbar::Owner() const {
  HWND owner = HWND(::GetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT));
  return owner ? CWnd::FromHandle(owner) : nullptr;
}

// A title cell opens the main menu's popup below itself; a command cell posts its command. The hot
// cell is set directly here, so the closing Invalidate shows it.
void CFloatingToolbar::OnLButtonDown(POINT client) {
  m_nHot = HitCell(client);
  if (m_nHot >= 0 && m_nHot < kMenuCount) {
    const int i = m_nHot;
    IBusinessWnd* active = GetActiveBusinessWnd();
    const bool analysis = m_strMenuTitles[i] == LoadLangString(kFloatingBarAnalysisTitle);
    CMainView* view = GetMainView();
    HMENU mainMenu = view ? view->GetMainMenu() : nullptr;
    // The analysis title opens its popup only while the active page is a K-line window; the other
    // titles need just the main menu.
    if ((!analysis || (active && active->GetKind() == kBusinessKindKLine)) && mainMenu) {
      // The cells follow the menu bar's slots: the analysis popup stands at slot 2 while a chart
      // is active, so every cell keeps its own popup.
      const int slot = view->m_nMenuSlots[i];
      if (HMENU popup = slot >= 0 ? ::GetSubMenu(mainMenu, slot) : nullptr) {
        CPoint at(m_rcCells[i].left, m_rcCells[i].bottom);
        ClientToScreen(&at);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, m_hWnd, nullptr);
      }
    }
  } else if (m_nHot >= kMenuCount) {
    const UINT command = GetCellCommand(m_nHot - kMenuCount);
    if (command) {
      // Posted, so the command runs after this click has been handled.
      if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
      if (CWnd* owner = Owner()) owner->SetActiveWindow();
      // The next move over the bar arms the leave notice again and starts a slide down.
      m_bTracking = FALSE;
    }
  }
  Invalidate(FALSE);
}

void CFloatingToolbar::OnLButtonDblClk(POINT client) {
  if (!GetLogoRect().PtInRect(client)) return;
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
    main->PostMessage(WM_COMMAND, MAKEWPARAM(kCommandLeaveFullScreen, 0), 0);
}

BOOL CFloatingToolbar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  switch (msg) {
    case WM_SIZE:
      Layout();
      break;
    case WM_TIMER:
      if (wParam == kTimerSlide) {
        SlideStep();
        if (result) *result = 0;
        return TRUE;
      }
      break;
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      m_nHot = -1;
      Slide(FALSE);
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_COMMAND:
      // A command chosen from a cell's popup goes to the frame, as the menu bar's would.
      if (CWnd* owner = Owner(); owner && owner->m_hWnd) {
        owner->PostMessage(WM_COMMAND, wParam, lParam);
        owner->SetActiveWindow();
      }
      if (result) *result = 0;
      return TRUE;
    case WM_USER + 1:
      if (int(wParam) == kFloatingBarKindLanguage) {
        ReloadTexts();
        UpdateTools();
        Invalidate(FALSE);
      } else if (int(wParam) == kFloatingBarKindEnvironment) {
        // The first environment notice only clears this flag; the constructor has already built
        // the images.
        if (m_bFirstEnvironment) {
          m_bFirstEnvironment = FALSE;
        } else {
          m_bDemoImages = FloatingBarDemo();
          RebuildImages();
          // 12345 + 11 = 12356, the one tool the demo table does not have.
          const UINT extra = kFirstToolId + UINT(kRealCommandCount - 1);
          if (!m_bDemoImages && !m_bExtraTool && m_tip.m_hWnd) {
            // Added without text: ReloadTexts and UpdateTools below supply it, so the tool has to
            // exist before they run.
            m_tip.AddTool(this, u"", &m_rcCells[kCellCount - 1], extra);
            m_bExtraTool = true;
          } else if (m_bDemoImages && m_bExtraTool && m_tip.m_hWnd) {
            m_tip.DelTool(this, extra);
            m_bExtraTool = false;
          }
          ReloadTexts();
          UpdateTools();
          Invalidate(FALSE);
        }
      }
      if (result) *result = 0;
      return TRUE;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CFloatingToolbar::OnPaint(CDC& dc, const CRect& client) {
  CPen framePen(PS_SOLID, 1, kFloatingBarFrame);
  CBrush fill(kFloatingBarFill);
  CPen* oldPen = dc.SelectObject(&framePen);
  CBrush* oldBrush = dc.SelectObject(&fill);
  dc.Rectangle(&client);
  // The old objects go back before the pen and brush are destroyed, as GDI cannot delete a
  // selected object.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  DrawImage(&dc, m_pLogo, kFloatingBarLogoX, kFloatingBarLogoY);

  // Titles are drawn only while a business window is active; the command pictures below do not
  // depend on it.
  if (GetActiveBusinessWnd()) {
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < kMenuCount; ++i) {
      const bool hot = i == m_nHot;
      CRect rc = m_rcCells[i];
      CBrush border(hot ? kFloatingBarFrame : kFloatingBarRed);
      dc.FrameRect(&rc, &border);
      dc.SetTextColor(hot ? kFloatingBarRed : kFloatingBarBlack);
      dc.DrawText(m_strMenuTitles[i], &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
  }
  // The smaller count keeps the drawing within the image list if it holds fewer pictures than the
  // table has cells.
  const int count = std::min(GetCommandCount(), m_images.GetImageCount());
  for (int k = 0; k < count; ++k) {
    const CRect& rc = m_rcCells[kMenuCount + k];
    m_images.Draw(&dc, k, CPoint(rc.left + 5, rc.top + 3), ILD_TRANSPARENT);
    if (kMenuCount + k == m_nHot) {
      CBrush hotFrame(kFloatingBarHotCell);
      dc.FrameRect(&rc, &hotFrame);
    }
  }
}
