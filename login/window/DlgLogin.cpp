/*
 * Runs the login window, from the form's fields to the start of a session. An account number goes
 * straight from OnLoginClick to _startlogin; a phone number first goes through Logic's lookup,
 * whose posted answer reaches executelogin, and a password confirmation comes back as a bind
 * result. Such answers arrive as window messages, which OnWndMsg hands to their handlers.
 * Painting, hit testing and clicks share the rectangles set by LayoutHotSpots, so new texts or a
 * new size need a new layout before the repaint. The busy flag decides what may be clicked and
 * drawn meanwhile.
 */
#include "login/window/DlgLogin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "controls/OpenWebPage.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/DamagedFiles.h"
#include "core/DesCipher.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StockPublic.h"
#include "core/StringConvert.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/websvc/LoginImageCache.h"
#include "login/websvc/LoginPictureSource.h"
#include "login/websvc/Logic.h"
#include "login/window/LoginSeams.h"
#include "login/window/PhoneLoginDecision.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/State.h"
#include "marketdata/ZiXuan.h"
#include "platform/lexora/TextRes.h"
#include "platform/kdata/KDataInterface.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "tradepanels/DlgSetWeb.h"
#include "trading/PellantDlg.h"
#include "web/WebPageDlg.h"

namespace {

constexpr int kClientWidth = 430;  // the window takes the background's size; these when it is missing
constexpr int kClientHeight = 330;
constexpr COLORREF kTipColour = 0x0A0AE6;
constexpr COLORREF kLoginRememberText = RGB(220, 230, 245);
// BeginFadeIn makes this the layered window's colour key, so pixels of exactly this magenta become
// transparent; nothing that should be seen may use it.
constexpr COLORREF kColourKey = 0xFF00FF;
constexpr UINT kAnimationMs = 100;
// Equals the number of dots in DrawAnimation's ring: at 100 ms a frame the ring turns once in 800
// ms. The counter runs from 0 to 7, so a GIF shows at most its first eight frames.
constexpr int kAnimationFrames = 8;
constexpr UINT kComboBackgroundBitmap = 117;
constexpr const char16_t* kCustomBlock = u"自选板块";
constexpr UINT kTextAccountRefused = 33991;
constexpr UINT kTextNetworkLink = 60745;  // the login window's network settings link
// The user's settings store was damaged and put aside (%s: the kept file).
constexpr UINT kTextStoreDamaged = 5165;
// The environment choice of a phone login the service could not place (Lexora).
constexpr UINT kTextChooseEnvironment = 64651;
constexpr UINT kTextChooseCaption = 43126;
constexpr UINT kTextRealChoice = 7160;
constexpr UINT kTextDemoChoice = 7163;

// The positions are provisional: OnInitDialog gives the window the size of its background, and
// LayoutControls moves the visible fields. The ids must stay those that DoDataExchange binds. The
// login and cancel buttons are not in the template, since OnInitDialog creates them.
DialogTemplate LoginTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, 287, 215};
  t.caption = u"VRM2";
  t.Add(u"ComboBox", u"", CDlgLogin::kAccountBoxId, 73, 70, 147, 120, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP | WS_VSCROLL);
  t.Add(u"Edit", u"", CDlgLogin::kPasswordId, 73, 96, 147, 14, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER);
  t.Add(u"Button", u"记住我", CDlgLogin::kRememberId, 73, 118, 60, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
  // Kept by the resource, never shown.
  t.Add(u"Edit", u"", 986, 0, 0, 10, 10, 0);
  // The item just added is the last of the list, so its visible flag has to be cleared before the
  // next Add.
  t.items.back().style &= ~WS_VISIBLE;
  t.Add(u"ComboBox", u"", 4052, 0, 0, 10, 30, CBS_DROPDOWNLIST);
  t.items.back().style &= ~WS_VISIBLE;
  for (UINT id = 4072; id <= 4077; ++id) {
    t.Add(u"Static", u"", id, 0, 0, 10, 10, 0);
    t.items.back().style &= ~WS_VISIBLE;
  }
  return t;
}

// Slot 1 of the account web service: the phone lookup's result goes to the window that asked.
int PostPhoneLookupResult(HWND window, PhoneLoginResult* record) {
  // The record's ownership travels with the message: executelogin takes it into a unique_ptr. The
  // deleter goes along because an LPARAM carries no type to free the record by.
  PostMessageW(window, CDlgLogin::kMsgPhoneLookup, 0, LPARAM(record),
               [](WPARAM, LPARAM l) { delete reinterpret_cast<PhoneLoginResult*>(l); });
  return 0;
}

CString LoginButtonText() {
  // Two blanks after the first character spread a short Chinese caption over the wide button; a
  // word in letters stays whole.
  CString text = LoadLangString(33645);
  // "登录" passes the test and becomes "登  录". One character below 0x2E80, such as a Latin letter,
  // leaves the caption as it is, and so does a caption of a single character.
  bool chinese = text.GetLength() > 1;
  for (int i = 0; i < text.GetLength() && chinese; ++i) chinese = text.GetAt(i) >= 0x2E80;
  if (chinese) text = text.Left(1) + u"  " + text.Mid(1);
  return text;
}

// The width of `text` on one line in the font the window's own painting uses (a fresh memory DC's).
int PaintedTextWidth(CWnd& wnd, const CString& text) {
  // OnPaint draws into a fresh memory DC without selecting a font, so the measuring does the same.
  // Measured with a control's font, the link rectangles would not fit the painted words.
  CClientDC client(&wnd);
  CDC mem;
  mem.CreateCompatibleDC(&client);
  return int(mem.GetTextExtent(text).cx);
}

// The right and bottom edges do not count, so two touching rectangles never both match. An
// all-zero rectangle contains no point, which is how an unused hot spot stays dead.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Null stands for an empty path as well as for a file that does not load; the painters test for it
// and fall back to plain colours or drawn shapes.
std::unique_ptr<Gdiplus::Image> LoadImageFile(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  auto image = std::make_unique<Gdiplus::Image>(path.GetString());
  if (image->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return image;
}

}  // namespace

struct CDlgLogin::Images {
  std::unique_ptr<Gdiplus::Image> background;
  std::unique_ptr<Gdiplus::Image> minimize;  // two 21 x 21 images stacked: normal, hot
  std::unique_ptr<Gdiplus::Image> close;
  std::unique_ptr<Gdiplus::Image> animation;
};

void CDlgLogin::RegisterTemplate() {
  // The constructor calls this for every window, so an id that is already registered is left
  // alone.
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &LoginTemplate);
}

CDlgLogin::CDlgLogin(CWnd* parent) : m_images(std::make_unique<Images>()) {
  // Shared, because the worker of the version query holds its own reference: the page outlives
  // this window while a query is still running.
  m_pWebPage = std::make_shared<CWebPageDlg>();
  m_pParentWnd = parent;
  m_nTemplateId = kTemplateId;
  RegisterTemplate();
  // Must be set before LoadSkinImages, which picks the background and the animation by it.
  m_bNewSkin = CClientConfig::GetInstance()->IsNewLoginBackground();
  m_candlefetch = &GetKDataInterface;
  m_quotefetch = &GetKDataInterface_Market;
  m_nLanguage = IsOnlySimplified() ? 0 : std::clamp(GetCurrentLanguage(), 0, 2);
  // -1 means that the mouse is over no hot spot; RedrawSpot accepts it and does nothing.
  m_nHotItem = -1;
  LoadSkinImages();
}

// Defined here and not in the class, because the unique_ptr can delete Images only where that type
// is complete.
CDlgLogin::~CDlgLogin() = default;

// Null when the window cannot be created; the object is then already freed, so the caller has
// nothing to clean up.
CDlgLogin* CDlgLogin::CreateForHolder(CWnd* parent) {
  auto* dlg = new CDlgLogin(parent);
  if (!dlg->Create(kTemplateId, nullptr)) {
    delete dlg;
    return nullptr;
  }
  return dlg;
}

bool CDlgLogin::IsOnlySimplified() const { return ReadClientIniInt(clientini::kOnlyChSimple) != 0; }

