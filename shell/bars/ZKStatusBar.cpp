/*
 * Draws and runs the main window's bottom bar: the trade notice, a short text with the disclaimer
 * link, the connection icon, the server clock and the time zone box. WM_CREATE measures the clock,
 * builds the zone box and loads the pictures; Init then adds four panes, timers and registrations,
 * so it needs a created window. RecalcLayout turns the pane rectangles into m_layout, which
 * painting, hit tests and tooltips share. Change messages arrive through OnWndMsg, update the
 * stored texts and invalidate, while timers repaint the clock and icon directly. Clicks and the
 * network tip go through a replaceable opener.
 */
#include "shell/bars/ZKStatusBar.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgNetTip.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/app/CorvaneApp.h"
#include "shell/view/MainView.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageLog.h"

namespace {
CZKStatusBar* g_pStatusBar = nullptr;

// Palette entries. The bar's text (tip, clock) and its item text (the notice line) are the
// entries the colour manager keeps for this bar; the link is drawn in the bar's text colour and
// turns to its alert colour under the pointer (the tool bar's entries would vanish into the
// bar's own background in both skins).
constexpr int kZKStatusBarTextEntry = 7;
constexpr int kZKStatusBarAlertEntry = 8;
constexpr int kZKStatusBarItemEntry = 14;
constexpr UINT kZKStatusBarBackgroundKind = 0;
constexpr int kZKStatusBarHeight = 30;
constexpr int kZKStatusBarPageNameChars = 260;
// At this width the halves are 750 and 751 pixels, since the second half runs to the right edge
// and takes the odd pixel.
constexpr int kZKStatusBarWideBar = 1501;  // from this width the background goes on in two halves

// Texts of the language table.
constexpr UINT kZKStatusBarTextDefaultPage = 4063;
constexpr UINT kZKStatusBarTextConnected = 4623;
constexpr UINT kZKStatusBarTextNotConnected = 4626;
constexpr UINT kZKStatusBarTextLatestPage = 4630;
constexpr UINT kZKStatusBarTextDisclaimer = 4637;
// Texts of the text library: the two system pages.
constexpr UINT kZKStatusBarTextSystemHorizontal = 7154;
constexpr UINT kZKStatusBarTextSystemVertical = 7156;

// Change kinds the bar answers.
constexpr WPARAM kZKStatusBarKindRepaint = 16;
constexpr WPARAM kZKStatusBarKindNetState = 18;
constexpr WPARAM kZKStatusBarKindTradeServer = 21;
constexpr WPARAM kZKStatusBarKindLanguage = 23;
constexpr WPARAM kZKStatusBarKindTimeZone = 40;

// The images: notice icon (dark, light), connected and not connected (dark), the same (light).
enum ZKStatusBarImage { kNoticeDark, kNoticeLight, kOnDark, kOffDark, kOnLight, kOffLight };
// Indexed by ZKStatusBarImage, so the order here must follow that enum. OnCreateBar fills m_images
// in the same order, and DrawIcon and GetConnectionImageId must pick the same index for the drawn
// picture and the reported id to agree.
constexpr UINT kZKStatusBarImageIds[] = {500, 592, 594, 593, 597, 596};
constexpr UINT kZKStatusBarLinkBitmap = 384;
constexpr UINT kZKStatusBarCornerBitmap = 418;
constexpr COLORREF kZKStatusBarMagenta = RGB(255, 0, 255);
constexpr COLORREF kZKStatusBarLightComboBack = 0xDEDEDE;

// The places the zone box names beside a zone, in the three interface languages.
struct ZKStatusBarZonePlace {
  int hours;
  const char16_t* names[3];
};
// Looked up by exact hour offset; a zone without an entry here gets the bare GMT text. The names
// stand in the order of the language numbers 0, 1 and 2.
constexpr ZKStatusBarZonePlace kZKStatusBarZonePlaces[] = {
    {-7, {u"洛杉矶", u"洛杉磯", u"Los Angeles"}},
    {-4, {u"纽约", u"紐約", u"New York"}},
    {0, {u"服务器时间", u"伺服器時間", u"Server time"}},
    {1, {u"伦敦", u"倫敦", u"London"}},
    {2, {u"柏林", u"柏林", u"Berlin"}},
    {3, {u"莫斯科", u"莫斯科", u"Moscow"}},
    {8, {u"北京,香港", u"北京,香港", u"Beijing, Hong Kong"}},
    {9, {u"东京", u"東京", u"Tokyo"}},
    {10, {u"悉尼", u"悉尼", u"Sydney"}},
};

// Item `item` of the zone box (zone item - 12 hours) in `language`: "GMT-7(洛杉矶)", "GMT+3".
CString ZKStatusBarZoneText(int item, int language) {
  // Item 5 gives -7, whose number brings its own minus sign; item 12 gives "GMT+0" and item 20
  // gives "GMT+8", each followed by its place name. A language outside 0 to 2 uses the first name.
  const int hours = item - 12;
  CString text = FormatString(hours < 0 ? u"GMT%d" : u"GMT+%d", hours);
  for (const ZKStatusBarZonePlace& place : kZKStatusBarZonePlaces)
    if (place.hours == hours) text += CString(u"(") + place.names[language >= 0 && language <= 2 ? language : 0] + u")";
  return text;
}

// States 1 and 3 both count as a working link; any other value counts as down.
bool ZKStatusBarLinkUp(int state) { return state == 1 || state == 3; }
bool ZKStatusBarLightSkin() { return CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin; }

// The program's own opener: the speed-test dialog, the short disclaimer and the network tip of
// the login windows' holder.
class CZKStatusBarProgramOpener : public IStatusBarOpener {
 public:
  // DoModal returns when the dialog closes, so the click handler that called this waits until
  // then.
  void OpenSpeedTest(CWnd* parent) override {
    CDlgTestServerSpeed dialog(parent);
    dialog.DoModal();
  }
  void OpenDisclaimer(CWnd*) override { RunShortDisclaimer(); }
  void ShowNetTip() override {
    // Without a login window holder, or without a tip window in it, the request is dropped
    // silently.
    if (LoginWindowHolder* holder = LoginWindowHolder::GetInstance())
      if (CDlgNetTip* tip = holder->GetNetTipWnd()) tip->ShowTip(1, 1);
  }
};

// The function-local static gives the slot a null start before its first use, whichever of the
// setter and the getter runs first.
IStatusBarOpener*& ZKStatusBarOpenerSlot() {
  static IStatusBarOpener* opener = nullptr;
  return opener;
}

}  // namespace

