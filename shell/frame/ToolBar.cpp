/*
 * Turns a registered resource into a list of buttons over one image strip, and mouse clicks on
 * them into WM_COMMAND for the docking frame or, without one, the parent. A resource has to be
 * registered before LoadToolBar asks for it. GetItemRect is the one source of geometry: hit
 * testing, painting, the fixed layout and the tip rectangles all go through it, so a change there
 * moves them together.
 */
#include "shell/frame/ToolBar.h"

#include <algorithm>
#include <map>

#include "controls/HotItem.h"
#include "shell/app/DocTemplate.h"

namespace {

constexpr int kToolBarBorder = 2;
constexpr int kSeparatorWidth = 8;
constexpr COLORREF kImageKey = 0xFF00FF;

std::map<UINT, ToolBarResource>& Resources() {
  // Local to the function, so the map is constructed at its first use even if a registration runs
  // during static initialisation.
  static std::map<UINT, ToolBarResource> resources;
  return resources;
}

}  // namespace

void RegisterToolBarResource(UINT id, const ToolBarResource& resource) { Resources()[id] = resource; }

bool FindToolBarResource(UINT id, ToolBarResource* out) {
  auto it = Resources().find(id);
  if (it == Resources().end()) return false;
  if (out) *out = it->second;
  return true;
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  m_dwCtrlStyle = ctrlStyle;
  // Set before the bar is created, from the image size known so far: with the default height of 15
  // this is 15 + 7 + 2 * 2 = 26. LoadToolBar sets it again for the real images.
  m_nDefaultHeight = GetButtonSize().cy + 2 * kToolBarBorder;
  return CreateBar(parent, style, id);
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
  ToolBarResource resource;
  if (!FindToolBarResource(resourceId, &resource)) return FALSE;
  // Loaded into a local first, so a missing image returns before the old strip and buttons are
  // touched; Detach then hands the handle over, and the local no longer deletes it.
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(resource.bitmapId)) return FALSE;
  m_bitmap.DeleteObject();
  m_bitmap.Attach(bitmap.Detach());
  m_nImageWidth = resource.imageWidth;
  m_nImageHeight = resource.imageHeight;
  m_buttons.clear();
  // Counts images, not buttons: the commands 10, 0, 11 get images 0, none and 1.
  int image = 0;
  for (UINT command : resource.commands) {
    Button b;
    b.id = command;
    if (command == 0) b.style = TBBS_SEPARATOR;
    else b.image = image++;
    m_buttons.push_back(b);
  }
  m_nDefaultHeight = GetButtonSize().cy + 2 * kToolBarBorder;
  // The tip needs the bar's window as its parent, so a load before CreateEx makes none. A later
  // load keeps the tip already there.
  if ((GetBarStyle() & CBRS_TOOLTIPS) && m_hWnd && !m_pTip) {
    m_pTip = std::make_unique<CToolTipCtrl>();
    if (!m_pTip->Create(this, TTS_ALWAYSTIP)) m_pTip.reset();
  }
  UpdateTipTools();
  Invalidate(FALSE);
  return TRUE;
}

void CToolBar::UpdateTipTools() {
  if (!m_pTip || !m_pTip->m_hWnd) return;
  for (const Button& b : m_buttons)
    if (b.id) m_pTip->DelTool(this, b.id);
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[std::size_t(i)];
    if (b.style & TBBS_SEPARATOR) continue;
    TOOLINFOW info;
    // TTF_SUBCLASS lets the tip watch the bar's mouse messages itself. The callback text makes it
    // ask with TTN_GETDISPINFOW, which OnWndMsg passes on.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = m_hWnd;
    info.uId = b.id;
    GetItemRect(i, &info.rect);
    info.lpszText = LPSTR_TEXTCALLBACKW;
    m_pTip->AddTool(&info);
  }
}