void CDlgLogin::LoadSkinImages() {
  CClientConfig* client = CClientConfig::GetInstance();
  const CString img = GetProgramFolder() + u"img/";
  // The fallback file is used only when no path is configured. A configured path that does not
  // load gives null, not the fallback.
  auto picture = [&](int kind, const char16_t* fallback) {
    const CString configured = client->GetPicturePath(kind);
    return LoadImageFile(configured.IsEmpty() ? img + fallback : configured);
  };
  // The new skin has its own background; the configured picture is the classic one's.
  m_images->background = m_bNewSkin ? LoadImageFile(img + u"new_login_bk.bmp") : picture(1, u"login-bk.bmp");
  m_images->minimize = picture(10, u"login-min.bmp");
  m_images->close = picture(11, u"login-close.bmp");
  m_images->animation = LoadImageFile(GetProgramFolder() + (m_bNewSkin ? u"linking2.gif" : u"linking.gif"));
}

// UpdateData(TRUE) copies the fields into the two strings and UpdateData(FALSE) the strings into
// the fields. Code that changes only one side has to bring the other along, or the next exchange
// overwrites its change.
void CDlgLogin::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kAccountBoxId, m_comboAccount);
  DDX_Control(dx, kPasswordId, m_editPassword);
  DDX_Control(dx, kRememberId, m_checkRemember);
  DDX_Text(dx, kAccountBoxId, m_strAccount);
  DDX_Text(dx, kPasswordId, m_strPassword);
}

BOOL CDlgLogin::OnInitDialog() {
  // The base call runs the first data exchange, which binds the member controls; before it they
  // have no window to work on.
  CDialog::OnInitDialog();
  // The login picture: shown and clickable once the cache says one is ready (0x28B8).
  m_bPictureEnabled = IsLoginPictureEnabled();

  // The window takes the picture's size in pixels before anything is laid out, because the marks,
  // links and text lines are measured from the client area's edges.
  const int width = m_images->background ? int(m_images->background->GetWidth()) : kClientWidth;
  const int height = m_images->background ? int(m_images->background->GetHeight()) : kClientHeight;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  LoadLinkTexts();
  if (m_bNewSkin) m_checkRemember.ShowWindow(SW_HIDE);  // painted instead
  ModifyStyleEx(0, WS_EX_LAYERED);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);

  SetWindowText(CClientConfig::GetInstance()->GetText(3));
  m_checkRemember.SetWindowText(LoadTextRes(62000));

  CConfig* config = CConfig::GetInstance();
  // This prefill decides the form only when the account list is empty. Otherwise LoadAccountCombo
  // below puts the first listed account in its place and sets the box from that account's record.
  if (config->GetLastAccountCheck(false)) {
    m_strAccount = config->GetLastAccount(false);
    m_checkRemember.SetCheck(BST_CHECKED);
  } else {
    m_strAccount.Empty();
    m_checkRemember.SetCheck(BST_UNCHECKED);
  }

  m_btnLogin.Create(LoginButtonText(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, RECT{0, 0, 10, 10}, this,
                    kLoginButtonId);
  m_btnCancel.Create(LoadLangString(33646), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, RECT{0, 0, 10, 10}, this,
                     kCancelButtonId);

  ChooseServicePhone();
  // The layouts rely on the steps above: the links are measured by their loaded texts, the
  // remember box by its caption, and both buttons must exist to be moved.
  LayoutHotSpots();
  LayoutControls();

  m_comboAccount.SetBmp(kComboBackgroundBitmap);
  m_comboAccount.AttachCloseMarks();
  const HWND self = m_hWnd;
  // The callback only posts, so the question box and the removal of the row run from the message
  // loop, after the combo box has finished its own handling.
  m_comboAccount.SetDeleteItemCallback([this, self](int index) {
    if (index >= 0 && index < m_comboAccount.GetCount()) ::PostMessageW(self, kMsgDeleteAccount, WPARAM(index), 0);
  });

  m_popLanguage.CreateEx(0, nullptr, u"", WS_CHILD, RECT{0, 0, 0, 0}, this, kLanguagePopupId);
  // The painted links and the tip, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    const std::pair<int, const char*> named[] = {{kSpotClose, "close"}, {kSpotMinimize, "minimize"}, {kSpotRemember, "remember"},
                                                 {kSpotGuest, "guest"}, {kSpotRegister, "register"}, {kSpotForgot, "forgot"},
                                                 {kSpotLanguage, "language"}, {kSpotNetwork, "network"}};
    for (const auto& [spot, name] : named) spots.push_back({name, m_rcHot[spot], CString()});
    // The login picture's area, with the link it opens while a picture is shown.
    spots.push_back({"picture", m_rcHot[kSpotPicture], m_bPictureEnabled && m_picture ? m_strPictureLink : CString()});
    CRect client;
    GetClientRect(&client);
    // The same rectangle as in PaintClassic and PaintNewSkin; a tip moved there has to move here
    // too. While busy it is reported empty, because the animation is drawn in its place.
    spots.push_back({"tip", RECT{110, 256, client.right - 20, 276}, m_nBusy ? CString() : m_strTip});
    spots.push_back({"busy", RECT{}, m_nBusy ? CString(u"1") : CString()});
    return spots;
  });
  m_popLanguage.m_pTarget = this;
  m_popLanguage.m_nNotifyMsg = kMsgLanguage;
  m_popLanguage.m_clrMenuBk = 0xFFFFFF;
  m_popLanguage.m_clrHotBk = 0xEDEDED;
  m_popLanguage.m_clrMenuText = 0x555555;
  m_popLanguage.m_clrFrame = 0xC7CC8C;
  m_popLanguage.m_nRowHeight = 26;
  m_popLanguage.m_nMenuWidth = 75;
  // The rows follow the language numbers that OnLanguageChange accepts: 0 for simplified and 1 for
  // traditional.
  m_popLanguage.AddItem(u"简体", FALSE, nullptr);
  if (!IsOnlySimplified()) m_popLanguage.AddItem(u"繁體", FALSE, nullptr);
  // The language rows, for a driver outside the program: "item:<row>" with the row's text.
  CUiProbe::SetSpotSource(m_popLanguage.m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    const std::vector<PopMenuItem>& items = m_popLanguage.GetItems();
    for (std::size_t k = 0; k < items.size(); ++k) spots.push_back({"item:" + std::to_string(k), items[k].rect, items[k].text});
    return spots;
  });

  config->Load();
  LoadAccountCombo();

  CData::GetInstance()->GetDict()->AddWnd(m_hWnd);
  CState::GetInstance()->AddWnd(m_hWnd);
  Logic::GetInstance()->SetPhoneLoginCallback(&PostPhoneLookupResult);

  if (m_bNewSkin) {
    m_comboAccount.SetCustomArrowPng(u"img/cmb_arrow.png");
    m_comboAccount.SetItemClosePng(u"img/cmb_close.png");
  }

  int notActivated = 0, activated = 0;
  CClientConfig::GetInstance()->GetPrdSettings(notActivated, activated);
  config->Parked().productTypeNonActivated = notActivated;
  config->Parked().productTypeActivated = activated;
  // Until an activation answer says otherwise, the account counts as not activated.
  config->Parked().productType = notActivated;
  // Brings m_strAccount and m_strPassword into the fields. With an empty account list this is what
  // shows the last account, because LoadAccountCombo has cleared the box but not the string.
  UpdateData(FALSE);

  // Works as a one-shot: the WM_TIMER branch kills it on its first tick, so the statistics go out
  // once the message loop runs and not during initialisation.
  SetTimer(kTimerStartStats, 10, nullptr);
  // The version query starts on a worker; the answer comes back as DownloadFinished (102).
  if (!vthread::StartWorker([page = m_pWebPage, window = m_hWnd] { page->RequestVersionInfo(window); }))
    WriteLog(1, u"[login] no worker for the version query");
  // The login configuration's pictures (this window's and the top logo's) come back as 0x28B8.
  if (!vthread::StartWorker([centre = Logic::GetCenterUrl(), window = m_hWnd] { FetchLoginPictures(centre, window); }))
    WriteLog(1, u"[login] no worker for the login pictures");
  return TRUE;
}