// Stores the bare pointer without taking ownership, so the opener must outlive its use here.
// Passing null brings back the program's own opener.
void SetStatusBarOpener(IStatusBarOpener* opener) { ZKStatusBarOpenerSlot() = opener; }
IStatusBarOpener& GetStatusBarOpener() {
  static CZKStatusBarProgramOpener program;
  IStatusBarOpener* set = ZKStatusBarOpenerSlot();
  return set ? *set : program;
}

CZKStatusBar* GetZKStatusBar() { return g_pStatusBar; }

// Makes this bar the one GetZKStatusBar returns, even before its window exists. The fonts must be
// ready here because OnCreateBar measures the clock with m_fontText; the link font differs from it
// by the underline.
CZKStatusBar::CZKStatusBar() {
  g_pStatusBar = this;
  m_nDefaultHeight = kZKStatusBarHeight;
  m_fontLink.CreateFont(12, 0, 0, 0, 520, 0, TRUE, 0, 134, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_fontText.CreateFont(12, 0, 0, 0, 520, 0, 0, 0, 134, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_fontNotice.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_clrBackground = CColorManager::GetInstance()->GetColor(9);
  m_clrText = CColorManager::GetInstance()->GetColor(kZKStatusBarTextEntry);
}

CZKStatusBar::~CZKStatusBar() {
  // The check keeps a newer bar registered when an older one is destroyed after the newer one was
  // constructed.
  if (g_pStatusBar == this) g_pStatusBar = nullptr;
}

// Must run after the window was created, because the clock pane takes its width from m_clockSize,
// measured in OnCreateBar. When the panes cannot be set it returns before any timer or
// registration of its own is made.
BOOL CZKStatusBar::Init() {
  static const UINT kPanes[] = {0, 4007, 4006, 4030};
  if (!SetIndicators(kPanes, 4)) {
    WriteLog(1, u"zkstatusbar::init create fail");
    return FALSE;
  }
  SetTimer(kTimerClock, 1000);
  SetTimer(kTimerIcon, 2000);
  SetTimer(kTimerIdle, 5000);
  SetTimer(kTimerSkin, 1000);
  WriteLog(1, u"zkstatusbar::init 1");
  SetPaneInfo(1, 4007, SBPS_NORMAL, 20);
  SetPaneInfo(2, 4006, SBPS_NORMAL, int(m_clockSize.cx));
  SetPaneInfo(3, 4030, SBPS_NORMAL, 132);
  // The pane texts stay empty because OnPaintBar draws the contents itself from m_layout; the
  // panes serve to divide the width.
  for (int i = 0; i < GetCount(); ++i) SetPaneText(i, u"");
  WriteLog(1, u"zkstatusbar::init 2");
  CData* hub = CData::GetInstance();
  hub->GetMarketData()->AddWnd(m_hWnd);
  hub->AddWnd(m_hWnd);
  CState::GetInstance()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  hub->GetDict()->AddWnd(m_hWnd);
  WriteLog(1, u"zkstatusbar::init 3");
  WriteLog(1, u"zkstatusbar::init 4");
  // Needed although WM_SIZE also calls it: a size message that came before the four panes existed
  // left the layout unset.
  RecalcLayout();
  return TRUE;
}

// ---------------------------------------------------------------- creation and layout

int CZKStatusBar::OnCreateBar() {
  // Runs inside WM_CREATE, so a return of -1 makes the creation of the window fail.
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  {
    // The clock's pane is as wide as a local time written out.
    CClientDC dc(this);
    // Measured with the same font DrawClock uses; another font here would make the pane too narrow
    // or too wide for the time. The old font goes back before the device context is released.
    CFont* old = dc.SelectObject(&m_fontText);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    CString sample;
    sample.Format(u"%04d-%02d-%02d %02d:%02d:%02d", int(now.wYear), int(now.wMonth), int(now.wDay), int(now.wHour),
                  int(now.wMinute), int(now.wSecond));
    m_clockSize = dc.GetTextExtent(sample);
    dc.SelectObject(old);
  }
  CString page;
  if (CMainView* view = GetMainView())
    for (const _LayoutInfo& p : view->m_pageList)
      if (p.selected == 1) {
        page = ShownPageName(p.name);
        break;
      }
  // When no page is marked as selected, or its shown name is empty, the default page's text stands
  // in.
  m_strPageName = page.IsEmpty() ? LoadLangString(kZKStatusBarTextDefaultPage) : page;

  if (!m_wndTip.Create(this, TTS_ALWAYSTIP)) return -1;
  m_wndTip.AddTool(this, u"");
  m_wndTip.Activate(TRUE);

  // A list the user picks from (the box is read-only): a click anywhere on it opens the list.
  m_wndZoneCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | WS_VSCROLL, CRect(0, 0, 120, 300), this,
                        kTimeZoneComboId);
  m_wndZoneCombo.SetDropDown(TRUE);
  m_wndZoneCombo.SetAutoSort(FALSE);
  m_wndZoneCombo.SetReadOnly(TRUE);
  m_wndZoneCombo.SetFont(&m_fontText);
  ApplyComboSkin();
  FillZoneCombo();

  for (int i = 0; i < 6; ++i) {
    Gdiplus::Image* image = nullptr;
    LoadPngResource(kZKStatusBarImageIds[i], &image);
    // m_images owns the picture. The pointer starts as null, so a load that sets nothing leaves an
    // empty slot, which RecalcLayout treats as width 0.
    m_images[i].reset(image);
  }
  m_bmpLink.LoadBitmap(kZKStatusBarLinkBitmap);
  m_bmpCorner.LoadBitmap(kZKStatusBarCornerBitmap);
  // Where the bar's drawn parts are and what they show, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    return std::vector<UiProbeSpot>{
        {"statusbar-notice", m_layout.noticeText, m_strNoticeTime + u"  " + m_strNoticeText},
        {"statusbar-clock", m_layout.clock, GetClockText()},
        {"statusbar-link", m_layout.link, LoadLangString(kZKStatusBarTextDisclaimer)},
        {"statusbar-icon", m_layout.icon, IsConnected() ? CString(u"connected") : CString(u"not connected")}};
  });
  return 0;
}

