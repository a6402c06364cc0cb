/*
 * Builds a command bar from the numbered COMMONTOOLBAR entries of the server settings, paints it,
 * and turns clicks into WM_COMMAND messages for the docking frame. LoadButtons fills m_items and
 * appends an overflow entry; ApplySkin then adds the pictures. On a size change LayoutButtons
 * moves what no longer fits into m_hidden, and UpdateOverflow, which must run second, brings back
 * what fits and decides whether the overflow button shows. Mouse handling, painting and hit tests
 * work on indexes into m_items and on the rectangles Arrange leaves there, so Arrange has to
 * follow a change of captions or hidden flags.
 */
#include "shell/bars/ZKToolBar.h"

#include <QImage>

#include <algorithm>
#include <utility>

#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "controls/TradeDraw.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "kline/ChartMenuLayout.h"
#include "kline/KLineWnd.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/UiProbe.h"
#include "shell/app/DocTemplate.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace {
CZKToolBar* g_pToolBar = nullptr;
constexpr int kZKToolBarBackgroundEntry = 9;  // the colour manager's tool-bar background
constexpr int kZKToolBarTextEntry = 10;       // and its text
constexpr int kHeight = 27;
constexpr int kButtonHeight = 23;
constexpr int kBorder = 2;
constexpr int kImageSize = 15;  // the pictures' drawn size
constexpr int kCaptionOffset = 26;  // the caption starts this far right of the button's left edge
constexpr int kCaptionPadding = 8;
constexpr int kOverflowWidth = 30;  // the overflow button, and a hidden button's margin beside its caption
constexpr int kMaxButtons = 30;
constexpr UINT kPressedFaceBitmap = 3;
constexpr COLORREF kPressedFaceKey = 0xC0C0C0;
constexpr COLORREF kZKToolBarImageMask = RGB(255, 0, 255);
constexpr int kZKToolBarKLineKind = 2;

// The bar's period buttons by command: the index each has on the shipped bar.
constexpr struct {
  UINT command;
  int index;
} kZKToolBarPeriodIndexes[] = {
    {32891, 9}, {32890, 10}, {32889, 11}, {32888, 12}, {32892, 13}, {32896, 14}, {32897, 15}, {32898, 16},
};

// Builds the numbered settings keys: "buttonid" with 3 gives buttonid3.
CString Numbered(const char16_t* key, int n) {
  CString s;
  s.Format(u"%s%d", key, n);
  return s;
}

// The picture file drawn into a 15 x 15 bitmap with alpha: what the file leaves transparent and
// its mask-coloured (magenta) pixels are not drawn, on the bar as in the overflow menu. Null when
// the file cannot be read.
std::shared_ptr<CBitmap> LoadPicture(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  Gdiplus::Image* image = nullptr;
  // The raw image pointer is handed to a unique_ptr at once, so the returns further down release
  // it too.
  if (!LoadImageFromFile(path.GetString(), &image) || !image) return nullptr;
  std::unique_ptr<Gdiplus::Image> owned(image);
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biWidth = kImageSize;
  // The negative height makes a top-down bitmap, so row 0 is the top row.
  info.bmiHeader.biHeight = -kImageSize;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!handle) return nullptr;
  auto bitmap = std::make_shared<CBitmap>();
  bitmap->Attach(handle);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(bitmap.get());
  DrawImageStretched(&dc, image, 0, 0, kImageSize, kImageSize);
  // The bitmap leaves the DC before its pixels are edited directly below.
  dc.SelectObject(old);
  // Runs after the scaling, so only pixels that are still exactly opaque magenta become
  // transparent; a pixel blended with its neighbours keeps its colour.
  if (QImage* pixels = vgdi::ImageOf(handle))
    for (int y = 0; y < pixels->height(); ++y)
      for (int x = 0; x < pixels->width(); ++x)
        if (pixels->pixel(x, y) == qRgb(255, 0, 255)) pixels->setPixel(x, y, 0);
  return bitmap;
}
}  // namespace

CZKToolBar* GetZKToolBar() { return g_pToolBar; }