// The built-in texts come first, and the new skin then replaces the first three with the client
// configuration's. The network text stays in both skins. The link widths depend on these words, so
// LayoutHotSpots has to follow.
void CDlgLogin::LoadLinkTexts() {
  m_strLinkTexts[0] = LoadTextRes(60736);
  m_strLinkTexts[1] = LoadTextRes(60739);
  m_strLinkTexts[2] = LoadTextRes(60742);
  m_strNetworkText = LoadTextRes(kTextNetworkLink);
  if (!m_bNewSkin) return;
  CClientConfig* client = CClientConfig::GetInstance();
  CString first, second;
  client->GetRegDemoTexts(first, second);
  // The configuration holds two wordings: the first serves language 0, and the second serves 1 and
  // 2.
  m_strLinkTexts[0] = m_nLanguage == 0 ? first : second;
  client->GetRegRealTexts(first, second);
  m_strLinkTexts[1] = m_nLanguage == 0 ? first : second;
  client->GetRegPwdTexts(first, second);
  m_strLinkTexts[2] = m_nLanguage == 0 ? first : second;
}

void CDlgLogin::ChooseServicePhone() {
  // "static-phone" decides whether the ini file's phone is used at all. If it is set, language 1
  // reads "static-phone2" instead, while 0 and 2 show "static-phone" itself.
  const CString phone = ReadClientIniString(u"login-text", u"static-phone", u"");
  if (phone.IsEmpty()) {
    m_strServicePhone = LoadTextRes(64633);
  } else {
    m_strServicePhone = m_nLanguage == 1 ? ReadClientIniString(u"login-text", u"static-phone2", u"") : phone;
  }
}

void CDlgLogin::LayoutHotSpots() {
  RECT client;
  GetClientRect(&client);
  const int w = client.right;
  // Spots not set below stay empty and can never be hit. In the classic skin that holds for
  // kSpotRemember, whose place is taken by a real check box.
  for (RECT& r : m_rcHot) r = RECT{};
  // Both marks are 21 by 21 pixels, the size of one image in the strips that PaintClassic draws.
  // In a window 430 wide, minimize spans 374 to 395 and close 401 to 422.
  m_rcHot[kSpotMinimize] = {w - 56, 6, w - 35, 27};
  m_rcHot[kSpotClose] = {w - 29, 6, w - 8, 27};
  m_rcHot[kSpotLanguage] = {14, 10, 84, 30};
  if (m_bNewSkin) m_rcHot[kSpotRemember] = {110, 186, 126, 202};
  // The links in one row under the fields, each as wide as its words (at least 70 px, 10 px
  // apart); moved left as far as the window's edge when the language's words need it, and in two
  // rows when even that is too narrow.
  const int linkTop = client.bottom - 40;
  const std::pair<int, const CString*> links[] = {{kSpotGuest, &m_strLinkTexts[0]},
                                                  {kSpotRegister, &m_strLinkTexts[1]},
                                                  {kSpotForgot, &m_strLinkTexts[2]},
                                                  {kSpotNetwork, &m_strNetworkText}};
  int widths[4], total = 0;
  for (int i = 0; i < 4; ++i) {
    widths[i] = std::max(70, PaintedTextWidth(*this, *links[i].second) + 4);
    total += widths[i] + (i ? 10 : 0);
  }
  const int margin = 14;
  const bool oneRow = total <= w - 2 * margin;
  // With four links of 70 px the total is 310, below the 402 that a 430 px window leaves. The row
  // then starts at min(110, 430 - 14 - 310) = 106. A total above 402 gives two rows from x = 14,
  // the first two links standing 20 px higher.
  int x = oneRow ? std::max(margin, std::min(110, w - margin - total)) : margin;
  for (int i = 0; i < 4; ++i) {
    const bool upper = !oneRow && i < 2;
    if (!oneRow && i == 2) x = margin;
    const int top = upper ? linkTop - 20 : linkTop;
    m_rcHot[links[i].first] = {x, top, x + widths[i], top + 16};
    x += widths[i] + 10;
  }
  // A strip across the full width, 50 px high, directly under the band that drags the window.
  // OnPaint stretches the picture to it whatever its own proportions.
  m_rcHot[kSpotPicture] = {0, kCaptionBand, w, kCaptionBand + 50};
}

void CDlgLogin::LayoutControls() {
  RECT client;
  GetClientRect(&client);
  // Positions are fixed pixels within the background picture, so a background with another
  // arrangement needs other numbers here, in LayoutHotSpots and in the painters.
  m_comboAccount.MoveWindow(110, 110, 220, 26, FALSE);
  m_editPassword.MoveWindow(110, 146, 220, 24, FALSE);
  // The box and its words: as wide as the words need in the language's font (at least 100 px).
  int rememberWidth = 100;
  if (m_checkRemember.m_hWnd) {
    CString words;
    m_checkRemember.GetWindowText(words);
    CClientDC dc(&m_checkRemember);
    CFont* font = m_checkRemember.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    // The 28 px leave room for the box beside the words: 80 px of text gives 108, while 60 px
    // gives 88 and so keeps the minimum of 100.
    rememberWidth = std::max(rememberWidth, int(dc.GetTextExtent(words).cx) + 28);
    // The old font goes back before the DC ends, so the control's font is not left selected in it.
    if (old) dc.SelectObject(old);
  }
  m_checkRemember.MoveWindow(m_bNewSkin ? 130 : 110, 184, rememberWidth, 20, FALSE);
  m_btnLogin.MoveWindow(110, 216, 220, 32, FALSE);
  m_btnCancel.MoveWindow(340, 216, 60, 32, FALSE);
}

// --- the form ------------------------------------------------------------------------------

void CDlgLogin::LoadAccountCombo() {
  LoadAccountList(m_accounts);
  m_comboAccount.ResetContent();
  // Largest lastTime first, so row 0, which is selected below, is the account with the highest
  // value. The stable sort keeps equal ones in their stored order.
  std::stable_sort(m_accounts.begin(), m_accounts.end(), [](const AccountRecord& a, const AccountRecord& b) {
    return std::uint64_t(a.lastTime) > std::uint64_t(b.lastTime);
  });
  // The guest account gets no row, so a row number need not equal the index in m_accounts. That is
  // why the handlers look an account up by its name.
  for (const AccountRecord& r : m_accounts)
    if (r.name != kGuestAccount) m_comboAccount.AddString(r.name);
  if (m_comboAccount.GetCount() == 0) {
    // Only the box is cleared; m_strAccount keeps the last account read in OnInitDialog.
    m_comboAccount.SetWindowText(u"");
    m_comboAccount.SetCurSel(-1);
    return;
  }
  m_comboAccount.SetCurSel(0);
  m_comboAccount.GetLBText(0, m_strAccount);
  OnAccountSelChange();
}

void CDlgLogin::OnAccountSelChange() {
  // Everything is reset first, so an account without a stored password shows an empty field and
  // not the password of the account selected before.
  m_editPassword.SetWindowText(u"");
  m_strPassword.Empty();
  m_checkRemember.SetCheck(BST_UNCHECKED);
  m_nRemember = 0;
  const int sel = m_comboAccount.GetCurSel();
  if (sel >= 0) {
    CString name;
    m_comboAccount.GetLBText(sel, name);
    auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [&](const AccountRecord& r) { return r.name == name; });
    if (it != m_accounts.end()) {
      // Both conditions must hold: a stored password is deciphered and filled in only while the
      // record's check is set.
      if (!it->encrypted.IsEmpty() && it->check) {
        DesDecryptString(it->encrypted, m_strPassword);
        m_editPassword.SetWindowText(m_strPassword);
      }
      m_checkRemember.SetCheck(it->check ? BST_CHECKED : BST_UNCHECKED);
      // Kept in step with the check box, because the new skin paints its box from this number and
      // _startlogin reads it there.
      m_nRemember = it->check ? 1 : 0;
    }
  }
  Invalidate(FALSE);
}

void CDlgLogin::OnRememberClick() {
  // In the new skin the hot spot has already flipped m_nRemember before this runs; in the classic
  // skin the check box has changed itself. Unticking also clears the last account kept for the
  // selected environment.
  const bool checked = m_bNewSkin ? m_nRemember != 0 : m_checkRemember.GetCheck() == BST_CHECKED;
  CConfig* config = CConfig::GetInstance();
  const bool demo = m_nDemoSelected != 0;
  config->SetLastAccountCheck(demo, checked ? 1 : 0);
  if (!checked) config->SetLastAccount(demo, CString());
}

