/*
 * Runs the chart's title bar: nine real buttons, three sets of virtual tool buttons, one per
 * display mode, and a popup menu for what a narrow bar cannot hold. Create builds the buttons;
 * LayoutControls then computes positions and the overflow state, and ShowTools sets visibility
 * from that state, so they must run in this order. ShowOverflowMenu reads the same state, which
 * keeps bar and menu complementary. Clicks on tools end in OnClick, which calls the chart windows
 * or posts messages. Without a view, ViewMode gives -1 and the layout does nothing.
 */
#include "chartwnd/TitleWnd.h"

#include <algorithm>
#include <iterator>

#include "chartwnd/ChartProductPort.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/MainViewServices.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/TitleButtons.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/Files.h"

namespace {

// Entry i is loaded into m_menuBitmaps[i] and GetMenuBitmap searches by that index, so this list
// and the loops to 11 must change together.
constexpr int kMenuBitmapIds[11] = {605, 606, 607, 608, 609, 610, 629, 670, 671, 672, 687};
constexpr int kTitleWndBackgroundEntry = 50;
// Tools sit 25 px apart: 24 px of picture and a gap of one.
constexpr int kToolWidth = 24, kToolHeight = 20, kToolStep = 25;

// The picture, frame count and tooltips of a tool id.
struct ToolLook {
  int id;
  const char16_t* image;
  int frames;
  int tipAtCreation;  // Lexora
  int tipAfterLanguageChange;  // Lexora; 0 keeps the text
};
// Several ids share one look, such as 15 and 28. A tool whose id is not listed gets no image path
// and no tooltip in CreateTools.
constexpr ToolLook kToolLooks[] = {
    {15, u"kline-right.png", 2, 33412, 33412}, {28, u"kline-right.png", 2, 33412, 33412},
    {16, u"kline-left.png", 2, 33409, 33409},  {29, u"kline-left.png", 2, 33409, 33409},
    {17, u"zoom-in.png", 2, 33472, 33403},     {30, u"zoom-in.png", 2, 33472, 33403},
    {18, u"zoom-out.png", 2, 33415, 33415},    {31, u"zoom-out.png", 2, 33415, 33415},
    {21, u"kline-+Line.png", 2, 33406, 33406}, {27, u"kline-+Line.png", 2, 33406, 33406},
    {34, u"kline-+Line.png", 2, 33406, 33406}, {26, u"kline-linetool.png", 2, 33469, 33469},
    {36, u"KlinePos.png", 3, 33448, 0},
};

const ToolLook* LookOf(int id) {
  for (const ToolLook& look : kToolLooks)
    if (look.id == id) return &look;
  return nullptr;
}

// The overflow menu's text of a hidden tool: Lexora for the scrolling and line tools (and the
// tick set's position tool), otherwise the language string of the tool table's text id.
CString OverflowText(int mode, const TitleButtonDef& def) {
  struct Entry {
    int mode, id, lexora;
  };
  static constexpr Entry kLexora[] = {
      {0, 15, 33412}, {0, 16, 33409}, {0, 18, 33415}, {0, 21, 33406}, {1, 27, 33406},
      {2, 28, 33412}, {2, 29, 33409}, {2, 34, 33406}, {2, 36, 33448},
  };
  // Mode and id must both match. Tool 17, for one, has no row here and takes its text from the
  // tool table.
  for (const Entry& e : kLexora)
    if (e.mode == mode && e.id == def.buttonId) return LoadTextRes(e.lexora);
  return LoadLangString(def.textId);
}

// The table row of a tool in its mode's table.
const TitleButtonDef* DefOf(int mode, int id) {
  // A generic lambda, because tables of different lengths would have different types.
  auto find = [id](const auto& table) -> const TitleButtonDef* {
    for (const TitleButtonDef& def : table)
      if (def.buttonId == id) return &def;
    return nullptr;
  };
  switch (mode) {
    case 0: return find(TitleButtonsA);
    case 1: return find(TitleButtonsB);
    case 2: return find(TitleButtonsC);
    default: return nullptr;
  }
}

}  // namespace