// Looks the command up in the fixed table, whatever buttons are loaded: 32891 gives 9, 32898 gives
// 16.
int ToolBarIndexOfPeriodCommand(UINT command) {
  for (const auto& entry : kZKToolBarPeriodIndexes)
    if (entry.command == command) return entry.index;
  return -1;
}

CZKToolBar::CZKToolBar() {
  g_pToolBar = this;
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 120, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CZKToolBar::~CZKToolBar() {
  // A bar constructed later has taken over the pointer, so an older one must not clear it on its
  // way out.
  if (g_pToolBar == this) g_pToolBar = nullptr;
  // The spot source captured this; it has to go before the object does.
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
}

BOOL CZKToolBar::Create(CWnd* parent) {
  m_clrBackground = CColorManager::GetInstance()->GetColor(kZKToolBarBackgroundEntry);
  if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, AFX_IDW_TOOLBAR))
    return FALSE;
  m_nDefaultHeight = kHeight;
  // The shown buttons and their captions, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    for (const Button& b : m_items)
      if (!b.hidden) spots.push_back({"toolbar:" + std::to_string(b.id), b.rc, CaptionOf(b)});
    return spots;
  });
  LoadButtons();
  // The pressed faces and the trade windows draw with the shared trade painter.
  EnsureTradeDraw();
  return TRUE;
}

// Rebuilds m_items from the settings. The new entries hold picture paths but no bitmaps until
// ApplySkin runs, and pointers from FindButton into the old list are no longer valid.
void CZKToolBar::LoadButtons() {
  m_items.clear();
  for (int n = 1; n <= kMaxButtons; ++n) {
    const int id = ReadServerIniInt(u"COMMONTOOLBAR", Numbered(u"buttonid", n));
    if (id < 1) break;  // the first missing or zero id ends the list; a hidden button does not
    // n counts settings entries, not bar positions: a button left out here moves the following
    // ones one index down in m_items.
    if (ReadServerIniInt(u"COMMONTOOLBAR", Numbered(u"buttonshow", n)) == 0) continue;
    CClientConfig* config = CClientConfig::GetInstance();
    Button b;
    b.id = UINT(id);
    b.caption = config->GetToolbarButtonName(n);
    b.captionOther = config->GetToolbarButtonNameW(n);
    b.captionTraditional = config->GetToolbarButtonNameTr(n);
    b.darkImage = config->GetToolbarButtonImageBlack(n);
    b.lightImage = config->GetToolbarButtonImageWhite(n);
    m_items.push_back(b);
  }
  // The overflow entry must stay last: the layout loops stop one short of the end, and
  // m_items.back() is taken to be it. A bar without buttons gets none.
  if (!m_items.empty()) {
    Button overflow;
    overflow.id = kToolBarOverflowCommand;
    overflow.hidden = true;  // shown only while some button is hidden
    m_items.push_back(overflow);
  }
  Arrange();
  if (m_hWnd) Invalidate(FALSE);
}

// Picks the caption by the language in force at the call, so a language switch needs no reload of
// the buttons.
CString CZKToolBar::CaptionOf(const Button& b) const {
  if (b.id == kToolBarOverflowCommand) return CString();
  switch (CTextRes::GetInstance()->GetLangType()) {
    case 0: return b.caption;
    case 1: return b.captionTraditional;
    default: return b.captionOther;
  }
}

// Measures with the bar's own font and needs no device context; an empty text or a missing font
// counts as 0.
int CZKToolBar::TextWidth(const CString& text) const {
  if (text.IsEmpty()) return 0;
  LOGFONTW lf{};
  if (!m_font.GetSafeHandle() || !m_font.GetLogFont(&lf)) return 0;
  return int(TextMetrics().Extent(lf, std::u16string_view(text.GetString(), std::size_t(text.GetLength()))).cx);
}