void CDlgLogin::DeleteRememberedAccount(int index) {
  // The index comes from a posted message, so the list may have changed since the click; it is
  // checked again here.
  if (index < 0 || index >= m_comboAccount.GetCount()) return;
  CString name;
  m_comboAccount.GetLBText(index, name);
  CString text;
  text.Format(LanguageText(u"是否从列表中删除账号 %s ?", u"是否從列表中刪除帳號 %s ?",
                           u"Remove the account %s from the list?")
                  .GetString(),
              name);
  // The box's caption is "删除账号"; the first button is Yes.
  if (ShowMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION, m_hWnd) != 1) return;
  RemoveRememberedAccount(name);
  m_comboAccount.DeleteOneItem(index);
  const int count = m_comboAccount.GetCount();
  if (count > 0) {
    // Deleting row 2 of three leaves two rows, and min(2, 1) selects the new last one. Deleting
    // row 0 selects the row that has moved up into its place.
    m_comboAccount.SetCurSel(std::min(index, count - 1));
  } else {
    m_comboAccount.SetCurSel(-1);
    m_comboAccount.SetWindowText(u"");
    m_editPassword.SetWindowText(u"");
  }
  UpdateData(TRUE);
  // The records are read again after the removal, since OnAccountSelChange looks the newly
  // selected name up in them. With no rows left it only empties the password and the box.
  LoadAccountList(m_accounts);
  OnAccountSelChange();
}

// --- the login -----------------------------------------------------------------------------

BOOL CDlgLogin::CheckData() {
  // A guest name typed by hand is turned away without a tip. The guest link does not come through
  // here, because OnLoginClick fills in the guest's account itself.
  if (m_strAccount == kGuestAccount) return FALSE;
  // Ends a guest mode left by an earlier click on the guest link, so that this login counts as an
  // ordinary one.
  SetGuestMode(0);
  m_strAccount.Trim();
  if (m_strAccount.IsEmpty()) {
    SetTipText(LoadTextRes(60006), 1);
    ShowBusy(false);
    m_comboAccount.SetFocus();
    return FALSE;
  }
  // Blanks at both ends are dropped, so a password of blanks only counts as empty, and the trimmed
  // text is what goes on to the login.
  m_strPassword.Trim();
  if (m_strPassword.IsEmpty()) {
    CString tip = LoadTextRes(59995);
    if (m_bNewSkin) tip.Replace(u"\r\n", u" ");
    SetTipText(tip, 1);
    ShowBusy(false);
    m_editPassword.SetFocus();
    return FALSE;
  }
  return TRUE;
}

void CDlgLogin::OnLoginClick(WPARAM wParam, LPARAM) {
  CConfig* config = CConfig::GetInstance();
  // Servers and log level are loaded on each click, even one that the busy test below ends, so the
  // attempt works with the configuration as it stands now.
  config->LoadTradeServers();
  config->LoadLogLevel();
  g_nLogLevel = config->GetClientLogLevel();
  WriteLog(1, u"Login btn Click begin!");
  // A further click during a running login stops here, before the fields, the environment or the
  // user's store are touched.
  if (m_nBusy) return;

  OSVERSIONINFOW os;
  GetVersionExW(&os);
  WriteLog(1, u"LocalInfo: osver=%d.%d.%d.%d[%s], CurDir=[%s]", int(os.dwMajorVersion), int(os.dwMinorVersion),
           int(os.dwBuildNumber), int(os.dwPlatformId), CString(os.szCSDVersion), GetProgramFolder());

  UpdateData(TRUE);
  m_strAccount = GetWindowCString(m_comboAccount.m_hWnd);
  // The guest link replaces whatever was typed and selects the demo environment. It skips
  // CheckData, which would switch guest mode off again.
  if (wParam == kGuestClick) {
    m_strAccount = kGuestAccount;
    m_strPassword = kGuestPassword;
    m_nDemoSelected = 1;
  } else if (!CheckData()) {
    WriteLog(1, u"Login CheckData return!");
    return;
  }
  // A phone number is no account name and opens no store here. The account behind it is known only
  // after the lookup, so the name test and the store do not apply to it yet.
  const bool phone = Logic::IsPhoneNumber(m_strAccount);
  // The account names the user's folder and store: only a safe path component goes on.
  if (!phone && !IsValidAccountName(m_strAccount)) {
    WriteLog(1, u"[login] account refused as a folder name: <%s>", m_strAccount);
    SetTipText(LoadLangString(kTextAccountRefused), 1);
    ShowBusy(false);
    m_comboAccount.SetFocus();
    return;
  }

  SetTipText(CString(), 0);
  // Provisional: for an account number the number itself decides further down, and for a phone
  // login the answer of the lookup does.
  config->SetDemo(m_nDemoSelected);
  if (IPingbench* bench = GetAppPingbench()) bench->SetDemo(m_nDemoSelected ? TRUE : FALSE);

  CStockPublic::GetInstance()->LoadTexts();
  if (CZiXuan* watch = CData::GetInstance()->GetZiXuan()) {
    // Blocks of an earlier session go, and the new one starts with a single custom block.
    watch->ClearAll();
    watch->AddBlock(kCustomBlock);
  }

  m_nTradeServerCount = config->GetTradeServerCount();
  // Servers are numbered from 1. With three of them, rand() % 3 + 1 gives 1, 2 or 3; with one or
  // none no draw is needed and the number is 1. The clock seeds the draw, so it varies from one
  // attempt to the next.
  if (m_nTradeServerCount <= 1) {
    m_nChosenServer = 1;
  } else {
    std::srand(unsigned(_time64(nullptr)));
    m_nChosenServer = std::rand() % m_nTradeServerCount + 1;
  }
  config->Parked().chosenTradeServer = m_nChosenServer;
  m_nMarketRetry = 0;
  config->Parked().loginFlags[CConfig::kLoginFlagLoginCentre] = 0;  // the second backup flag

  // The global pointer alone is not enough: its window may be gone while the object still exists,
  // so both are tested before use.
  if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) {
    g_pPellantDlg->m_strEnvironment = CCurrentUser::GetInstance()->companyKey;
    g_pPellantDlg->OpenSession();
  }

  CState::GetInstance()->SetReconnectFlag(0);
  // The trade settings of the user are reloaded by the trading store once it reads them.

  if (!phone && !m_strAccount.IsEmpty()) {
    CStorvik* store = CStorvik::GetInstance();
    store->OpenDb(m_strAccount);
    // A damaged store was put aside for a fresh one: what it held starts from the defaults.
    if (const std::string kept = store->TakeKeptAsideUserDb(); !kept.empty())
      NoteDamagedFile(FormatString(LoadTextRes(kTextStoreDamaged).GetString(), CString::FromUtf8(kept)));
    if (config->CheckStoredMarker()) {
      // A store of an old generation goes; the session gets a fresh one at once.
      store->CloseDb();
      store->DelUserDb();
      store->OpenDb(m_strAccount);
      config->CheckStoredMarker();
    }
  }

  if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->ChangeTradeLanguage();

  Logic* logic = Logic::GetInstance();
  // Only the low byte is kept: a configured 300 becomes 44.
  logic->companyId = ReadClientIniInt(clientini::kLoginCompanyId) & 0xFF;
  // For a guest, loginInput keeps its earlier value, so the built-in guest name does not replace
  // what the user last entered.
  if (!GuestMode()) logic->loginInput = m_strAccount;

  if (phone) {
    // Account and environment are still unknown, so the account stays empty and real stands at 1
    // for now; StartPhoneLogin or OnBindResult sets both again before _startlogin.
    logic->SetLoginUser(m_strAccount, CString(), m_strPassword, 1, 1);
    ShowBusy(true);
    WriteLog(1, u"[realdemo] login::IsPhoneNumber %s", m_strAccount);
    // The click ends with this request. The window stays busy until the answer comes as
    // kMsgPhoneLookup, and each outcome in executelogin must then either go on with the login or
    // release the window.
    logic->LoginByPhone(m_strAccount, m_strPassword, m_hWnd);
    return;
  }
  // The account number decides the environment, whatever m_nDemoSelected said above, so the
  // configuration and the bench are set a second time to match it.
  const bool demo = Logic::IsDemoAccountNumber(m_strAccount);
  WriteLog(1, u"[realdemo] login::IsAccountNumber %s, env=%s", m_strAccount, demo ? u"demo" : u"real");
  config->SetDemo(demo ? 1 : 0);
  if (IPingbench* bench = GetAppPingbench()) bench->SetDemo(demo ? TRUE : FALSE);
  logic->SetLoginMode(0, logic->GetMobilePhone());
  logic->SetLoginUser(CString(), m_strAccount, m_strPassword, demo ? 0 : 1, 0);
  _startlogin(demo ? 0 : 1, m_strAccount, m_strPassword);
  WriteLog(1, u"Login btn Click !");
}