// Records the applied skin in m_nComboSkinMode, 3 for light and 0 for dark. OnTimer compares
// against these same two numbers; changing them in one place alone would reapply the skin on each
// tick.
void CZKStatusBar::ApplyComboSkin() {
  if (ZKStatusBarLightSkin()) {
    m_wndZoneCombo.SetSkin(CTradeComboboxEx::kLightSkin);
    m_wndZoneCombo.m_clrBack = kZKStatusBarLightComboBack;
    m_nComboSkinMode = 3;
  } else {
    m_wndZoneCombo.SetSkin(CTradeComboboxEx::kDarkSkin);
    m_nComboSkinMode = 0;
  }
  if (m_wndZoneCombo.m_hWnd) m_wndZoneCombo.Invalidate();
}

void CZKStatusBar::RecalcLayout() {
  CRect client, p1, p2, p3;
  GetClientRect(&client);
  // Sizes can arrive before Init has set the panes; the layout then keeps its earlier values.
  // Reading panes 1 to 3 below relies on this check.
  if (GetCount() < 4) return;
  GetItemRect(1, &p1);
  GetItemRect(2, &p2);
  GetItemRect(3, &p3);
  CRect p0;
  GetItemRect(0, &p0);
  // The tip, link and notice are measured back from the right end of pane 0. For a width of 1000
  // the tip spans 800 to 1000, the link 930 to 990 and the whole notice 2 to 733, with its time at
  // 42 to 172 and its text from 172.
  const int w = p0.Width();
  // The width comes from the dark "not connected" picture in every state and skin, so the icon's
  // area does not move when the connection changes.
  const int iconWidth = m_images[kOffDark] ? int(m_images[kOffDark]->GetWidth()) : 0;
  Layout& l = m_layout;
  l.icon = CRect(p1.left, 0, p1.left + iconWidth, client.bottom);
  l.tip = CRect(w - 200, 0, w, client.bottom);
  l.link = CRect(w - 70, 0, w - 10, 30);
  l.notice = CRect(2, client.top, w - 267, client.bottom);
  l.noticeTime = CRect(l.notice.left + 40, l.notice.top, l.notice.left + 170, l.notice.bottom);
  l.noticeText = CRect(l.notice.left + 170, l.notice.top, l.notice.right, l.notice.bottom);
  l.noticeIcon = CRect(l.notice.left + 12, l.notice.top + 9, l.notice.left + 24, l.notice.top + 21);
  l.clock = p2;
  // Centres the 24 pixel box and lowers it by 2: in a client height of 30 it runs from 5 to 29.
  const int top = (client.bottom - 24) / 2 + 2;
  l.combo = CRect(p3.left, top, client.right - 10, top + 24);
  l.corner = CRect(client.right - 10, p3.top, client.right, p3.bottom);
  if (m_wndZoneCombo.m_hWnd) m_wndZoneCombo.MoveWindow(&l.combo);
  // Created once, on the first layout with a non-empty client area, so the tool gets a real
  // rectangle. DrawIcon moves that rectangle along later, and OnDataChange replaces the text.
  if (!m_wndIconTip.m_hWnd && !client.IsRectEmpty()) {
    m_strIconTip = LoadLangString(kZKStatusBarTextConnected);
    if (m_wndIconTip.Create(this, TTS_ALWAYSTIP)) {
      m_wndIconTip.AddTool(this, m_strIconTip, &l.icon, kIconToolId);
      m_wndIconTip.Activate(TRUE);
    }
  }
}