// A caption 40 pixels wide gives 26 + 40 + 8 = 74; the caption offset leaves room for the picture.
int CZKToolBar::ButtonWidth(const Button& b) const {
  if (b.id == kToolBarOverflowCommand) return kOverflowWidth;
  return kCaptionOffset + TextWidth(CaptionOf(b)) + kCaptionPadding;
}

// Buttons touch without a gap: widths 74 and 60 give x ranges 2 to 76 and 76 to 136. Hidden
// buttons take no room.
void CZKToolBar::Arrange() {
  int x = kBorder;
  for (Button& b : m_items) {
    if (b.hidden) {
      b.rc = CRect();
      continue;
    }
    const int w = ButtonWidth(b);
    b.rc = CRect(x, kBorder, x + w, kBorder + kButtonHeight);
    x += w;
  }
  // Kept for placing the overflow menu; empty while the overflow button is hidden.
  if (!m_items.empty()) m_rcOverflow = m_items.back().rc;
}

int CZKToolBar::AvailableWidth() const {
  if (!m_hWnd || m_items.empty()) return 0;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return 0;
  const int width = client.Width();
  // Positive only from a client width of 226 on: 1000 gives 775, 225 gives 0. The layout methods
  // leave the bar as it is when the result is not positive.
  return width - 50 < 65 ? width - 125 : width - 225;
}

void CZKToolBar::LayoutButtons() {
  const int available = AvailableWidth();
  if (available <= 0) return;
  // The rectangles are refreshed first, because the test below reads each button's right edge.
  Arrange();
  bool hiding = false;
  // Writing i + 1 < size skips the overflow button and stays correct for an empty list, where size
  // - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < m_items.size(); ++i) {
    Button& b = m_items[i];
    if (b.hidden) continue;
    // Keeps 30 pixels free for the overflow button. With 775 available, a right edge of 745 still
    // fits and 746 does not. Once one button is hidden the later ones follow, even a narrower one
    // that would fit.
    if (hiding || b.rc.right + kOverflowWidth > available) {
      hiding = true;
      // The caption is stored with the command because UpdateOverflow measures it and the overflow
      // menu shows it.
      m_hidden[b.id] = CaptionOf(b);
      b.hidden = true;
    }
  }
  Arrange();
}

void CZKToolBar::UpdateOverflow() {
  const int available = AvailableWidth();
  if (available <= 0) return;
  int used = 0;
  // Hidden buttons have empty rectangles and add 0, so this is the width of the shown ones.
  for (std::size_t i = 0; i + 1 < m_items.size(); ++i) used += m_items[i].rc.Width();
  // Goes through the map in ascending command order, not bar order, and stops at the first button
  // that does not fit.
  for (auto it = m_hidden.begin(); it != m_hidden.end();) {
    const int w = TextWidth(it->second) + kOverflowWidth;
    // Asks for the caption plus 60 pixels, more than the caption plus 34 the button takes, which
    // leaves a reserve. With 500 available and 400 used, a 40 pixel caption needs 100 and stays
    // hidden; with 501 it comes back.
    if (w + kOverflowWidth >= available - used) break;
    if (Button* b = FindButton(it->first)) b->hidden = false;
    used += w + kOverflowWidth;
    it = m_hidden.erase(it);
  }
  // back() is valid here: AvailableWidth gives 0 for an empty list, and the method has already
  // returned.
  m_items.back().hidden = m_hidden.empty();
  Arrange();
  Invalidate(FALSE);
}

void CZKToolBar::ApplySkin(BOOL light) {
  // Hidden buttons get their picture too, since the overflow menu shows it. The overflow button
  // has no path and ends up with null.
  for (Button& b : m_items) b.bitmap = LoadPicture(light ? b.lightImage : b.darkImage);
  m_clrBackground = CColorManager::GetInstance()->GetColor(kZKToolBarBackgroundEntry);
  if (m_hWnd) Invalidate(FALSE);
}

void CZKToolBar::ApplyLanguage() {
  // Captions differ in width between languages, so the buttons have to be placed again before the
  // repaint.
  Arrange();
  if (m_hWnd) Invalidate(FALSE);
}