CWnd* CToolBar::CommandTarget() {
  CWnd* target = GetDockingFrame();
  return target ? target : GetParent();
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[std::size_t(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT command) const {
  // Separators carry the id 0, so a search for 0 finds nothing.
  for (int i = 0; i < GetCount(); ++i)
    if (m_buttons[std::size_t(i)].id == command && command != 0) return i;
  return -1;
}

UINT CToolBar::GetButtonStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[std::size_t(index)].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  m_buttons[std::size_t(index)].style = style;
  // A changed separator or wrap flag moves the buttons after it, so the tip rectangles are set
  // anew.
  UpdateTipTools();
  Invalidate(FALSE);
}

void CToolBar::GetItemRect(int index, RECT* rc) const {
  *rc = RECT{};
  if (index < 0 || index >= GetCount()) return;
  const CSize size = GetButtonSize();
  int x = kToolBarBorder, y = kToolBarBorder;
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[std::size_t(i)];
    const int width = (b.style & TBBS_SEPARATOR) ? kSeparatorWidth : int(size.cx);
    if (i == index) {
      *rc = RECT{x, y, x + width, y + int(size.cy)};
      return;
    }
    x += width;
    // The wrap takes effect after this button: with buttons 23 by 22, the one after a wrapped
    // button in the first row starts at x 2, y 24.
    if (b.style & TBBS_WRAPPED) {
      x = kToolBarBorder;
      y += int(size.cy);
    }
  }
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL) {
  if (m_buttons.empty()) return CSize(2 * kToolBarBorder, m_nDefaultHeight);
  int right = 0, bottom = 0;
  for (int i = 0; i < GetCount(); ++i) {
    RECT rc;
    GetItemRect(i, &rc);
    right = std::max(right, int(rc.right));
    bottom = std::max(bottom, int(rc.bottom));
  }
  // GetItemRect already counts the left and top border; this adds the right and bottom one. Two
  // buttons of 23 by 22 give 50 by 26.
  return CSize(right + kToolBarBorder, bottom + kToolBarBorder);
}

int CToolBar::HitTest(POINT p) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_buttons[std::size_t(i)].style & TBBS_SEPARATOR) continue;
    CRect rc;
    GetItemRect(i, &rc);
    if (rc.PtInRect(p)) return i;
  }
  return -1;
}

void CToolBar::SendCommand(UINT id) {
  CWnd* target = CommandTarget();
  // Sent, not posted, so the command has been handled when this returns. The id travels in the low
  // word, and the bar's handle marks a control as the source.
  if (target && target->m_hWnd) target->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), LPARAM(m_hWnd));
}

BOOL CToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_NOTIFY: {
      // The tips ask the frame for their texts.
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      CWnd* target = CommandTarget();
      if (header && header->code == TTN_GETDISPINFOW && target && target->m_hWnd) {
        // The target gets the tip's own structure through lParam and writes the text into it.
        const LRESULT answer = target->SendMessage(WM_NOTIFY, wParam, lParam);
        if (result) *result = answer;
        return TRUE;
      }
      break;
    }
    case WM_MOUSEMOVE:
      SetHotItem(*this, m_nHot, HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      break;
    case WM_MOUSELEAVE:
      m_nHot = -1;
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
      m_nPressed = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      // With the capture the bar also sees a release outside its window.
      if (m_nPressed >= 0) SetCapture();
      Invalidate(FALSE);
      break;
    case WM_LBUTTONUP: {
      // The pressed state is cleared before the command runs. A release over another button or
      // outside sends nothing, so a press can be dragged off to cancel it.
      const int pressed = m_nPressed;
      m_nPressed = -1;
      if (GetCapture() == this) ReleaseCapture();
      Invalidate(FALSE);
      if (pressed >= 0 && pressed == HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        SendCommand(m_buttons[std::size_t(pressed)].id);
      break;
    }
    default:
      break;
  }
  return CControlBar::OnWndMsg(msg, wParam, lParam, result);
}

void CToolBar::OnPaintBar(CDC* dc, const CRect& client) {
  dc->FillSolidRect(&client, m_clrBackground);
  CDC images;
  images.CreateCompatibleDC(dc);
  const bool hasImages = m_bitmap.GetSafeHandle() != nullptr;
  CBitmap* old = hasImages ? images.SelectObject(&m_bitmap) : nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[std::size_t(i)];
    if (b.style & TBBS_SEPARATOR) continue;
    CRect rc;
    GetItemRect(i, &rc);
    if (i == m_nPressed || i == m_nHot) dc->FillSolidRect(&rc, m_clrHot);
    if (hasImages) {
      // Centres the image and shifts it by one pixel while pressed: in a button 23 wide an image
      // of 16 starts 3 pixels in, or 4 when pressed.
      const int x = rc.left + (rc.Width() - m_nImageWidth) / 2 + (i == m_nPressed ? 1 : 0);
      const int y = rc.top + (rc.Height() - m_nImageHeight) / 2 + (i == m_nPressed ? 1 : 0);
      dc->TransparentBlt(x, y, m_nImageWidth, m_nImageHeight, &images, b.image * m_nImageWidth, 0, m_nImageWidth,
                         m_nImageHeight, kImageKey);
    }
  }
  // The strip must leave the memory DC before that DC goes, as a bitmap can be selected into one
  // DC at a time.
  if (hasImages) images.SelectObject(old);
}