// ---------------------------------------------------------------- the notice line

void CZKStatusBar::SetNotice(const TradeMessage* record) {
  if (!record) return;
  m_nNoticeTime = record->time;
  m_strNoticeTime = FormatZoneTime(record->time);
  m_strNoticeWords[0] = record->text;
  m_strNoticeWords[1] = record->textTrad;
  m_strNoticeWords[2] = record->textEng;
  m_strNoticeSymbol = record->symbol;
  WordNotice();
  InvalidateNotice();
}

// Starts again from the stored words, which the name rule never alters, so earlier name
// replacements do not pile up. A language other than 1 or 2 takes the first wording.
void CZKStatusBar::WordNotice() {
  const int language = CTextRes::GetInstance()->GetLangType();
  m_strNoticeText = m_strNoticeWords[language == 1 || language == 2 ? language : 0];
  ApplyProductNameRule();
}

// Reapplies the name rule to the text already shown and repaints only when that changed it.
void CZKStatusBar::RefreshNoticeName() {
  if (m_strNoticeSymbol.empty() || m_strNoticeText.IsEmpty()) return;
  const CString before = m_strNoticeText;
  ApplyProductNameRule();
  if (m_strNoticeText != before) InvalidateNotice();
}

void CZKStatusBar::ClearNotice() {
  m_strNoticeTime.Empty();
  m_strNoticeText.Empty();
  // The stored wordings go too, so that WordNotice cannot bring back the old message.
  for (CString& words : m_strNoticeWords) words.Empty();
  InvalidateNotice();
}