void CDlgLogin::_startlogin(int real, CString account, CString password) {
  WriteLog(1, u"[realdemo] login::_startlogin breal=%d, account=%s", real, account);
  Logic* logic = Logic::GetInstance();
  // After a phone login the box shows the phone number, while the configuration below still stores
  // the account. From here on m_strAccount is therefore the name shown and not always the account
  // logged in.
  const CString shown = logic->GetByPhone() ? logic->GetMobilePhone() : account;
  m_comboAccount.SetWindowText(shown);
  m_editPassword.SetWindowText(password);
  m_strAccount = shown;
  m_strPassword = password;

  CConfig* config = CConfig::GetInstance();
  config->SetDemo(real ? 0 : 1);
  CString encrypted;
  // The configuration receives the password only in enciphered form, together with the remember
  // choice. That choice comes from the painted box in the new skin and from the check box in the
  // classic one.
  DesEncryptString(password, encrypted);
  const int remember = m_bNewSkin ? m_nRemember : (m_checkRemember.GetCheck() == BST_CHECKED ? 1 : 0);
  config->SetLoginAccount(account, encrypted, remember);
  config->LoadDefaultServers();
  config->Parked().loginFlags[CConfig::kLoginFlagAccountList] = 0;
  // Hands over to the connection steps, starting at state 0. The market and dictionary timers
  // later call the same function with 8 and 9.
  OnTypeStates(0);
}


void CDlgLogin::executelogin(PhoneLoginResult* received) {
  // Takes the record over, so it is freed on each way out.
  std::unique_ptr<PhoneLoginResult> record(received);
  if (!record) return;
  Logic* logic = Logic::GetInstance();
  // The fields are taken out first and the record is freed straight after. From here on only
  // fields and the action made from them are used: DecidePhoneLogin chooses, and the switch
  // carries the choice out.
  const PhoneLookupFields fields = TakePhoneLookup(*record, logic->GetMobilePhone());
  record.reset();
  WriteLog(1, u"[realdemo] login::executelogin status=%d", fields.status);
  const PhoneLoginAction action = DecidePhoneLogin(fields);
  switch (action.step) {
    case PhoneLoginAction::kErrorBox:
      // The phone lookup left the window busy. The outcomes that end the attempt release it before
      // a box opens or a tip is set, while those that log in keep it busy for the connection.
      ShowBusy(false);
      ShowMessageBox(action.text, 0, m_hWnd);
      break;
    case PhoneLoginAction::kChooseEnvironment: {
      // The first choice is the real environment; the second, and a box closed without a
      // choice, the demo one.
      const int choice = ShowMessageBoxFor(LoadTextRes(kTextChooseEnvironment), LoadTextRes(kTextChooseCaption), m_hWnd,
                                           LoadTextRes(kTextRealChoice), LoadTextRes(kTextDemoChoice));
      StartPhoneLogin(action, choice == 1 ? 1 : 0);
      break;
    }
    case PhoneLoginAction::kConfirmPassword: {
      CDlgConfirmPwd confirm(this);
      confirm.SetLoginName(action.confirmLogin);
      confirm.SetAccount(action.confirmAccount);
      confirm.SetPromptMode(action.promptKind);
      confirm.verifyLoginFirst = action.verifyLoginFirst;
      confirm.reportLoginAccount = action.reportLoginAccount;
      // Remembers which account the dialog is checking, for OnBindResult to compare with. It is
      // set before DoModal, because messages are handled during the dialog and the result may come
      // early.
      m_strBindChecked = action.verifyLoginFirst ? action.confirmLogin : action.confirmAccount;
      const INT_PTR answer = confirm.DoModal();
      // After IDOK the dialog's posted bind result starts the login.
      if (answer == IDOK && action.okEndsHere) break;
      // Reached when the dialog was cancelled, or when its OK does not complete this step; the
      // form becomes usable again, without a tip.
      ShowBusy(false);
      SetTipText(CString(), 0);
      break;
    }
    case PhoneLoginAction::kNoticeBox:
      ShowBusy(false);
      ShowMessageBox(LoadTextRes(action.textId), MB_ICONEXCLAMATION, m_hWnd);
      break;
    case PhoneLoginAction::kTip:
      ShowBusy(false);
      SetTipText(action.text, action.tipKind);
      break;
    case PhoneLoginAction::kLogIn:
      StartPhoneLogin(action, action.real);
      break;
  }
}

void CDlgLogin::StartPhoneLogin(const PhoneLoginAction& action, int real) {
  Logic* logic = Logic::GetInstance();
  const CString phone = logic->GetMobilePhone();
  // Only here did the user choose the environment in a box, so the configuration and the bench are
  // told now.
  if (action.step == PhoneLoginAction::kChooseEnvironment) {
    CConfig::GetInstance()->SetDemo(real ? 0 : 1);
    if (IPingbench* bench = GetAppPingbench()) bench->SetDemo(real ? FALSE : TRUE);
  }
  // Logic must know the user before _startlogin runs, because that asks it whether this is a phone
  // login and which number to show.
  logic->SetLoginUser(phone, action.userAccount, action.password, real, action.byPhone);
  logic->SetLoginMode(action.loginMode, phone);
  // OnLoginClick opened no store for a phone number, so the account's store is opened here when
  // the action asks for it.
  if (action.openStore) CStorvik::GetInstance()->OpenDb(action.userAccount);
  WriteLog(1, u"[realdemo] login: phone login of %s, real=%d", action.loginAccount, real);
  _startlogin(real, action.loginAccount, action.password);
}

void CDlgLogin::OnBindResult(UINT message, WPARAM status, BindResult* received) {
  // The record is owned from here on, so the early returns below free it too.
  std::unique_ptr<BindResult> record(received);
  WriteLog(1, u"[realdemo] login: bind result %s status=%d acc=%S",
           message == WM_BIND_REAL_RESULT ? u"real" : u"demo", int(status),
           record ? record->customerNumber.c_str() : "");
  // A failed bind ends the attempt: the window is released and shows the service's text, or no tip
  // when no record came with the message.
  if (status != 0) {
    // The service's message and code run together, as the service words them.
    const CString tip =
        record ? CString::FromUtf8(record->errorMessage) + StdStringToCString(record->errorCode) : CString();
    ShowBusy(false);
    SetTipText(tip, 0);
    return;
  }
  if (!record) return;
  const int real = record->isReal ? 1 : 0;
  const CString account = StdStringToCString(record->customerNumber);
  // The bind proved the password of the account it checked; a result that names the other
  // account (the login name) logs that one in with the password typed into this window.
  const bool checkedOther = !m_strBindChecked.IsEmpty() && m_strBindChecked != account;
  // If "A" was checked and the result names "A", the record's password is used; if it names "B",
  // the password from this window is.
  const CString password = checkedOther ? m_strPassword : StdStringToCString(record->password);
  // Cleared after use, so that a later result is not compared with an account from an earlier
  // confirmation.
  m_strBindChecked.Empty();
  record.reset();
  // The same test as in OnLoginClick, which lets phone numbers pass without it; here the account
  // behind the number is known and can be tested.
  if (!IsValidAccountName(account)) {
    WriteLog(1, u"[login] account refused as a folder name: <%s>", account);
    ShowBusy(false);
    SetTipText(LoadLangString(kTextAccountRefused), 1);
    return;
  }
  Logic* logic = Logic::GetInstance();
  logic->SetLoginUser(logic->GetMobilePhone(), account, password, real, 1);
  logic->SetLoginMode(0, account);
  _startlogin(real, account, password);
}