CTitleWnd::CTitleWnd() {
  m_font.CreateFont(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, u"微软雅黑");
  for (int i = 0; i < 11; ++i) m_menuBitmaps[i].LoadBitmap(UINT(kMenuBitmapIds[i]));
}

CTitleWnd::~CTitleWnd() {
  for (RealButton& b : RealButtons())
    if (b.button->m_hWnd) b.button->DestroyWindow();
  // The tools go before m_images, because they hold plain pointers to images owned there.
  for (auto& list : m_tools) list.clear();
  m_images.clear();
  for (CBitmap& bitmap : m_menuBitmaps) bitmap.DeleteObject();
}

// The one list of the real buttons with their ids. The destructor, ButtonOf and ApplySkin walk it,
// so a new button must be added here to be destroyed and coloured. The pointers refer to members
// of this object.
std::vector<CTitleWnd::RealButton> CTitleWnd::RealButtons() {
  return {{&m_btnProduct, kProductButtonId},     {&m_btnPeriod, kPeriodButtonId},
          {&m_btnStyle, kStyleButtonId},         {&m_btnIndicator, kIndicatorButtonId},
          {&m_btnSettings, kSettingsButtonId},   {&m_btnLeftPanel, kLeftPanelButtonId},
          {&m_btnRightPanel, kRightPanelButtonId}, {&m_btnMore, kMoreButtonId},
          {&m_btnLink, kLinkButtonId}};
}

CPngButtonEx* CTitleWnd::ButtonOf(UINT id) {
  for (RealButton& b : RealButtons())
    if (b.id == id) return b.button;
  return nullptr;
}

void CTitleWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  BuildPeriodCaptions();
  LoadBlockConfig();

  // A text button of the left group at x, with the bar's font; its x joins the left-group list.
  auto textButton = [&](CPngButtonEx& button, const CString& text, int x, int w, UINT id, UINT message, bool arrow) {
    const RECT rc{x, 2, x + w, 22};
    // The recorded positions become 3, 135, 198, 274 and 337. The layout code addresses them by
    // index, so the order of the textButton calls must stay as it is.
    m_leftPositions.push_back(x);
    button.Create(text, rc, screen, id, message);
    button.m_pFont = &m_font;
    button.m_bFrame = arrow;
    button.m_bDropArrow = arrow;
    screen->AddChildControl(this, &button, id, TRUE, rc);
  };
  int x = 3;
  textButton(m_btnProduct, CString(), x, 129, kProductButtonId, kProductMessage, true);
  m_btnProduct.m_bIndentText = TRUE;
  x += 132;
  BuildProductLists();
  textButton(m_btnPeriod, LoadLangString(2028), x, 60, kPeriodButtonId, kPeriodMessage, true);
  x += 63;
  textButton(m_btnStyle, LoadTextRes(7657), x, 73, kStyleButtonId, kStyleMessage, true);
  x += 76;
  textButton(m_btnIndicator, LoadTextRes(33478), x, 60, kIndicatorButtonId, kIndicatorMessage, false);
  x += 63;
  textButton(m_btnSettings, LoadTextRes(64618), x, 60, kSettingsButtonId, kSettingsMessage, false);
  // The result is not needed here, as the next Relayout works with the stored widths.
  MeasureTextButtons();

  // The image buttons; the layout places them.
  const CString folder = GetImageFolder(0);
  auto imageButton = [&](CPngButtonEx& button, const char16_t* image, int states, int w, int h, UINT id,
                         UINT message) {
    const RECT rc{0, 0, w, h};
    button.Create(u"", rc, screen, id, message);
    button.m_pFont = &m_font;
    button.m_image.SetImage(FormatString(u"%s%s", folder.GetString(), image), states, CImageObj::kSideBySide, u"png");
    screen->AddChildControl(this, &button, id, TRUE, rc);
  };
  imageButton(m_btnLeftPanel, u"Size_left.png", 4, 22, 22, kLeftPanelButtonId, kLeftPanelMessage);
  m_btnLeftPanel.SetToolTipText(LoadTextRes(33442), 500);
  imageButton(m_btnRightPanel, u"Size_right.png", 4, 22, 22, kRightPanelButtonId, kRightPanelMessage);
  m_btnRightPanel.SetToolTipText(LoadTextRes(33439), 500);
  imageButton(m_btnMore, u"kline-btn-list.png", 2, 24, 20, kMoreButtonId, kMoreMessage);
  imageButton(m_btnLink, u"kline-link.png", 4, 24, 24, kLinkButtonId, kLinkMessage);
  m_btnLink.m_bCheckMode = TRUE;
  m_btnLink.SetToolTipText(LoadTextRes(33463), 500);

  CreateTools();
  // Comes last so that the colours go to buttons that already have their windows and can be
  // repainted.
  ApplySkin();
}