// Swaps the product name at the start of the message for the form chosen in the configuration.
// With mode 2 the language's name gives way to form 2's, otherwise the reverse: if these are "AB"
// and "XYZ", "AB sold" becomes "XYZ sold" in mode 2. A message that does not begin with the name
// to be replaced stays as it is, which also makes a second run harmless when the new name is
// already in place.
void CZKStatusBar::ApplyProductNameRule() {
  if (m_strNoticeSymbol.empty() || m_strNoticeText.IsEmpty()) return;
  const CTradeData* store = CTradeData::GetInstance();
  const int language = CTextRes::GetInstance()->GetLangType();
  const CString languageName = store->GetProductShortName(language, m_strNoticeSymbol);
  const CString formTwoName = store->GetProductShortName(2, m_strNoticeSymbol);
  const bool formTwo = CConfig::GetInstance()->GetSymbolNameMode() == 2;
  const CString& from = formTwo ? languageName : formTwoName;
  const CString& to = formTwo ? formTwoName : languageName;
  if (from.IsEmpty() || m_strNoticeText.Left(from.GetLength()) != from) return;
  m_strNoticeText = to + m_strNoticeText.Mid(from.GetLength());
}

// The notice's icon is left out because it depends on the skin alone, not on the message.
void CZKStatusBar::InvalidateNotice() {
  if (!m_hWnd) return;
  InvalidateRect(&m_layout.noticeTime, TRUE);
  InvalidateRect(&m_layout.noticeText, TRUE);
}

// ---------------------------------------------------------------- the time zone

void CZKStatusBar::FillZoneCombo() {
  if (!m_wndZoneCombo.m_hWnd) return;
  m_wndZoneCombo.ResetContent();
  for (int item = 0; item < kZoneCount; ++item) m_wndZoneCombo.AddString(ZKStatusBarZoneText(item, GetCurrentLanguage()));
  m_wndZoneCombo.SetCurSel(GetUserTimeZone() + 12);
}

// Brings the box in line with the user's stored zone. Nothing happens if that item is already
// selected or lies outside the list; otherwise the zone is also applied through SetTimeZone, as a
// choice by hand would do.
void CZKStatusBar::SyncTimeZoneCombo() {
  if (!m_wndZoneCombo.m_hWnd) return;
  const int hours = GetUserTimeZone();
  const int index = hours + 12;
  if (m_wndZoneCombo.GetCurSel() == index || index < 0 || index > m_wndZoneCombo.GetCount() - 1) return;
  m_wndZoneCombo.SetCurSel(index);
  SetTimeZone(hours);
}

void CZKStatusBar::OnZoneSelChange() {
  // A box without a selection reports a negative index, which must not be turned into a zone. Item
  // 0 stands for GMT-12.
  const int index = m_wndZoneCombo.GetCurSel();
  if (index < 0 || index >= m_wndZoneCombo.GetCount()) return;
  SetTimeZone(index - 12);
}

// ---------------------------------------------------------------- state

bool CZKStatusBar::IsConnected() const {
  const CState* state = CState::GetInstance();
  if (state->GetTradeServerState() == 0 || !ZKStatusBarLinkUp(state->GetNetState())) return false;
  const AppTradeSide& side = GetAppTradeSide();
  // The trading side's functions may be unset, so each is tested before it is called.
  const HWND controller = side.controllerWindow ? side.controllerWindow() : HWND(nullptr);
  if (!controller || !::IsWindow(controller)) return true;
  return side.sessionState && side.sessionState() == 3;
}

UINT CZKStatusBar::GetConnectionImageId() const {
  const bool on = IsConnected();
  if (ZKStatusBarLightSkin()) return kZKStatusBarImageIds[on ? kOnLight : kOffLight];
  return kZKStatusBarImageIds[on ? kOnDark : kOffDark];
}

CString CZKStatusBar::GetClockText() const {
  const __int64 now = GetServerTime();
  DateParts parts;
  if (now != 0) SplitZoneTime(now, &parts);
  CString text;
  text.Format(u"%02u-%02u-%02u %02u:%02u:%02u", unsigned(parts.year), unsigned(parts.month), unsigned(parts.day),
              unsigned(parts.hour), unsigned(parts.minute), unsigned(parts.second));
  return text;
}