// The order matters: the new buttons all start as shown, so the old hidden list is dropped before
// the layout fills it again. The pictures come last because LoadButtons discarded them.
void CZKToolBar::ReloadAll() {
  LoadButtons();
  m_hidden.clear();
  LayoutButtons();
  UpdateOverflow();
  ApplySkin(CConfig::GetInstance()->IsWhiteStyle());
}

void CZKToolBar::ShowOverflowMenu(CWnd* owner) {
  // The menu shown before goes with this one; the last one stays with the bar.
  m_overflowMenu.DestroyMenu();
  if (!m_overflowMenu.CreatePopupMenu()) return;
  for (const auto& [id, caption] : m_hidden) {
    m_overflowMenu.AppendMenu(MF_STRING, id, caption.GetString());
    // The same picture serves the checked and the unchecked state. The button still owns the
    // bitmap.
    if (const Button* b = FindButton(id); b && b->bitmap && b->bitmap->GetSafeHandle())
      m_overflowMenu.SetMenuItemBitmaps(id, MF_BYCOMMAND, b->bitmap.get(), b->bitmap.get());
  }
  // TrackPopupMenu takes screen coordinates, while the stored rectangle is in client coordinates.
  CPoint at(m_rcOverflow.left, m_rcOverflow.bottom);
  ClientToScreen(&at);
  m_overflowMenu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner);
}

void CZKToolBar::RepaintWithMainView() {
  if (m_hWnd && IsVisibleBar()) Invalidate(FALSE);
  if (CMainView* view = GetMainView(); view && view->m_hWnd) view->Invalidate(FALSE);
}

// Sets the current and the saved index together, which makes this the state RestoreCurrentCommand
// goes back to. If two buttons share a command the last one is marked, whereas FindButton returns
// the first.
void CZKToolBar::SetCurrentCommand(UINT command) {
  m_nCurrentCommand = command;
  int index = -1;
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].id == command) index = int(i);
  m_nCurrentIndex = m_nSavedIndex = index;
  RepaintWithMainView();
}

// Undoes a mark set by a click or by SyncPeriodOfActiveChart, as those change m_nCurrentIndex
// alone.
void CZKToolBar::RestoreCurrentCommand() {
  m_nCurrentIndex = m_nSavedIndex;
  RepaintWithMainView();
}

void CZKToolBar::SyncPeriodOfActiveChart() {
  CMainView* view = GetMainView();
  if (!view) return;
  int kind = 0;
  auto* chart = dynamic_cast<CKLineView*>(view->GetActiveBusinessWnd(&kind));
  if (!chart || kind != kZKToolBarKLineKind || !chart->GetKLineWnd()) return;
  // The chart's period goes to its command through the charts' own table, and the command to
  // its button: period values are never compared here.
  const UINT command = CommandOfChartPeriod(chart->GetKLineWnd()->GetPeriodKind());
  const int index = ToolBarIndexOfPeriodCommand(command);
  // A period without an entry in the table gives -1: the mark stays where it was and no command is
  // sent.
  if (index >= 0) {
    m_nCurrentIndex = index;
    view->OnCmdMsg(command, 0, nullptr, nullptr);
  }
  if (view->m_hWnd) view->Invalidate(FALSE);
  if (m_hWnd) Invalidate(FALSE);
}

// The pointer is borrowed from the button; ApplySkin and LoadButtons replace the bitmap behind it.
const CBitmap* CZKToolBar::GetCommandBitmap(UINT command) const {
  const Button* b = FindButton(command);
  return b && b->bitmap ? b->bitmap.get() : nullptr;
}

std::vector<UINT> CZKToolBar::GetCommands() const {
  std::vector<UINT> ids;
  for (const Button& b : m_items) ids.push_back(b.id);
  return ids;
}

// The result points into m_items and holds only until the list is rebuilt.
const CZKToolBar::Button* CZKToolBar::FindButton(UINT command) const {
  const auto it = std::find_if(m_items.begin(), m_items.end(), [command](const Button& b) { return b.id == command; });
  return it == m_items.end() ? nullptr : &*it;
}