void CTitleWnd::CreateTools() {
  const CString folder = GetImageFolder(0);
  auto make = [&](int mode, const auto& table) {
    // The table is walked from its end, so the last table row becomes the first list entry and the
    // leftmost tool. The overflow code counts positions in this list, not in the table.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
      auto tool = std::make_unique<CVirtualButton>();
      tool->m_nId = it->buttonId;
      tool->m_pHandler = this;
      if (const ToolLook* look = LookOf(it->buttonId)) {
        tool->m_strImagePath = FormatString(u"%s%s", folder.GetString(), look->image);
        // The position tool's strip has a third frame in the K-line set only.
        tool->m_nFrameCount = it->buttonId == 36 && mode != 0 ? 2 : look->frames;
        tool->m_strTipText = LoadTextRes(UINT(look->tipAtCreation));
      }
      // A missing or unreadable picture is not treated as an error: m_pImage is simply not set,
      // and the resource bitmap is loaded in either case.
      if (!tool->m_strImagePath.IsEmpty() && FileExists(tool->m_strImagePath)) {
        auto image = std::make_unique<Gdiplus::Image>(tool->m_strImagePath.GetString());
        if (image->GetLastStatus() == Gdiplus::Ok) {
          // The tool borrows the image and m_images owns it. Moving the unique_ptr does not change
          // the image's address, so the pointer taken before the move stays valid.
          tool->m_pImage = image.get();
          m_images.push_back(std::move(image));
        }
      }
      tool->m_bitmap.LoadBitmap(UINT(it->bitmapId));
      // Added hidden and at a dummy place; LayoutControls positions the tool and ShowTools reveals
      // it in its mode.
      m_pScreen->AddChild(tool.get(), this, FALSE, RECT{0, 0, kToolWidth, kToolHeight});
      m_tools[mode].push_back(std::move(tool));
    }
  };
  make(0, TitleButtonsA);
  make(1, TitleButtonsB);
  make(2, TitleButtonsC);
}

void CTitleWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  Relayout();
}

void CTitleWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, PalettePort().GetColor(kTitleWndBackgroundEntry));
}

IChartView* CTitleWnd::View() const { return FindChartView(m_pScreen); }

CWnd* CTitleWnd::ViewWnd() const { return FindChartViewWnd(m_pScreen); }

// -1 stands for no view. The callers here test for a negative mode before they index the tool
// lists.
int CTitleWnd::ViewMode() const {
  IChartView* view = View();
  return view ? view->GetDisplayMode() : -1;
}

// Posted, not sent, so the view handles the message after this call has returned. Without a view
// window the message is dropped.
void CTitleWnd::PostToView(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CWnd* view = ViewWnd()) view->PostMessage(message, wParam, lParam);
}

HWND CTitleWnd::ScreenHwnd() const { return m_pScreen ? m_pScreen->m_hWnd : nullptr; }