// ---------------------------------------------------------------- painting

void CZKStatusBar::StretchBackground(CDC* dc, const CRect& rc) {
  CBitmap* bitmap = CColorManager::GetInstance()->GetBitmap(kZKStatusBarBackgroundKind);
  BITMAP info{};
  // Falls back to the plain background colour when the skin has no usable bitmap. An empty
  // rectangle takes this path too, which avoids a stretch to no size.
  if (!bitmap || !bitmap->GetSafeHandle() || !bitmap->GetBitmap(&info) || rc.IsRectEmpty()) {
    dc->FillSolidRect(&rc, m_clrBackground);
    return;
  }
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(bitmap);
  // The whole bitmap is scaled into the rectangle, not the part lying under it, so a small area
  // repainted alone shows a shrunken copy of the full background.
  dc->StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &src, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  src.SelectObject(old);
}

void CZKStatusBar::OnPaintBar(CDC* dc, const CRect& client) {
  if (client.Width() >= kZKStatusBarWideBar) {
    const int half = client.Width() / 2;
    StretchBackground(dc, CRect(client.left, client.top, client.left + half, client.bottom));
    StretchBackground(dc, CRect(client.left + half, client.top, client.right, client.bottom));
  } else {
    StretchBackground(dc, client);
  }
  // The order matters: DrawTip lays a fresh background over an area that contains the link, so
  // drawing the link first would wipe it out.
  DrawTip(dc);
  DrawLink(dc);
  DrawIcon(dc);
  DrawClock(dc);
  DrawCorner(dc);
  DrawNotice(dc);
}

void CZKStatusBar::DrawTip(CDC* dc) {
  StretchBackground(dc, m_layout.tip);
  CFont* old = dc->SelectObject(&m_fontText);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(kZKStatusBarTextEntry));
  // The tip's area reaches under the disclaimer link: its text ends before the link's icon, so
  // the two never write over each other.
  CRect rc = m_layout.tip;
  // With the tip at 800 and the link at 930 the text ends at 908. The lower bound keeps the
  // rectangle from turning inside out while the layout is still all zeros.
  rc.right = std::max(rc.left, m_layout.link.left - 22);
  dc->DrawText(CClientConfig::GetInstance()->GetText(2), &rc,
               DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc->SelectObject(old);
}

void CZKStatusBar::DrawLink(CDC* dc) {
  if (m_bmpLink.GetSafeHandle()) {
    CDC src;
    src.CreateCompatibleDC(dc);
    CBitmap* old = src.SelectObject(&m_bmpLink);
    // The icon sits just left of the link's rectangle, outside the area that reacts to the
    // pointer; magenta pixels are left out.
    dc->TransparentBlt(m_layout.link.left - 18, m_layout.link.top + 7, 16, 16, &src, 0, 0, 16, 16, kZKStatusBarMagenta);
    src.SelectObject(old);
  }
  CFont* old = dc->SelectObject(&m_fontLink);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(
      CColorManager::GetInstance()->GetColor(m_bLinkHover ? kZKStatusBarAlertEntry : kZKStatusBarTextEntry));
  CRect rc = m_layout.link;
  dc->DrawText(LoadLangString(kZKStatusBarTextDisclaimer), &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  dc->SelectObject(old);
}

void CZKStatusBar::DrawIcon(CDC* dc) {
  // The icon's own background comes first because the timer also calls this outside a full paint,
  // where the previous picture would otherwise show through.
  StretchBackground(dc, m_layout.icon);
  const bool on = IsConnected();
  const bool light = ZKStatusBarLightSkin();
  Gdiplus::Image* image = m_images[light ? (on ? kOnLight : kOffLight) : (on ? kOnDark : kOffDark)].get();
  DrawImage(dc, image, m_layout.icon.left, m_layout.icon.top + 8);
  if (m_wndIconTip.m_hWnd) m_wndIconTip.SetToolRect(this, kIconToolId, &m_layout.icon);
}

void CZKStatusBar::DrawClock(CDC* dc) {
  // Clears the previous second's digits; the text is drawn transparently and would otherwise pile
  // up between full paints.
  StretchBackground(dc, m_layout.clock);
  CFont* old = dc->SelectObject(&m_fontText);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(kZKStatusBarTextEntry));
  CRect rc = m_layout.clock;
  dc->DrawText(GetClockText(), &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  dc->SelectObject(old);
}

void CZKStatusBar::DrawCorner(CDC* dc) {
  BITMAP info{};
  if (!m_bmpCorner.GetSafeHandle() || !m_bmpCorner.GetBitmap(&info)) return;
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(&m_bmpCorner);
  // Places the lower edge at corner.top + corner.bottom - 2: for a pane from 2 to 30 that is 30,
  // the pane's own bottom.
  const int top = m_layout.corner.top + m_layout.corner.bottom - info.bmHeight - 2;
  dc->TransparentBlt(m_layout.corner.left, top, info.bmWidth, info.bmHeight, &src, 0, 0, info.bmWidth, info.bmHeight,
                     kZKStatusBarMagenta);
  src.SelectObject(old);
}

// Lays no background of its own and relies on OnPaintBar having drawn it, so it must not be called
// through PaintDirect as it stands.
void CZKStatusBar::DrawNotice(CDC* dc) {
  const bool light = ZKStatusBarLightSkin();
  DrawImage(dc, m_images[light ? kNoticeLight : kNoticeDark].get(), m_layout.noticeIcon.left, m_layout.noticeIcon.top);
  CFont* old = dc->SelectObject(&m_fontNotice);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(kZKStatusBarItemEntry));
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX;
  CRect time = m_layout.noticeTime;
  dc->DrawText(m_strNoticeTime, &time, format);
  CString text;
  text.Format(u"  %s", m_strNoticeText);
  CRect line = m_layout.noticeText;
  dc->DrawText(text, &line, format);
  dc->SelectObject(old);
}

