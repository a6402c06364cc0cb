/*
 * Runs the palette from constant tables: a (group, index) pair leads to a tool id, and the id to
 * the command and the tip text. The tool buttons are not windows; OnSize computes their rectangles
 * into m_rcItems, and OnPaint, ButtonAt and the probe read them from there. OnWndMsg turns mouse
 * messages into changes of two pairs, the hovered and the selected button, with -1 for none. A
 * click posts the tool's command to the active K-line view and sets the highlight, which lasts
 * until another click, ClearSelection or the close button changes it.
 */
#include "drawlines/DlgDrawTool.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "kline/KLineWnd.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/view/BusinessWnd.h"

namespace {

// Per group, per index: the palette tool id and the icon number.
constexpr int kDlgDrawToolIds[CDlgDrawTool::kGroups][12] = {
    {0, 1, 2, 3, 4, 5, 17, 18, 27, 28},
    {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20},
    {21, 22, 23, 19, 24, 25, 26},
};
// An icon number is the group's base plus the index: group 1, index 3 is 50 + 3, so tool-53.png.
constexpr int kDlgDrawToolIconBase[CDlgDrawTool::kGroups] = {31, 50, 70};
// The tip text of each palette tool id.
constexpr UINT kDlgDrawToolTips[CDlgDrawTool::kToolCount] = {
    4943, 4944, 4945, 4946, 4947, 4960, 5127, 5128, 5129, 5130, 4950, 4949, 4952, 4951, 5131,
    4956, 4955, 4953, 4954, 4959, 5132, 4958, 5133, 5134, 4957, 5135, 5136, 4961, 4962};
// The x of each group's first column and its columns per row.
constexpr int kDlgDrawToolGroupLeft[CDlgDrawTool::kGroups] = {5, 135, 290};
// The column counts also fix which button ends the first row. OnSize and OnPaint name those
// buttons directly as [0][4] and [1][5], so a change here must be carried over there.
constexpr int kDlgDrawToolColumns[CDlgDrawTool::kGroups] = {5, 6, 4};
// A 20-pixel button on a 25-pixel step leaves gaps of 5. Row 0 starts at 25, below the 20-pixel
// strip that OnNcHitTest gives to dragging, so no tool button lies in that strip.
constexpr int kDlgDrawToolButton = 20, kDlgDrawToolStep = 25, kDlgDrawToolRow0 = 25, kDlgDrawToolRow1 = 50;
// The heading of each group in the interface language.
CString DlgDrawToolHeading(int group) {
  switch (group) {
    case 0: return LanguageText(u"常用", u"常用", u"Common");
    case 1: return LanguageText(u"进阶", u"進階", u"Advanced");
    default: return LanguageText(u"标记", u"標記", u"Marks");
  }
}

DialogTemplate DlgDrawToolTemplate() {
  DialogTemplate t;
  // No caption and no border: the palette draws its own frame and is dragged by its top strip.
  t.style = WS_POPUP;
  t.rect = RECT{0, 0, CDlgDrawTool::kWidth, CDlgDrawTool::kHeight};
  return t;
}

// The id table and the rectangle array have 12 slots per group, but groups 0 and 2 use only 10 and
// 7. The check goes by kGroupSizes, so (0, 10) is refused although the slot exists and would read
// as tool 0.
bool DlgDrawToolValid(int group, int index) {
  return group >= 0 && group < CDlgDrawTool::kGroups && index >= 0 && index < CDlgDrawTool::kGroupSizes[group];
}

}  // namespace

CDlgDrawTool::CDlgDrawTool() : CDialog(kTemplateId, nullptr) {}

CDlgDrawTool::~CDlgDrawTool() = default;

// 0 is also the id of the first tool, so the result cannot tell a bad pair from button (0, 0).
// OnLButtonDown therefore tests the pair itself before it asks for the id.
int CDlgDrawTool::GetPaletteToolId(int group, int index) {
  return DlgDrawToolValid(group, index) ? kDlgDrawToolIds[group][index] : 0;
}

// Tool 5 gives command 704; delete-all, tool 28, has its own number instead of 727. The id is not
// checked here.
UINT CDlgDrawTool::CommandOfTool(int toolId) {
  return toolId == kDeleteAllToolId ? kDeleteAllCommand : UINT(699 + toolId);
}

UINT CDlgDrawTool::TipTextIdOf(int toolId) {
  return toolId >= 0 && toolId < kToolCount ? kDlgDrawToolTips[toolId] : 0;
}