// Returns 0 when everything fits, otherwise n - slots + 1, which is at least 2. In K-line mode
// with buttons of standard width, a 600 px bar has (600 - 337 - 80) / 24 = 7 slots, so the result
// is 10 - 7 + 1 = 4: the two panel buttons, the link button and one tool go into the menu.
int CTitleWnd::GetOverflowCount() const {
  const int mode = ViewMode();
  if (mode < 0) return 0;
  // The fifth left-group position in every mode, although modes 1 and 2 start their buttons a
  // slot further left.
  int x4 = m_leftPositions.size() > 4 ? m_leftPositions[4] : 337;
  if (m_leftPositions.size() > 4) {
    // A widened product button and text buttons widened for their captions push the tools
    // right by as much.
    int a = 0, b = 0;
    TextButtonsAt(mode, &a, &b);
    const int first = mode == 0 ? 3 : 2, shift = LeftShift(mode);
    // At standard widths this adds nothing: in K-line mode b is 337, and its right edge 397 equals
    // the subtracted 337 + 60. An indicator button of 90 px moves b to 274 + 90 + 3 = 367 and so
    // x4 by 30.
    x4 += shift + std::max(0, b + m_nSettingsWidth - (m_leftPositions[std::size_t(first + 1)] + shift + 60));
  }
  const int reserve = mode == 0 ? 80 : 20;
  const int n = mode == 1 ? 5 : 10;
  const int slots = (m_nWidth - x4 - reserve) / 24;
  return slots > n - 1 ? 0 : n - slots + 1;
}

// Needs m_pScreen, so callers must have checked it, as LayoutControls does.
void CTitleWnd::PlaceButton(CPngButtonEx& button, const RECT& rc) { m_pScreen->MoveChildControl(this, &button, rc); }

void CTitleWnd::ShowButton(CPngButtonEx& button, BOOL show) { m_pScreen->ShowChildControl(this, &button, show); }

void CTitleWnd::Repaint(CPngButtonEx& button) {
  if (button.m_hWnd) button.Invalidate(FALSE);
}

void CTitleWnd::SetCaption(CPngButtonEx& button, const CString& text) {
  // A caption set before the button's window exists is discarded.
  if (!button.m_hWnd) return;
  button.SetWindowText(text);
  Repaint(button);
  // A new product name may need a wider (or allow a narrower) product button again.
  if ((&button == &m_btnProduct || &button == &m_btnPeriod) && MeasureTextButtons()) Relayout();
}

int CTitleWnd::LeftShift(int mode) const {
  if (m_leftPositions.size() < 5) return 0;
  // The right edge of the last button that always shows: the style button in K-line mode,
  // the period button otherwise.
  const int lastRight = (mode == 0 ? m_leftPositions[2] + 73 : m_leftPositions[1] + 60) + PeriodExtra();
  // The product button wants its width beyond 129 px and gets at most what is free after the last
  // fixed button. With PeriodExtra() at 0, a 169 px product button wants 40, but a 300 px bar in
  // K-line mode has 300 - 271 = 29 left, so the shift is 29. std::clamp needs an upper bound of at
  // least 0, which holds because MeasureTextButtons stores no product width below 129.
  return std::clamp(m_nWidth - lastRight, 0, m_nProductWidth - 129);
}