// The clock and the icon change every tick: they go straight into the window's picture, without
// waiting for a paint.
void CZKStatusBar::PaintDirect(void (CZKStatusBar::*part)(CDC*)) {
  if (!m_hWnd) return;
  CClientDC dc(this);
  (this->*part)(&dc);
}

// ---------------------------------------------------------------- messages

void CZKStatusBar::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerClock:
      PaintDirect(&CZKStatusBar::DrawClock);
      break;
    case kTimerIcon:
      PaintDirect(&CZKStatusBar::DrawIcon);
      break;
    // The skin is polled here, so the zone box follows a change within about a second without a
    // message of its own.
    case kTimerSkin: {
      const int wanted = ZKStatusBarLightSkin() ? 3 : 0;
      if (wanted != m_nComboSkinMode) ApplyComboSkin();
      break;
    }
    default:
      break;
  }
}

LRESULT CZKStatusBar::OnDataChange(WPARAM kind) {
  switch (kind) {
    case kZKStatusBarKindRepaint:
      Invalidate(FALSE);
      break;
    case kZKStatusBarKindTimeZone:
      // Every time the bar shows follows the user's zone: the notice's too, not only new ones.
      if (!m_strNoticeTime.IsEmpty()) m_strNoticeTime = FormatZoneTime(m_nNoticeTime);
      Invalidate(FALSE);
      break;
    case kZKStatusBarKindNetState:
    case kZKStatusBarKindTradeServer: {
      const CState* state = CState::GetInstance();
      const bool up = state->GetTradeServerState() != 0 && ZKStatusBarLinkUp(state->GetNetState());
      m_strIconTip = LoadLangString(up ? kZKStatusBarTextConnected : kZKStatusBarTextNotConnected);
      if (m_wndIconTip.m_hWnd) m_wndIconTip.UpdateTipText(m_strIconTip, this, kIconToolId);
      InvalidateRect(&m_layout.icon, FALSE);
      break;
    }
    case kZKStatusBarKindLanguage: {
      CString& name = m_strPageName;
      // Just these Chinese titles of the two system pages are exchanged for the library's text; a
      // page with another name keeps it.
      if (name == CString(u"系统页面（竖）") || name == CString(u"系統頁面（豎）"))
        name = LoadTextRes(kZKStatusBarTextSystemVertical);
      else if (name == CString(u"系统页面（横）") || name == CString(u"系統頁面（橫）"))
        name = LoadTextRes(kZKStatusBarTextSystemHorizontal);
      // The last trade's message in the new language's words.
      if (!m_strNoticeText.IsEmpty()) WordNotice();
      FillZoneCombo();
      Invalidate(FALSE);
      break;
    }
    default:
      break;
  }
  return 1;
}