CZKToolBar::Button* CZKToolBar::FindButton(UINT command) {
  return const_cast<Button*>(std::as_const(*this).FindButton(command));
}

bool CZKToolBar::IsCommandShown(UINT command) const {
  const Button* b = FindButton(command);
  return b && !b->hidden;
}

CRect CZKToolBar::GetCommandRect(UINT command) const {
  const Button* b = FindButton(command);
  return b ? b->rc : CRect();
}

std::vector<UINT> CZKToolBar::GetHiddenCommands() const {
  std::vector<UINT> ids;
  for (const auto& entry : m_hidden) ids.push_back(entry.first);
  return ids;
}

CSize CZKToolBar::CalcFixedLayout(BOOL, BOOL) { return CSize(m_items.empty() ? 2 * kBorder : m_rcOverflow.right, kHeight); }

// PtInRect leaves out the right and bottom edges, so at a shared border, say x = 76, only the
// right-hand button matches.
int CZKToolBar::HitTestButton(POINT p) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (!m_items[i].hidden && m_items[i].rc.PtInRect(p)) return int(i);
  return -1;
}

void CZKToolBar::SendButtonCommand(UINT id) {
  // The docking frame comes first so that commands still reach it when the bar's direct parent is
  // another window; the parent is the fallback.
  CWnd* target = GetDockingFrame();
  if (!target) target = GetParent();
  // The command travels in the low word, so an id must fit in 16 bits. SendMessage returns only
  // after the command has been handled.
  if (target && target->m_hWnd) target->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), LPARAM(m_hWnd));
}

BOOL CZKToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Meaningful for the mouse messages only. The signed macros keep coordinates left of or above
  // the bar negative, which occur while the mouse is captured.
  const CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_SIZE: {
      // The base class handles the new size first, then the buttons are fitted to it.
      const BOOL handled = CToolBar::OnWndMsg(msg, wParam, lParam, result);
      LayoutButtons();
      UpdateOverflow();
      return handled;
    }
    case WM_MOUSEMOVE:
      // Leave tracking is one-shot: Windows drops it when it sends WM_MOUSELEAVE, so that message
      // clears the flag and the next move asks again.
      if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTracking = true;
      }
      m_nHot = HitTestButton(at);
      if (m_nHot >= 0) Invalidate(FALSE);
      if (result) *result = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      m_bTracking = false;
      m_nHot = -1;
      Invalidate(FALSE);
      if (result) *result = 0;
      return TRUE;
    case WM_LBUTTONDOWN:
      m_nHot = HitTestButton(at);
      m_nPressedIndex = m_nHot;
      m_bPressed = true;
      // With the capture the release arrives here even when the pointer has left the bar, so the
      // pressed state gets cleared.
      if (m_nHot >= 0) SetCapture();
      Invalidate(FALSE);
      if (result) *result = 0;
      return TRUE;
    case WM_COMMAND:
      // Other commands go on to the base class.
      if (LOWORD(wParam) != kToolBarSyncPeriodCommand) break;
      SyncPeriodOfActiveChart();
      if (result) *result = 0;
      return TRUE;
    case WM_LBUTTONUP: {
      // The button pressed, not the hot one: a paint or a leave between press and release clears
      // the hot index, and the click must not be lost with it.
      const int pressed = m_bPressed ? m_nPressedIndex : -1;
      m_bPressed = false;
      m_nPressedIndex = -1;
      if (GetCapture() == this) ReleaseCapture();
      const int index = HitTestButton(at);
      // Leaves m_nSavedIndex alone, so RestoreCurrentCommand can take this mark back.
      if (index >= 12 && index <= 17) m_nCurrentIndex = index;
      Invalidate(FALSE);
      // A click counts only when press and release hit the same button: pressed on 3 and released
      // on 5 sends nothing. It comes after the state is cleared and the capture released, since
      // the handler may open a window or rebuild the buttons.
      if (pressed >= 0 && pressed == index) SendButtonCommand(m_items[std::size_t(index)].id);
      if (result) *result = 0;
      return TRUE;
    }
    default:
      break;
  }
  return CToolBar::OnWndMsg(msg, wParam, lParam, result);
}