void CTitleWnd::LayoutControls() {
  const int mode = ViewMode();
  if (!m_pScreen || mode < 0 || m_leftPositions.size() < 5) return;
  // Stored because ShowTools and ShowOverflowMenu must split the items by the same count as this
  // layout.
  const int c = m_nOverflowCount = GetOverflowCount();
  int a = 0, b = 0;
  TextButtonsAt(mode, &a, &b);
  const int iw = m_nIndicatorWidth, sw = m_nSettingsWidth;
  // The product button as wide as its caption allows; the period and style buttons after it.
  const int shift = LeftShift(mode);
  PlaceButton(m_btnProduct, RECT{m_leftPositions[0], 2, m_leftPositions[0] + 129 + shift, 22});
  PlaceButton(m_btnPeriod, RECT{m_leftPositions[1] + shift, 2, m_leftPositions[1] + shift + m_nPeriodWidth, 22});
  const int style = m_leftPositions[2] + shift + PeriodExtra();
  PlaceButton(m_btnStyle, RECT{style, 2, style + 73, 22});
  // In a narrow pane the two text buttons leave room for the overflow button; one that would
  // reach beyond the bar goes into the overflow menu and the overflow button takes its place.
  const int room = m_nWidth - (c > 0 ? 27 : 0);
  // The settings button stands right of the indicator button, so when it fits, the indicator fits
  // as well.
  m_bSettingsFits = b + sw <= room;
  m_bIndicatorFits = m_bSettingsFits || a + iw <= room;
  PlaceButton(m_btnIndicator, RECT{a, 2, a + iw, 22});
  PlaceButton(m_btnSettings, RECT{b, 2, b + sw, 22});
  // The tools start after the settings button or, if text buttons had to go, in the place of the
  // first one that is gone.
  int x = m_bSettingsFits ? b + sw + 3 : m_bIndicatorFits ? b : a;
  if (!m_bSettingsFits) {
    // Hidden, it stands where the overflow button is so its menu opens under that button.
    const int at = std::max(0, std::min(x, m_nWidth - 24));
    if (!m_bIndicatorFits) PlaceButton(m_btnIndicator, RECT{at, 0, at + 24, 20});
    PlaceButton(m_btnSettings, RECT{at, 0, at + 24, 20});
  }
  if (mode <= 2) {
    auto& list = m_tools[mode];
    for (int k = 0; k < int(list.size()); ++k) {
      // Drops tools from the end of the list; the subtracted 3 stands for the two panel buttons
      // and the link button, which go first. With c = 4 and 7 tools, 4 - 3 + k reaches 7 at k = 6,
      // so just the last tool is skipped. For c up to 3 none is.
      if (c - 3 + k >= int(list.size())) continue;
      m_pScreen->MoveChild(list[std::size_t(k)].get(), RECT{x, 0, x + kToolWidth, kToolHeight});
      x += kToolStep;
    }
  }
  if (c < 3) {
    PlaceButton(m_btnLink, RECT{x, 0, x + 24, 24});
    x += 25;
  }
  if (c < 1) {
    // The panel buttons are tied to the right edge of the bar, not to the running x.
    PlaceButton(m_btnLeftPanel, RECT{m_nWidth - 70, 0, m_nWidth - 48, 22});
    PlaceButton(m_btnRightPanel, RECT{m_nWidth - 47, 0, m_nWidth - 25, 22});
    x += 46;
  }
  if (c > 0) {
    // Keeps the 24 px overflow button inside the bar; in a bar narrower than that it stands at 0.
    x = std::max(0, std::min(x, m_nWidth - 24));
    PlaceButton(m_btnMore, RECT{x, 0, x + 24, 20});
  }
}

// Outside the K-line mode the style button is hidden, so the indicator button takes position 2
// instead of 3 and the settings button follows it. A wide indicator button pushes the settings
// button right, with a gap of 3 px. Callers must make sure that all five positions exist.
void CTitleWnd::TextButtonsAt(int mode, int* indicator, int* settings) const {
  const std::size_t first = mode == 0 ? 3 : 2;
  const int shift = LeftShift(mode);
  *indicator = m_leftPositions[first] + shift + PeriodExtra();
  *settings = std::max(m_leftPositions[first + 1] + shift, *indicator + m_nIndicatorWidth + 3);
}

// Measures the captions in the bar's font and stores four widths; the result tells the caller
// whether a Relayout is due. A product name of 130 px needs 130 + 26 = 156 px, while one of 90 px
// stays at the least width of 129. A button without a window reports its least width.
bool CTitleWnd::MeasureTextButtons() {
  // The caption with a few pixels either side; the Chinese captions keep the 60 px.
  auto width = [this](CPngButtonEx& button, int least, int margins) {
    if (!button.m_hWnd) return least;
    CString text;
    button.GetWindowText(text);
    CClientDC dc(&button);
    CFont* old = dc.SelectObject(&m_font);
    const int need = int(dc.GetTextExtent(text).cx) + margins;
    dc.SelectObject(old);
    return std::max(least, need);
  };
  // The product name starts 10 px in and must end before the drop arrow in the last 12 px.
  const int product = width(m_btnProduct, 129, 10 + 16);
  const int indicator = width(m_btnIndicator, 60, 10), settings = width(m_btnSettings, 60, 10);
  // The period's name is centred left of the drop arrow in the last 12 px.
  const int period = width(m_btnPeriod, 60, 12 + 8);
  // Compared before the members are overwritten below.
  const bool changed = product != m_nProductWidth || indicator != m_nIndicatorWidth ||
                       settings != m_nSettingsWidth || period != m_nPeriodWidth;
  m_nProductWidth = product;
  m_nPeriodWidth = period;
  m_nIndicatorWidth = indicator;
  m_nSettingsWidth = settings;
  return changed;
}