// --- language ------------------------------------------------------------------------------

void CDlgLogin::OnLanguageChange(int language) {
  // -1 carries no choice and changes nothing. A 2 only shows a notice, so the language in use
  // stays.
  if (language == -1) return;
  if (language == 2) {
    ShowMessageBox(u"The English version shall be provided soon.", 0, m_hWnd);
    return;
  }
  if (language != 0 && language != 1) return;
  // When the client offers simplified Chinese only, 0 wins over the requested language.
  m_nLanguage = IsOnlySimplified() ? 0 : language;
  CLangPublic::GetInstance()->ChooseLanguage(m_nLanguage);
  // Order matters: new words, then new rectangles measured from them, then the repaint. Otherwise
  // the links would be hit where the old words stood.
  LoadLinkTexts();
  LayoutHotSpots();
  ChooseServicePhone();
  Invalidate(FALSE);
}

void CDlgLogin::ApplyLanguageTexts() {
  SetWindowText(CClientConfig::GetInstance()->GetText(3));
  m_checkRemember.SetWindowText(LoadTextRes(62000));
  m_btnLogin.SetWindowText(LoginButtonText());
  m_btnCancel.SetWindowText(LoadLangString(33646));
  // Here the language has already been chosen elsewhere, so it is read and not set;
  // OnLanguageChange goes the other way round.
  m_nLanguage = IsOnlySimplified() ? 0 : std::clamp(GetCurrentLanguage(), 0, 2);
  LoadLinkTexts();
  LayoutHotSpots();
  // Follows the new captions, because the width of the remember box is measured from the words it
  // now has.
  LayoutControls();
  Invalidate(FALSE);
  if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->ChangeTradeLanguage();
}

// --- what other parts call -----------------------------------------------------------------

void CDlgLogin::ShowBusy(bool busy) {
  // Flag, fields and animation timer change together. While busy, the guest, register, network and
  // painted remember spots ignore clicks; the cancel button, the forgotten-password spot and the
  // picture still work.
  m_nBusy = busy ? 1 : 0;
  m_btnLogin.EnableWindow(!busy);
  m_comboAccount.EnableWindow(!busy);
  m_editPassword.EnableWindow(!busy);
  if (busy) {
    m_nAnimationFrame = 0;
    SetTimer(kTimerAnimation, kAnimationMs, nullptr);
  } else {
    KillTimer(kTimerAnimation);
  }
  Invalidate(FALSE);
}

void CDlgLogin::SetTipText(const CString& text, int kind) {
  // The painters show the tip only while the window is not busy, so a caller that ends an attempt
  // also has to call ShowBusy(false).
  m_strTip = text;
  m_nTipKind = kind;
  Invalidate(FALSE);
  if (m_btnLogin.m_hWnd) m_btnLogin.Invalidate(FALSE);
}

void CDlgLogin::StopTimers() {
  // Killing a timer that is not running does no harm, so this may be called at any stage of the
  // connection.
  for (UINT_PTR id : {102, 103, 104, 105}) KillTimer(id);
  m_nDictLoaded = 0;
}

void CDlgLogin::BeginFadeIn() {
  m_nFadeAlpha = 0;
  m_nFadeStep = int(std::sqrt(510.0));
  // Only LWA_COLORKEY is passed, so the alpha of 0 has no effect: the window shows at full
  // strength at once and just the pixels in the key colour drop out.
  SetLayeredWindowAttributes(m_hWnd, kColourKey, 0, LWA_COLORKEY);
  KillTimer(kTimerFadeIn);
  m_comboAccount.SetFocus();
  ShowBusy(false);
  CenterWindow();
}

void CDlgLogin::AutoLogin(const CString& language, int, const CString& account, const CString& password) {
  // Only fills the form; the login itself is not started here. "zh_CN" in any letter case gives 0,
  // every other language 1, and the unnamed number is not used.
  OnLanguageChange(CString(language).MakeLower() == u"zh_cn" ? 0 : 1);
  FillAccount(account, password);
}

void CDlgLogin::FillAccount(const CString& account, const CString& password) {
  m_comboAccount.SetWindowText(account);
  m_editPassword.SetWindowText(password);
  // Fields and strings are set together, so that neither an exchange nor a direct read finds an
  // old value.
  m_strAccount = account;
  m_strPassword = password;
}

// --- messages ------------------------------------------------------------------------------

void CDlgLogin::OnOK() { OnLoginClick(0, 0); }

void CDlgLogin::OnCancel() {
  CWnd* frame = AfxGetMainWnd();
  // Cancelling the login closes the whole program. The exit flag is set before the close message
  // is posted, so the frame finds it when it handles the message.
  if (auto* main = dynamic_cast<CMainFrame*>(frame)) main->m_nExitFlag = 1;
  if (frame) frame->PostMessage(WM_CLOSE, 0, 0);
}

int CDlgLogin::HitTest(POINT client) const {
  // The first matching spot wins, so where two rectangles overlap the lower number is hit. In the
  // new skin a hit on the language area is reported as the picture, which keeps
  // PreTranslateMessage from opening the language list there.
  for (int i = 0; i < kHotSpotCount; ++i) {
    if (!Contains(m_rcHot[i], client)) continue;
    if (m_bNewSkin && (i == kSpotLanguage || i == 16 || i == 17)) return kSpotPicture;
    return i;
  }
  return -1;
}

void CDlgLogin::RedrawSpot(int spot) {
  if (spot >= 0 && spot < kHotSpotCount) InvalidateRect(&m_rcHot[spot], FALSE);
}

void CDlgLogin::OnHotSpotClick(int spot) {
  switch (spot) {
    case kSpotMinimize:
      ShowWindow(SW_MINIMIZE);
      // A minimized window gets no mouse move to end the highlight, so it is cleared here and the
      // mark does not come back lit.
      m_nHotItem = -1;
      break;
    case kSpotClose:
      OnCancel();
      break;
    case kSpotRemember:
      if (m_bNewSkin && !m_nBusy) {
        // Flipped before the call, because OnRememberClick reads this number in the new skin.
        m_nRemember = !m_nRemember;
        OnRememberClick();
        RedrawSpot(spot);
      }
      break;
    case kSpotGuest:
      if (!m_nBusy) {
        // Guest mode goes on first: OnLoginClick asks for it when it decides whether to keep the
        // entered name.
        SetGuestMode(1);
        OnLoginClick(kGuestClick, 0);
      }
      break;
    case kSpotRegister:
      if (!m_nBusy) OpenWebPage(CClientConfig::GetInstance()->GetUrl(1), m_hWnd, u"[login] the register page");
      break;
    case kSpotForgot:
      OpenWebPage(CClientConfig::GetInstance()->GetUrl(3), m_hWnd, u"[login] the forgotten-password page");
      break;
    case kSpotNetwork:
      if (!m_nBusy) {
        // Before a login the environment is not chosen: the proxy goes to both environments' files.
        CDlgSetWeb proxy(this);
        proxy.m_bAllEnvironments = true;
        proxy.DoModal();
      }
      break;
    case kSpotPicture:
      // Also while busy.
      if (m_bPictureEnabled && !m_strPictureLink.IsEmpty())
        ShellExecuteW(m_hWnd, u"open", m_strPictureLink, nullptr, nullptr, SW_SHOW);
      break;
    default:
      break;
  }
}

void CDlgLogin::OnLoginPictureReady() {
  // The setting as it stands when the picture arrives.
  m_bPictureEnabled = IsLoginPictureEnabled();
  // GetImage leaves its outputs alone when there is no record, so these empty strings then remain.
  // The link is empty, the path names no file, and a picture shown before is dropped.
  std::string text, link, path;
  LoginImageCache::GetInstance()->GetImage(LoginImageCache::kLoginPicture, 0, text, link, path);
  m_strPictureText = CString::FromUtf8(text);
  m_strPictureLink = CString::FromUtf8(link);
  m_strPicturePath = CString::FromUtf8(path);
  m_picture = FileExists(m_strPicturePath) ? LoadImageFile(m_strPicturePath) : nullptr;
  WriteLog(1, u"[login] login picture ready: %s", m_strPicturePath);
  RedrawSpot(kSpotPicture);
}