int CDlgDrawTool::IconOf(int group, int index) {
  return DlgDrawToolValid(group, index) ? kDlgDrawToolIconBase[group] + index : 0;
}

// The template is registered only when its id is not known yet, so a second palette reuses it. The
// owner's handle is kept for OnColourButton, which posts to it.
BOOL CDlgDrawTool::Create(CWnd* parent) {
  DialogTemplate existing;
  if (!FindDialogTemplate(kTemplateId, &existing)) RegisterDialogTemplate(kTemplateId, DlgDrawToolTemplate);
  m_hOwner = parent ? parent->m_hWnd : nullptr;
  if (!CDialog::Create(kTemplateId, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CDlgDrawTool::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 0);

  const CString images = CConfig::GetInstance()->GetImageDir();
  m_btnClose.Create(u"", RECT{}, this, kCloseId, kCloseMessage);
  m_btnClose.m_image.SetImage(images + u"close-11x11.png", 4, CImageObj::kSideBySide, u"png");
  m_btnClose.m_clrBackground = m_btnClose.m_clrPressedBackground = 0xFFFFFF;
  m_btnColour.Create(u"", RECT{}, this, kColourId, kColourMessage);
  m_btnColour.m_bColorSwatch = TRUE;
  m_btnColour.m_bFrame = TRUE;
  m_btnColour.m_bDropArrow = TRUE;
  m_btnColour.m_clrSwatch = m_clrCurrent;
  LeaveOutOfTabWalk({&m_btnClose});  // the palette's caption button

  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  UpdateLang();
  if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
    // The whole window is one tool for the control, with an empty text at first. OnMouseMove swaps
    // the text as the pointer goes from button to button.
    m_toolTip.AddTool(this, u"");
    m_toolTip.SetMaxTipWidth(200);
    m_toolTip.Activate(TRUE);
    m_toolTip.SetDelayTime(500);
  }
  LoadImages();

  // A driver outside the program finds the buttons by name.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    for (int g = 0; g < kGroups; ++g)
      for (int i = 0; i < kGroupSizes[g]; ++i) {
        UiProbeSpot spot;
        spot.name = "tool:" + std::to_string(GetPaletteToolId(g, i));
        spot.rect = m_rcItems[g][i];
        // The selected button reports the text 1 and the others 0, so a driver can read the
        // highlight without looking at pixels.
        spot.text = g == m_nSelGroup && i == m_nSelIndex ? CString(u"1") : CString(u"0");
        spots.push_back(spot);
      }
    return spots;
  });
  return TRUE;
}

void CDlgDrawTool::UpdateLang() {
  for (int id = 0; id < kToolCount; ++id) m_strTips[id] = LoadLangString(kDlgDrawToolTips[id]);
  if (m_nHoverGroup >= 0 && m_nHoverIndex >= 0) {
    m_strCurrentTip = m_strTips[GetPaletteToolId(m_nHoverGroup, m_nHoverIndex)];
    if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(m_strCurrentTip, this);
  }
}

void CDlgDrawTool::LoadImages() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  // COLORREF keeps red in the low byte: 0x201B13 is red 19, green 27, blue 32.
  m_clrBackground = white ? 0xFFFFFF : 0x201B13;
  m_clrFrame = white ? 0xCCC6BB : 0x554938;
  m_clrHeading = white ? 0x000000 : 0xFFFFFF;
  m_clrSeparator = white ? 0xCCC6BB : 0x554938;

  m_btnClose.m_clrBackground = m_btnClose.m_clrPressedBackground = white ? 0xFFFFFF : 0x201B13;
  m_btnColour.m_clrBackground = white ? 0xFFFFFF : 0x1A1A1A;
  m_btnColour.m_clrPressedBackground = white ? 0xF5F5F5 : 0x141414;
  m_btnColour.m_clrArrowFill = white ? 0x000000 : 0xFFFFFF;
  m_btnColour.m_clrArrowOutline = white ? 0x646464 : 0xC8C8C8;
  // The old brush must go before a new one is created, since LoadImages runs again at a skin
  // change.
  m_btnColour.m_brFrame.DeleteObject();
  m_btnColour.m_brFrame.CreateSolidBrush(white ? 0xCBC4B9 : 0x4C4C4C);
  if (m_btnColour.m_hWnd) m_btnColour.Invalidate(FALSE);

  const CString images = CConfig::GetInstance()->GetImageDir();
  for (int g = 0; g < kGroups; ++g)
    for (int i = 0; i < kGroupSizes[g]; ++i)
      m_icons[g][i].SetImage(FormatString(u"%stool-%d.png", images.GetString(), IconOf(g, i)), 2,
                             CImageObj::kSideBySide, u"png");
  m_btnClose.m_image.SetImage(images + u"close-11x11.png", 4, CImageObj::kSideBySide, u"png");
  if (m_btnClose.m_hWnd) m_btnClose.Invalidate(FALSE);
  if (m_hWnd) Invalidate(FALSE);
}