void CTitleWnd::ShowTools(int mode) {
  if (!m_pScreen || mode < 0) return;
  // All three sets are hidden first, since the tools of the previous mode would otherwise stay on
  // the bar.
  for (auto& list : m_tools)
    for (auto& tool : list) m_pScreen->ShowChild(tool.get(), FALSE);
  // This and the two fit flags come from the last LayoutControls; nothing is computed anew here.
  const int c = m_nOverflowCount;
  ShowButton(m_btnIndicator, m_bIndicatorFits);
  ShowButton(m_btnSettings, m_bSettingsFits);
  ShowButton(m_btnLeftPanel, FALSE);
  ShowButton(m_btnRightPanel, FALSE);
  ShowButton(m_btnMore, FALSE);
  ShowButton(m_btnStyle, mode == 0);
  // A mode above 2 has no tool set, but the real buttons are still shown or hidden.
  if (mode <= 2) {
    auto& list = m_tools[mode];
    for (int k = 0; k < int(list.size()); ++k)
      if (c - 3 + k < int(list.size())) m_pScreen->ShowChild(list[std::size_t(k)].get(), TRUE);
  }
  // The link button drops into the overflow menu with the third item: hidden here, so it is
  // never left at its old place under the overflow button.
  ShowButton(m_btnLink, c < 3);
  ShowButton(m_btnLeftPanel, c < 1);
  ShowButton(m_btnRightPanel, c < 1);
  ShowButton(m_btnMore, c > 0);
}

// These three take a fixed mode instead of asking the view and do not lay out again, so positions
// and overflow state are those of the last LayoutControls.
void CTitleWnd::ShowKLineTools() { ShowTools(0); }
void CTitleWnd::ShowIntradayTools() { ShowTools(1); }
void CTitleWnd::ShowTickTools() { ShowTools(2); }

void CTitleWnd::Relayout() {
  const int mode = ViewMode();
  if (mode < 0) return;
  LayoutControls();
  ShowTools(mode);
}

void CTitleWnd::RelayoutForMode() {
  IChartView* view = View();
  if (!view) return;
  // The left group starts a slot further left outside the K-line mode: placed for the old mode,
  // the indicator button would cover the K-line style button.
  LayoutControls();
  ShowTools(view->GetDisplayMode());
  UpdateToolStates();
  m_pScreen->InvalidateChild(0, this, nullptr);
  // The view holds the linkage state; the button just mirrors it, so it is copied again when the
  // mode changes.
  m_btnLink.m_bChecked = view->GetLinkage();
  Repaint(m_btnLink);
}

void CTitleWnd::UpdateToolStates() {
  IMainViewServices* mainView = GetMainViewServices();
  // Without main view services the palette counts as hidden.
  const BOOL shown = mainView && mainView->IsDrawToolPaletteShown();
  for (auto& list : m_tools)
    for (auto& tool : list) {
      // Tool 26 shows as selected while the drawing palette is open. Tools already in the right
      // state are skipped, which avoids needless repaints.
      if (tool->m_nId != 26 || tool->m_bSelected == shown) continue;
      tool->m_bSelected = shown;
      if (m_pScreen) m_pScreen->InvalidateChild(0, tool.get(), nullptr);
    }
}

int CTitleWnd::MenuBitmapResource(int toolId) {
  switch (toolId) {
    case 15: case 28: return 608;
    case 16: case 29: return 607;
    case 17: case 30: return 609;
    case 18: case 31: return 610;
    case 21: case 27: case 34: return 670;
    case 26: return 606;
    default: return 0;
  }
}

CBitmap* CTitleWnd::GetMenuBitmap(int toolId) {
  const int id = MenuBitmapResource(toolId);
  // A tool without a menu picture, such as 36, comes here with 0. That is not in the list, so the
  // result is null and the menu item stays without a bitmap.
  for (int i = 0; i < 11; ++i)
    if (kMenuBitmapIds[i] == id) return &m_menuBitmaps[i];
  return nullptr;
}