bool CDlgLogin::PictureIsClickable() const {
  // Decides only about the hand cursor and asks the disk on each mouse move over the picture. The
  // click in OnHotSpotClick tests just the setting and the link.
  return m_bPictureEnabled && !m_strPictureLink.IsEmpty() && FileExists(m_strPicturePath);
}

BOOL CDlgLogin::PreTranslateMessage(MSG* msg) {
  // Sees the messages of the window and its children before they are dispatched; returning TRUE
  // swallows one. Coordinates are meaningful only for mouse messages, so the key branch does not
  // use them.
  if (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) {
    POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    if (msg->hwnd != m_hWnd) ::MapWindowPoints(msg->hwnd, m_hWnd, &p, 1);
    switch (msg->message) {
      case WM_KEYDOWN:
        if (msg->wParam != VK_RETURN && !::IsWindowVisible(m_popLanguage.m_hWnd)) {
          Invalidate(FALSE);
          m_editPassword.Invalidate(FALSE);
        }
        break;
      case WM_MOUSEMOVE: {
        if (msg->hwnd != m_hWnd) break;
        const int hot = HitTest(p);
        // Only a change of spot repaints, and then both the one left and the one entered, so the
        // mouse can move within a spot without redrawing.
        if (hot != m_nHotItem) {
          RedrawSpot(m_nHotItem);
          RedrawSpot(hot);
          m_nHotItem = hot;
        }
        const bool hand = hot == kSpotGuest || hot == kSpotRegister || hot == kSpotForgot || hot == kSpotNetwork ||
                          (hot == kSpotPicture && PictureIsClickable());
        if (hand) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        break;
      }
      case WM_LBUTTONDOWN:
        // The language list opens on the press, while the other spots act on the release. Its spot
        // has no case in OnHotSpotClick, so the release that follows does nothing more.
        if (msg->hwnd == m_hWnd && HitTest(p) == kSpotLanguage) {
          if (::IsWindowVisible(m_popLanguage.m_hWnd)) {
            m_popLanguage.ShowMenu(FALSE, 0, 0);
          } else {
            // A press on the indicator itself toggles the list rather than closing it.
            CRect indicator(m_rcHot[kSpotLanguage]);
            ClientToScreen(&indicator);
            m_popLanguage.m_rcExclude = indicator;
            m_popLanguage.ShowMenu(TRUE, m_rcHot[kSpotLanguage].left, m_rcHot[kSpotLanguage].bottom);
          }
          return TRUE;
        }
        break;
      case WM_LBUTTONUP:
        if (msg->hwnd == m_hWnd) {
          const int spot = HitTest(p);
          // The spot under the release counts, not the one under the press. Outside all spots this
          // is -1, which RedrawSpot and OnHotSpotClick both ignore.
          m_nHotItem = spot;
          RedrawSpot(spot);
          OnHotSpotClick(spot);
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDlgLogin::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Choosing a row loads that account's stored password, but typing in the box empties the
  // password field. A password filled in for one account is so not sent with another name.
  if (id == kAccountBoxId && code == CBN_SELCHANGE) {
    OnAccountSelChange();
    return TRUE;
  }
  if (id == kAccountBoxId && code == CBN_EDITCHANGE) {
    m_strPassword.Empty();
    m_editPassword.SetWindowText(u"");
    return TRUE;
  }
  if (id == kRememberId && code == BN_CLICKED) {
    OnRememberClick();
    return TRUE;
  }
  // The plain buttons stand in for the skinned ones, which post their notify messages.
  if (id == kLoginButtonId && code == BN_CLICKED) {
    PostMessage(kMsgLoginClick, 0, 0);
    return TRUE;
  }
  if (id == kCancelButtonId && code == BN_CLICKED) {
    PostMessage(kMsgCancel, 0, 0);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// TRUE means handled, with the answer in *result. Cases that break go on to the base class, as
// WM_SIZE does after its own work.
BOOL CDlgLogin::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CTLCOLORSTATIC:
      // The remember box stands on the dark login picture: light words, the picture through it.
      if (m_checkRemember.m_hWnd && HWND(lParam) == m_checkRemember.m_hWnd) {
        ::SetTextColor(HDC(wParam), kLoginRememberText);
        ::SetBkMode(HDC(wParam), TRANSPARENT);
        *result = LRESULT(::GetStockObject(NULL_BRUSH));
        return TRUE;
      }
      break;
    case kMsgLoginClick:
      OnLoginClick(wParam, lParam);
      *result = 0;
      return TRUE;
    case kMsgCancel:
      OnCancel();
      *result = 0;
      return TRUE;
    case kMsgLanguage:
      OnLanguageChange(int(wParam));
      *result = 0;
      return TRUE;
    case kMsgPhoneLookup:
      // lParam is a heap record that the handler takes over and frees, so it must not be touched
      // after this call.
      executelogin(reinterpret_cast<PhoneLoginResult*>(lParam));
      *result = 0;
      return TRUE;
    case WM_BIND_REAL_RESULT:
    case WM_BIND_DEMO_RESULT:
      OnBindResult(msg, wParam, reinterpret_cast<BindResult*>(lParam));
      *result = 0;
      return TRUE;
    case kMsgPictureReady:
      // wParam names the picture's kind: the login picture belongs to this window, the advert is
      // passed on to the top logo bar.
      if (wParam == LoginImageCache::kLoginPicture) OnLoginPictureReady();
      else if (wParam == LoginImageCache::kTopLogoPicture) GetLoginTopLogo().LoadAd();
      *result = 0;
      return TRUE;
    case kMsgDeleteAccount:
      DeleteRememberedAccount(int(wParam));
      *result = 0;
      return TRUE;
    case WM_USER + 1:
      OnDataChange(wParam, lParam);
      *result = 0;
      return TRUE;
    case kMsgLinkState:
      OnLinkState(wParam, lParam);
      *result = 0;
      return TRUE;
    case kMsgFrameReady:
      if (wParam == 2) OnMarketServerList();
      *result = 0;
      return TRUE;
    case kMsgUpdateOffer:
      OnUpdateOffer(wParam, lParam);
      *result = 0;
      return TRUE;
    case kMsgBackupServers:
      *result = OnBackupServerList(wParam, lParam);
      return TRUE;
    case kMsgBackupMarketServers:
      OnBackupMarketList(wParam, lParam);
      *result = 0;
      return TRUE;
    case kMsgAccountServers:
      OnAccountServerList(wParam, lParam);
      *result = 0;
      return TRUE;
    case WM_TIMER:
      if (wParam == kTimerStartStats) {
        // Killed before the work, so the 10 ms timer cannot fire a second time.
        KillTimer(kTimerStartStats);
        SendStartupStats();
      } else if (wParam == kTimerMarketConnect) {
        OnTypeStates(8);
      } else if (wParam == kTimerDictionary) {
        OnTypeStates(9);
      } else if (wParam == kTimerAnimation) {
        // Counts 0 to 7 and then starts again at 0; each step repaints the whole window, animation
        // included.
        m_nAnimationFrame = (m_nAnimationFrame + 1) % kAnimationFrames;
        Invalidate(FALSE);
      }
      *result = 0;
      return TRUE;
    case WM_NCHITTEST: {
      // The message carries screen coordinates, signed because a monitor left of or above the main
      // one has negative ones. Answering HTCAPTION lets the window, which has no title bar, be
      // dragged by its top band.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(&p);
      // The language mark sits in the band too: a press there opens its pop-up, not a drag.
      const bool onMarks = Contains(m_rcHot[kSpotMinimize], p) || Contains(m_rcHot[kSpotClose], p) ||
                           Contains(m_rcHot[kSpotLanguage], p);
      *result = (p.y >= 0 && p.y < kCaptionBand && !onMarks) ? HTCAPTION : HTCLIENT;
      return TRUE;
    }
    case WM_SIZE:
      // The spots are measured from the client area's edges. The resize in OnInitDialog can
      // already bring this message before the link texts are loaded, which is why the spots are
      // laid out again there.
      LayoutHotSpots();
      break;
    // Claims the background as erased: OnPaint covers the whole client area in one copy, and
    // erasing before it would flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

// --- painting ------------------------------------------------------------------------------

void CDlgLogin::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  // Everything is drawn into a bitmap in memory and copied to the window at the end, so half-drawn
  // states are not seen.
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(&paint, client.right, client.bottom);
  CBitmap* old = mem.SelectObject(&buffer);
  if (m_bNewSkin) {
    PaintNewSkin(mem);
  } else {
    PaintClassic(mem);
  }
  // Drawn after the skin and so over it, in both skins and also while busy.
  if (m_bPictureEnabled && m_picture) {
    const RECT& r = m_rcHot[kSpotPicture];
    Gdiplus::Graphics g(mem.GetSafeHdc());
    g.DrawImage(m_picture.get(), int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
  }
  paint.BitBlt(0, 0, client.right, client.bottom, &mem, 0, 0, SRCCOPY);
  // The buffer is declared after the memory DC and so destroyed before it; a bitmap still selected
  // into a DC cannot be deleted, so the old one goes back first.
  mem.SelectObject(old);
}

namespace {

void DrawTextAt(CDC& dc, const CString& text, RECT r, COLORREF colour, UINT format) {
  dc.SetTextColor(colour);
  dc.DrawText(text, &r, format);
}

const char16_t* LanguageName(int language) {
  return language == 1 ? u"繁體" : language == 2 ? u"English" : u"简体";
}

// The connecting animation: the GIF's frame when it loaded, else a ring of dots.
void DrawAnimation(CDC& dc, Gdiplus::Image* gif, int frame, int x, int y) {
  if (gif) {
    GUID dimension = FrameDimensionTime;
    const UINT frames = gif->GetFrameCount(&dimension);
    // A GIF of five frames shows 0 to 4 and then 0, 1 and 2 for the counter's 5, 6 and 7, before
    // the counter starts again.
    if (frames > 0) gif->SelectActiveFrame(&dimension, UINT(frame) % frames);
    Gdiplus::Graphics g(dc.m_hDC);
    g.DrawImage(gif, x, y);
    return;
  }
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees on a circle of radius 10. Dot 0 lies to the right and, since y grows
    // downwards, dot 2 below, so the bright dot runs clockwise.
    const double a = i * 3.14159265 / 4;
    const int cx = x + 12 + int(10 * std::cos(a)), cy = y + 12 + int(10 * std::sin(a));
    const COLORREF c = i == frame ? RGB(230, 230, 230) : RGB(120, 140, 170);
    RECT dot{cx - 2, cy - 2, cx + 2, cy + 2};
    dc.FillSolidRect(&dot, c);
  }
}

}  // namespace

void CDlgLogin::PaintClassic(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  if (m_images->background) {
    Gdiplus::Graphics g(dc.m_hDC);
    g.DrawImage(m_images->background.get(), 0, 0);
  } else {
    dc.FillSolidRect(&client, RGB(30, 50, 80));
  }
  // Stays in force for all texts below; without it each would be drawn on a filled rectangle over
  // the background.
  dc.SetBkMode(TRANSPARENT);
  RECT phone{14, client.bottom - 20, client.right - 14, client.bottom - 4};
  DrawTextAt(dc, m_strServicePhone + u"    " + LoadTextRes(64636), phone, RGB(200, 210, 225), DT_LEFT | DT_SINGLELINE);
  RECT lang = m_rcHot[kSpotLanguage];
  DrawTextAt(dc, LanguageName(m_nLanguage), lang, RGB(235, 235, 235), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The two marks: normal image on top, hot one below.
  for (int spot : {int(kSpotMinimize), int(kSpotClose)}) {
    // Null when the image did not load; the mark is then not drawn, but its spot still reacts to
    // clicks.
    Gdiplus::Image* strip = (spot == kSpotMinimize ? m_images->minimize : m_images->close).get();
    const RECT& r = m_rcHot[spot];
    if (strip) {
      Gdiplus::Graphics g(dc.m_hDC);
      g.DrawImage(strip, int(r.left), int(r.top), 0, m_nHotItem == spot ? 21 : 0, 21, 21, Gdiplus::UnitPixel);
    }
  }
  // While busy the links are not drawn, and the animation takes the place of the tip, since both
  // start at the same height.
  if (!m_nBusy) {
    const std::pair<int, const CString*> links[] = {{kSpotGuest, &m_strLinkTexts[0]},
                                                    {kSpotRegister, &m_strLinkTexts[1]},
                                                    {kSpotForgot, &m_strLinkTexts[2]},
                                                    {kSpotNetwork, &m_strNetworkText}};
    for (const auto& [spot, text] : links)
      DrawTextAt(dc, *text, m_rcHot[spot], m_nHotItem == spot ? RGB(255, 220, 120) : RGB(170, 200, 240),
                 DT_CENTER | DT_SINGLELINE);
  }
  if (m_nBusy) {
    DrawAnimation(dc, m_images->animation.get(), m_nAnimationFrame, 200, 256);
  } else if (!m_strTip.IsEmpty()) {
    RECT tip{110, 256, client.right - 20, 276};
    DrawTextAt(dc, m_strTip, tip, kTipColour, DT_LEFT | DT_SINGLELINE);
  }
}

// Differs from PaintClassic in what it draws itself: the caption, both marks as characters and the
// remember box, whose real control is hidden. It draws no language mark, in keeping with HitTest,
// which does not report that spot in this skin.
void CDlgLogin::PaintNewSkin(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  if (m_images->background) {
    Gdiplus::Graphics g(dc.m_hDC);
    g.DrawImage(m_images->background.get(), 0, 0);
  } else {
    dc.FillSolidRect(&client, RGB(244, 246, 250));
  }
  dc.SetBkMode(TRANSPARENT);
  RECT title{14, 8, client.right - 70, 32};
  DrawTextAt(dc, CClientConfig::GetInstance()->GetText(3), title, RGB(40, 60, 90), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  for (int spot : {int(kSpotMinimize), int(kSpotClose)}) {
    RECT r = m_rcHot[spot];
    DrawTextAt(dc, spot == kSpotMinimize ? u"–" : u"×", r, m_nHotItem == spot ? RGB(200, 60, 60) : RGB(90, 100, 120),
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The painted remember-me box.
  RECT box = m_rcHot[kSpotRemember];
  CBrush frame(RGB(120, 130, 150));
  dc.FillSolidRect(&box, RGB(255, 255, 255));
  dc.FrameRect(&box, &frame);
  if (m_nRemember) {
    // Four pixels in from each side: the box from 110 to 126 holds a filled square from 114 to
    // 122.
    RECT mark{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    dc.FillSolidRect(&mark, RGB(40, 110, 200));
  }
  // The words begin 6 px right of the box and lie outside its hot spot, so only a click on the box
  // itself changes the choice.
  RECT rememberText{box.right + 6, box.top, client.right - 14, box.bottom};
  DrawTextAt(dc, LoadTextRes(62000), rememberText, RGB(80, 90, 110), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (!m_nBusy) {
    DrawTextAt(dc, m_strLinkTexts[0], m_rcHot[kSpotGuest], RGB(40, 110, 200), DT_CENTER | DT_SINGLELINE);
    DrawTextAt(dc, m_strLinkTexts[1], m_rcHot[kSpotRegister], RGB(40, 110, 200), DT_CENTER | DT_SINGLELINE);
    DrawTextAt(dc, m_strLinkTexts[2], m_rcHot[kSpotForgot], RGB(40, 110, 200), DT_CENTER | DT_SINGLELINE);
    DrawTextAt(dc, m_strNetworkText, m_rcHot[kSpotNetwork], RGB(40, 110, 200), DT_CENTER | DT_SINGLELINE);
  }
  RECT phone{14, client.bottom - 20, client.right - 14, client.bottom - 4};
  DrawTextAt(dc, m_strServicePhone, phone, RGB(120, 130, 150), DT_LEFT | DT_SINGLELINE);
  if (m_nBusy) {
    DrawAnimation(dc, m_images->animation.get(), m_nAnimationFrame, 200, 256);
  } else if (!m_strTip.IsEmpty()) {
    RECT tip{110, 256, client.right - 20, 276};
    DrawTextAt(dc, m_strTip, tip, kTipColour, DT_LEFT | DT_SINGLELINE);
  }
}