RECT CDlgDrawTool::ItemRect(int group, int index) const {
  return DlgDrawToolValid(group, index) ? m_rcItems[group][index] : RECT{};
}

BOOL CDlgDrawTool::ButtonAt(POINT pt, int* group, int* index) const {
  for (int g = 0; g < kGroups; ++g)
    for (int i = 0; i < kGroupSizes[g]; ++i) {
      const RECT& r = m_rcItems[g][i];
      if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
        if (group) *group = g;
        if (index) *index = i;
        return TRUE;
      }
    }
  return FALSE;
}

void CDlgDrawTool::OnSize(int cx, int /*cy*/) {
  const RECT client{0, 0, cx, 0};
  if (m_btnClose.m_hWnd)
    m_btnClose.SetWindowPos(nullptr, client.right - 12, client.top + 1, 11, 12, SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_btnClose.m_hWnd) m_btnClose.ShowWindow(SW_SHOW);
  for (int g = 0; g < kGroups; ++g) {
    const int columns = kDlgDrawToolColumns[g];
    for (int i = 0; i < kGroupSizes[g]; ++i) {
      // Group 2, index 5, with 4 columns: x is 290 + 1 * 25 = 315 and y is 50, so the rectangle is
      // (315, 50, 335, 70). There are two rows at most: a group larger than twice its column count
      // would get buttons on top of each other.
      const int x = kDlgDrawToolGroupLeft[g] + (i % columns) * kDlgDrawToolStep;
      const int y = client.top + (i < columns ? kDlgDrawToolRow0 : kDlgDrawToolRow1);
      m_rcItems[g][i] = RECT{x, y, x + kDlgDrawToolButton, y + kDlgDrawToolButton};
    }
  }
  // The colour button ends where group 0's last column ends.
  const int right = m_rcItems[0][4].right;
  if (m_btnColour.m_hWnd) {
    m_btnColour.SetWindowPos(nullptr, right - 50, 5, 50, 16, SWP_NOZORDER | SWP_NOACTIVATE);
    m_btnColour.ShowWindow(SW_SHOW);
  }
}

void CDlgDrawTool::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, m_clrBackground);
  CBrush frame(m_clrFrame);
  dc.FrameRect(&client, &frame);

  for (int g = 0; g < kGroups; ++g) {
    // A heading has its group's width (the English words are longer than the Chinese).
    const int left = kDlgDrawToolGroupLeft[g];
    // A heading ends 5 pixels before the next group, or before the client edge for the last one:
    // group 0 gets x 5 to 130, group 1 gets 135 to 285.
    const int right = g + 1 < kGroups ? kDlgDrawToolGroupLeft[g + 1] - 5 : int(client.right) - 5;
    const RECT heading{left, client.top, std::max(left + 30, right), client.top + 20};
    DrawCellText(DlgDrawToolHeading(g), heading, 1, 0, FALSE, m_clrHeading, &dc);
  }
  // Each line stands in the middle of the 10-pixel gap between two groups, at x 130 and 285.
  for (int x : {m_rcItems[0][4].right + 5, m_rcItems[1][5].right + 5})
    DrawLine(&dc, m_clrSeparator, 0, x, client.top, x, client.bottom);

  for (int g = 0; g < kGroups; ++g)
    for (int i = 0; i < kGroupSizes[g]; ++i)
      m_icons[g][i].DrawPng(&dc, m_rcItems[g][i], g == m_nSelGroup && i == m_nSelIndex ? 1 : 0);
}

LRESULT CDlgDrawTool::OnNcHitTest(LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  // HTCAPTION makes the system move the window as if by a title bar. Presses in the strip then
  // arrive as non-client messages and do not reach OnLButtonDown.
  if (client.PtInRect(p) && p.y < client.top + kCaptionHeight) return HTCAPTION;
  return HTCLIENT;
}

void CDlgDrawTool::OnMouseMove(POINT pt) {
  int g = -1, i = -1;
  if (!ButtonAt(pt, &g, &i)) return;
  if (g == m_nHoverGroup && i == m_nHoverIndex) return;
  m_nHoverGroup = g;
  m_nHoverIndex = i;
  m_strCurrentTip = m_strTips[GetPaletteToolId(g, i)];
  if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(m_strCurrentTip, this);
}