// Point and rectangles are all moved to screen coordinates before they are compared. The main
// window, if there is one, becomes the parent of what opens.
void CZKStatusBar::OnLButtonDown(CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  CRect icon = m_layout.icon, link = m_layout.link;
  ClientToScreen(&icon);
  ClientToScreen(&link);
  CWnd* parent = GetParent();
  if (icon.PtInRect(screen)) GetStatusBarOpener().OpenSpeedTest(parent ? parent : this);
  else if (link.PtInRect(screen)) GetStatusBarOpener().OpenDisclaimer(parent ? parent : this);
}

void CZKStatusBar::OnMouseMove(CPoint point) {
  // Windows reports the pointer's leaving once per request, so it is asked for on the first move
  // and again after each WM_MOUSELEAVE has cleared m_bTracking.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = true;
    Invalidate(FALSE);
  }
  const bool hover = m_layout.link.PtInRect(point) != FALSE;
  // Repaints the link only when the pointer crosses its edge, not on each move.
  if (hover != m_bLinkHover) {
    m_bLinkHover = hover;
    InvalidateRect(&m_layout.link, FALSE);
  }
}

BOOL CZKStatusBar::PreTranslateMessage(MSG* msg) {
  // The position in the message is relative to the window that receives it, so moves over child
  // windows such as the zone box must not be tested against the bar's layout.
  if (msg->message == WM_MOUSEMOVE && msg->hwnd == m_hWnd) {
    const CPoint at(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
    const CState* state = CState::GetInstance();
    const bool full = state->GetTradeServerState() != 0 && ZKStatusBarLinkUp(state->GetNetState()) &&
                      ZKStatusBarLinkUp(state->GetOtherNetState());
    if (!full && m_layout.icon.PtInRect(at)) GetStatusBarOpener().ShowNetTip();
  }
  // The tooltip has to see the mouse messages before they are dispatched, which is why they are
  // relayed from here.
  if (m_wndIconTip.m_hWnd) m_wndIconTip.RelayEvent(msg);
  return CStatusBar::PreTranslateMessage(msg);
}

BOOL CZKStatusBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Cases that break out answer with this value and end the handling; the others hand the message
  // to the base class and return its result.
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE:
      // The default handling goes first so that the bar exists in full before OnCreateBar adds
      // children to it; a failure of either is reported as -1.
      if (Default() == -1 || OnCreateBar() == -1) answer = -1;
      break;
    case WM_SIZE: {
      // The base class must place the panes first, since RecalcLayout reads their rectangles.
      const BOOL handled = CStatusBar::OnWndMsg(msg, wParam, lParam, result);
      RecalcLayout();
      return handled;
    }
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
    case WM_USER + 1:
      answer = OnDataChange(wParam);
      break;
    case WM_STATUSBAR_PAGE_NAME: {
      const auto* text = reinterpret_cast<const WCHAR*>(wParam);
      CString name;
      // Copies up to the terminating zero but at most 260 characters; a null pointer gives an
      // empty name.
      for (int i = 0; text && i < kZKStatusBarPageNameChars && text[i]; ++i) name += text[i];
      if (name == CString(u"最新页面") || name == CString(u"最新頁面")) name = LoadLangString(kZKStatusBarTextLatestPage);
      m_strPageName = name;
      answer = 1;
      break;
    }
    case 0x4C6:  // the trading side's lists changed: nothing of them is shown here
      answer = 1;
      break;
    case WM_COMMAND:
      // The zone box reports a choice to its parent, this bar, as a command. Other commands go on
      // to the base class.
      if (LOWORD(wParam) == kTimeZoneComboId && HIWORD(wParam) == CBN_SELCHANGE) {
        OnZoneSelChange();
        break;
      }
      return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
    case WM_LBUTTONDOWN:
      OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
    case WM_MOUSEMOVE:
      OnMouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_MOUSELEAVE:
      m_bTracking = false;
      m_bLinkHover = false;
      InvalidateRect(&m_layout.link, FALSE);
      break;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, m_bLinkHover ? IDC_HAND : IDC_ARROW));
      answer = TRUE;
      break;
    case WM_DESTROY:
      for (UINT_PTR id = 1; id <= 5; ++id) KillTimer(id);
      // The registered function holds a pointer to this bar, so it is withdrawn before the window
      // is gone.
      CUiProbe::SetSpotSource(m_hWnd, nullptr);
      return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
    default:
      return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