void CZKToolBar::OnPaintBar(CDC* dc, const CRect& client) {
  CColorManager* colours = CColorManager::GetInstance();
  dc->FillSolidRect(&client, colours->GetColor(kZKToolBarBackgroundEntry));
  CFont* oldFont = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colours->GetColor(kZKToolBarTextEntry));
  CDC images;
  images.CreateCompatibleDC(dc);
  // Draws picture and caption without a background, so it can run again on top of the pressed
  // face.
  auto drawFace = [&](const Button& b) {
    if (b.bitmap && b.bitmap->GetSafeHandle()) {
      CBitmap* old = images.SelectObject(b.bitmap.get());
      BLENDFUNCTION blend;
      blend.AlphaFormat = AC_SRC_ALPHA;
      dc->AlphaBlend(b.rc.left + 4, b.rc.top + 5, kImageSize, kImageSize, &images, 0, 0, kImageSize, kImageSize,
                     blend);
      images.SelectObject(old);
    }
    if (b.id == kToolBarOverflowCommand) {
      // The overflow button has no picture of its own: a chevron tells it apart.
      CRect glyph = b.rc;
      dc->DrawText(CString(u"\u00BB"), &glyph, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      return;
    }
    const CString caption = CaptionOf(b);
    if (caption.IsEmpty()) return;
    CRect text = b.rc;
    // Moves the whole rectangle, right edge included, so the caption is not cut off; its vertical
    // centre drops by 4 pixels.
    text.OffsetRect(kCaptionOffset, 4);
    dc->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  };
  for (const Button& b : m_items)
    if (!b.hidden) drawFace(b);
  // The size check is needed because m_nHot survives a reload that may leave fewer buttons.
  if (m_bPressed && m_nHot >= 0 && m_nHot < int(m_items.size())) {
    const Button& b = m_items[std::size_t(m_nHot)];
    CBitmap* face = colours->GetBitmap(kPressedFaceBitmap);
    BITMAP info{};
    // The face is cut into two 4 pixel edges and a middle; a width of 8 or less would leave no
    // middle to stretch.
    if (face && face->GetSafeHandle() && face->GetBitmap(&info) && info.bmWidth > 8) {
      CDC src;
      src.CreateCompatibleDC(dc);
      CBitmap* old = src.SelectObject(face);
      // The pressed look is the lower half of the bitmap, so source rows start at half.
      const int half = info.bmHeight / 2;
      const int top = b.rc.top + 2, height = b.rc.bottom - top;
      const int middle = info.bmWidth - 8;
      dc->TransparentBlt(b.rc.left, top, 4, height, &src, 0, half, 4, half, kPressedFaceKey);
      // Only the middle is stretched sideways, which keeps the edges sharp: for a 40 pixel bitmap
      // and a 74 pixel button, 32 source pixels fill 66.
      dc->TransparentBlt(b.rc.left + 4, top, std::max(0, b.rc.Width() - 8), height, &src, 4, half, middle, half,
                         kPressedFaceKey);
      dc->TransparentBlt(b.rc.right - 4, top, 4, height, &src, info.bmWidth - 4, half, 4, half, kPressedFaceKey);
      src.SelectObject(old);
    }
    // The face has just covered the picture and caption, so they are drawn a second time.
    drawFace(b);
  }
  if (oldFont) dc->SelectObject(oldFont);
  // While a page window is active the bar shows no hot button once painted.
  if (GetActiveBusinessWnd()) m_nHot = -1;
}

// Leaves m_nCurrentCommand and the buttons themselves as they are; only the indexes and the press
// flag go back.
void CZKToolBar::ResetButtonStates() {
  m_nHot = -1;
  m_nPressedIndex = -1;
  m_bPressed = false;
  m_nCurrentIndex = m_nSavedIndex = kFirstCurrentIndex;
  if (GetSafeHwnd()) Invalidate(FALSE);
}