CWnd* CDlgDrawTool::ActiveKLineView() {
  IBusinessWnd* active = GetActiveBusinessWnd();
  return active && active->m_hWnd && active->GetKind() == kBusinessKindKLine ? active : nullptr;
}

void CDlgDrawTool::OnLButtonDown(POINT pt) {
  int g = -1, i = -1;
  // A click beside the buttons counts as a click on the selected one.
  if (!ButtonAt(pt, &g, &i)) {
    g = m_nSelGroup;
    i = m_nSelIndex;
  }
  if (!DlgDrawToolValid(g, i)) return;
  const int tool = GetPaletteToolId(g, i);
  // A repeated click on the selected tool posts nothing. kSnailToolId is let through because its
  // second click has to switch it off.
  if (g == m_nSelGroup && i == m_nSelIndex && tool != kSnailToolId) return;
  m_nSelGroup = g;
  m_nSelIndex = i;
  if (CWnd* view = ActiveKLineView()) view->PostMessage(WM_COMMAND, CommandOfTool(tool), 0);
  if (tool == kSnailToolId) {
    // Every click switches the calendar; the button shows selected while it is on.
    int& clicks = GetKLineWndShared().snailPaletteClicks;
    // The count is kept outside the palette, in the shared K-line state. An odd count means on:
    // going from 1 to 2 drops the highlight that was set just above.
    ++clicks;
    if (clicks % 2 == 0) m_nSelGroup = m_nSelIndex = -1;
  }
  Invalidate(FALSE);
}

void CDlgDrawTool::OnLButtonUp() {
  if (!DlgDrawToolValid(m_nSelGroup, m_nSelIndex)) return;
  if (GetPaletteToolId(m_nSelGroup, m_nSelIndex) != kDeleteAllToolId) return;
  // Delete-all is a push button: it lets go as soon as the mouse button does.
  CRect r(m_rcItems[m_nSelGroup][m_nSelIndex]);
  // This only marks the area; painting comes later, when the pair has been reset, so the icon is
  // drawn unselected.
  r.InflateRect(1, 1);
  InvalidateRect(&r, TRUE);
  m_nSelGroup = m_nSelIndex = -1;
}

void CDlgDrawTool::ClearSelection() {
  if (m_hWnd && DlgDrawToolValid(m_nSelGroup, m_nSelIndex)) InvalidateRect(&m_rcItems[m_nSelGroup][m_nSelIndex], TRUE);
  m_nHoverGroup = m_nHoverIndex = -1;
  m_nSelGroup = m_nSelIndex = -1;
}

// Closing only hides the window, so the chosen colour and the loaded images are still there when
// it is shown again. The view gets kNoToolCommand, to match a palette with nothing selected.
LRESULT CDlgDrawTool::OnCloseButton() {
  m_nHoverGroup = m_nHoverIndex = -1;
  m_nSelGroup = m_nSelIndex = -1;
  if (CWnd* view = ActiveKLineView()) view->PostMessage(WM_COMMAND, kNoToolCommand, 0);
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CDlgDrawTool::OnColourButton() {
  CColorDialog dialog(m_clrCurrent, CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return 0;
  m_clrCurrent = dialog.GetColor();
  m_btnColour.m_clrSwatch = m_clrCurrent;
  if (m_btnColour.m_hWnd) m_btnColour.Invalidate(FALSE);
  const LPARAM colour = LPARAM(m_clrCurrent);
  if (CWnd* view = ActiveKLineView()) view->PostMessage(kLineColourMessage, 0, colour);
  // The owner keeps the colour for its charts' new lines whatever page is active.
  if (m_hOwner && ::IsWindow(m_hOwner)) ::PostMessageW(m_hOwner, kLineColourMessage, 0, colour);
  return 0;
}

BOOL CDlgDrawTool::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgDrawTool::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  // Cases that break are fully handled here and answer through result; those that return the base
  // call only add to the default handling.
  switch (msg) {
    case WM_NCHITTEST: answer = OnNcHitTest(lParam); break;
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_LBUTTONDOWN:
      OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_LBUTTONUP:
      OnLButtonUp();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case kCloseMessage: answer = OnCloseButton(); break;
    case kColourMessage: answer = OnColourButton(); break;
    case WM_DESTROY:
      // The probe's function holds a pointer to this palette, so it is removed with the window and
      // cannot be called on a dead object.
      CUiProbe::SetSpotSource(m_hWnd, nullptr);
      if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