// While the product button has no window the rectangle is all zeros, so the output is defined
// either way.
void CTitleWnd::GetProductBoxScreenRect(RECT* out) const {
  *out = RECT{};
  if (m_btnProduct.m_hWnd) m_btnProduct.GetWindowRect(out);
}

void CTitleWnd::ShowOverflowMenu() {
  const int mode = ViewMode();
  if (mode < 0 || mode > 2 || !m_pScreen) return;
  const int c = m_nOverflowCount;
  CMenu menu;
  menu.CreatePopupMenu();
  if (!m_bIndicatorFits) menu.AppendMenu(MF_STRING, kOverflowIndicatorItem, LoadTextRes(33478));
  if (!m_bSettingsFits) menu.AppendMenu(MF_STRING, kOverflowSettingsItem, LoadTextRes(64618));
  auto& list = m_tools[mode];
  for (int k = 0; k < int(list.size()); ++k) {
    // The exact opposite of the test in ShowTools, so a tool of this mode is either on the bar or
    // in the menu.
    if (c - 3 + k < int(list.size())) continue;
    const int id = list[std::size_t(k)]->m_nId;
    const TitleButtonDef* def = DefOf(mode, id);
    // Item ids are the tool id plus 1, because TrackPopupMenu returns 0 when the menu is
    // dismissed. Tool 15 is item 16 and comes back as OnClick(15).
    menu.AppendMenu(MF_STRING, UINT_PTR(id + 1), def ? OverflowText(mode, *def) : CString());
    if (CBitmap* bitmap = GetMenuBitmap(id))
      menu.SetMenuItemBitmaps(UINT(id + 1), MF_BYCOMMAND, bitmap, bitmap);
  }
  if (c > 2) menu.AppendMenu(MF_STRING, 26, LoadTextRes(33463));
  if (c > 0) {
    // By the same offset, items 38 and 39 reach OnClick as 37 and 38, the two panel commands.
    menu.AppendMenu(MF_STRING, 38, LoadTextRes(33442));
    menu.AppendMenu(MF_STRING, 39, LoadTextRes(33439));
  }
  if (menu.GetMenuItemCount() == 0) return;
  // Two conversions are needed: from this window to the host's client area, then to the screen
  // coordinates that TrackPopupMenu expects.
  POINT at{};
  m_pScreen->ChildToHost(&at, this, m_nWidth - 30, m_nHeight);
  ::ClientToScreen(m_pScreen->m_hWnd, &at);
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, m_pScreen->m_hWnd));
  // The two text-button items carry their own ids without the offset, so they are sorted out
  // before 1 is subtracted.
  if (chosen == kOverflowIndicatorItem) {
    ShowIndicatorMenu();
  } else if (chosen == kOverflowSettingsItem) {
    ShowSettingsMenu();
  } else if (chosen == 26) {
    // The link item does what the hidden link button does: the view's link command.
    PostToView(WM_COMMAND, kLinkCommand, 0);
  } else if (chosen > 0) {
    OnClick(int(chosen) - 1);
  }
}

void CTitleWnd::OnClick(int id) {
  // The cast gives null when the window is not set or is not a chart of that type; the scroll and
  // zoom tools then do nothing.
  auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd);
  auto* tick = dynamic_cast<ITickChart*>(m_pTickWnd);
  switch (id) {
    case 15: if (kline) kline->ScrollHalfPageRight(); break;
    case 16: if (kline) kline->ScrollHalfPageLeft(); break;
    case 17: if (kline) kline->ZoomOut(); break;
    case 18: if (kline) kline->ZoomIn(); break;
    case 28: if (tick) tick->ScrollPageRight(); break;
    case 29: if (tick) tick->ScrollPageLeft(); break;
    case 30: if (tick) tick->ZoomOut(); break;
    case 31: if (tick) tick->ZoomIn(); break;
    // Tools 21, 27 and 34 act like a double-click on the chart of their mode, through that
    // window's own handler.
    case 21: if (m_pKLineWnd) m_pKLineWnd->OnLButtonDblClk(0, 0); break;
    case 27: if (m_pFenShiWnd) m_pFenShiWnd->OnLButtonDblClk(0, 0); break;
    case 34: if (m_pTickWnd) m_pTickWnd->OnLButtonDblClk(0, 0); break;
    case 26: PostToView(WM_COMMAND, kDrawToolsCommand, 0); break;
    case 36: {
      IMainViewServices* mainView = GetMainViewServices();
      HWND strip = mainView ? mainView->GetToolStripWindow() : nullptr;
      // The handle may belong to a window that is already gone, hence the IsWindow test.
      if (strip && ::IsWindow(strip)) ::PostMessageW(strip, kToolStripPositionMessage, 0, 0);
      break;
    }
    case 37: PostToView(kLeftPanelMessage, 0, 0); break;
    case 38: PostToView(kRightPanelMessage, 0, 0); break;
    case int(kMoreButtonId): ShowOverflowMenu(); break;
    default:
      // Period entries share the number range with the tools and are tried last, so a case above
      // wins over an entry with the same number.
      if (id >= 1 && id <= kCustomEntry) RunPeriodEntry(id);
      break;
  }
}

void CTitleWnd::UpdateLang() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
  for (auto& list : m_tools)
    for (auto& tool : list) {
      const ToolLook* look = LookOf(tool->m_nId);
      // Tool 36 has 0 here and keeps the tooltip it got at creation.
      if (look && look->tipAfterLanguageChange) tool->m_strTipText = LoadTextRes(UINT(look->tipAfterLanguageChange));
    }
  m_btnLink.SetToolTipText(LoadTextRes(33463), 500);
  m_btnLeftPanel.SetToolTipText(LoadTextRes(33442), 500);
  m_btnRightPanel.SetToolTipText(LoadTextRes(33439), 500);

  IChartProductPort& port = ChartProductPort();
  CodeDictItem entry;
  // The caption is rebuilt just for a selected product that the dictionary knows. If FindProduct
  // then fails, text stays empty and the button loses its name.
  if (m_nSelectedProduct > 0 && port.GetOneDict(m_nSelectedProduct, &entry)) {
    const std::string symbol = UnpackCode3(DWORD(m_nSelectedProduct));
    ChartProductFacts facts;
    CString text;
    if (port.FindProduct(symbol, &facts))
      text = port.GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), symbol);
    SetCaption(m_btnProduct, text);
    // The name comes from server data: an argument, never the format.
    WriteLog(1, u"CTitelWnd:UpdateLang nid=%d, name=%s", m_nSelectedProduct, text.GetString());
  }
  UpdateModeCaption();
  ShowStyleMenu(TRUE);
  ShowProductMenu(TRUE);
  SetCaption(m_btnIndicator, LoadTextRes(33478));
  SetCaption(m_btnSettings, LoadTextRes(64618));
  // SetCaption measures again for the product and period buttons only, so the widths for the two
  // captions set just above are checked here.
  if (MeasureTextButtons()) Relayout();
}

void CTitleWnd::ApplySkin() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  for (RealButton& b : RealButtons()) {
    CPngButtonEx& button = *b.button;
    // Colours are COLORREF values with blue in the highest of the three bytes: 0xF9F6F1 below is
    // red 241, green 246, blue 249.
    button.m_clrText = button.m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
    const bool pale = white && (b.id == kMoreButtonId || b.id == kLinkButtonId);
    button.m_clrBackground = pale ? 0xF9F6F1 : white ? 0xFFFFFF : 0x1A1A1A;
    button.m_clrPressedBackground = white ? 0xF5F5F5 : 0x141414;
    button.m_clrArrowFill = white ? 0x000000 : 0xFFFFFF;
    button.m_clrArrowOutline = white ? 0x646464 : 0xC8C8C8;
    // Frees the brush of the previous skin before a new one is created in the same object, since
    // this runs again when the skin changes.
    button.m_brFrame.DeleteObject();
    button.m_brFrame.CreateSolidBrush(white ? 0xCBC4B9 : 0x4C4C4C);
    Repaint(button);
  }
}
