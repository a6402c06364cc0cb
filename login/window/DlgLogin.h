// CDlgLogin: the login window (template 231): account or phone number, password, remember-me,
// language, guest login and the register and forgot-password links. The login-window holder
// creates it once; start-up and every return to the login show it. A login click checks the input
// and starts the login (phone numbers through the account web service first).
#pragma once

#include <memory>

#include "controls/PopMenuWnd.h"
#include "core/AccountRecord.h"
#include "login/websvc/LogicResults.h"
#include "marketdata/DataInterface.h"
#include "platform/panelix/NewComboBox.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"

namespace Gdiplus {
class Image;
}

class CWebPageDlg;
struct PhoneLoginAction;

class CDlgLogin : public CDialog {
 public:
  static constexpr UINT kTemplateId = 231;
  // Controls.
  static constexpr UINT kAccountBoxId = 890;
  static constexpr UINT kPasswordId = 1076;
  static constexpr UINT kRememberId = 896;
  // Notifications carry a control's id in 16 bits: every id here must fit them.
  static constexpr UINT kLoginButtonId = 1101;
  static constexpr UINT kCancelButtonId = 1102;
  static constexpr UINT kLanguagePopupId = 1103;
  // The window's own messages.
  static constexpr UINT kMsgLoginClick = 0x466;
  static constexpr UINT kMsgCancel = 0x467;
  static constexpr UINT kMsgLanguage = 0x469;
  static constexpr UINT kMsgPhoneLookup = 0x78B;
  static constexpr UINT kMsgDeleteAccount = 0x34D4;
  // A picture of the login image cache is ready: wParam 100 the login picture, 101 the top logo's.
  static constexpr UINT kMsgPictureReady = 0x28B8;
  // The version answer (DownloadFinished, lParam 102) and the account service's server lists:
  // wParam a UTF-8 buffer made with new[] that the window frees, lParam its length in bytes.
  static constexpr UINT kMsgUpdateOffer = 0x4C8;
  static constexpr UINT kMsgBackupServers = 0xBD0;
  static constexpr UINT kMsgBackupMarketServers = 0xBD1;
  static constexpr UINT kMsgAccountServers = 0xBD2;
  static constexpr WPARAM kGuestClick = 888;
  // Timers: fade-in, the progress time-outs of the login, the start-up statistics, the animation.
  static constexpr UINT_PTR kTimerFadeIn = 102;
  static constexpr UINT_PTR kTimerStartStats = 1000;
  static constexpr UINT_PTR kTimerAnimation = 110;
  // The guest account, reachable only through the guest link.
  static constexpr const char16_t* kGuestAccount = u"384729061";
  static constexpr const char16_t* kGuestPassword = u"kq805297";
  // The painted clickable areas.
  static constexpr int kHotSpotCount = 23;
  enum HotSpot {
    kSpotMinimize = 0,
    kSpotClose = 1,
    kSpotLanguage = 4,
    kSpotRemember = 13,
    kSpotGuest = 18,
    kSpotRegister = 19,
    kSpotForgot = 20,
    kSpotPicture = 21,
    kSpotNetwork = 22,  // the proxy settings, beside the other links
  };
  // The top band by which the window is dragged.
  static constexpr int kCaptionBand = 40;

  explicit CDlgLogin(CWnd* parent = nullptr);
  ~CDlgLogin() override;

  // The holder's creator: the object with `parent` as its parent, created modeless from
  // template 231 without a parent window; null when the window could not be created.
  static CDlgLogin* CreateForHolder(CWnd* parent);
  // Registers template 231 (once).
  static void RegisterTemplate();

  BOOL OnInitDialog() override;
  // Enter: the login click.
  void OnOK() override;
  // Does not close the window: sets the main frame's exit flag and posts WM_CLOSE to the frame.
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* dx) override;

  // --- the login
  // Message 0x466; wParam 888 is the guest login. Ignored while busy.
  void OnLoginClick(WPARAM wParam, LPARAM lParam);
  // The input check of a login that is not a guest login; FALSE stops the login (with a tip).
  BOOL CheckData();
  // Fixes the environment, registers the account with the configuration and starts linking.
  void _startlogin(int real, CString account, CString password);
  // The login's progress: 0 start linking (trading side), 6 market connect failed, 7 market
  // connected (dictionary time-out armed), 8 market connect time-out, 9 dictionary time-out,
  // 13 no trade server of a backup list; other codes do nothing.
  virtual void OnTypeStates(int code, int extra = 0);
  // 0x46B from the trading side: texts (0, 1), the trade login's end (2), the trade server (3).
  void OnLinkState(WPARAM wParam, LPARAM lParam);
  // 0x465 (2): binds the market-data libraries to the tested market servers.
  void OnMarketServerList();
  // 0x401 from the stores: kinds 18, 22, 23, 27, 39.
  void OnDataChange(WPARAM kind, LPARAM lParam);
  // After the dictionary arrived: the user's settings and pages, then the main frame.
  void OpenMainAfterLogin();
  // The speed-test dialog's choices.
  void SelectMarketServer(const CString& address, int port);
  void SelectTradeServer(const CString& address, int port);

  static constexpr UINT kMsgFrameReady = 0x465;
  static constexpr UINT kMsgLinkState = 0x46B;
  static constexpr UINT_PTR kTimerDictionary = 103;
  static constexpr UINT_PTR kTimerMarketConnect = 105;
  // The market-data libraries' entry points (tests put fakes in).
  KDataEntryPoint m_candlefetch = nullptr;
  KDataEntryPoint m_quotefetch = nullptr;
  // The first market-server list of the run binds in place; later ones go to the rebinding worker.
  static bool s_bFirstBinding;

  // --- the phone login and the bind results
  // 0x78B: the phone lookup's answer (owned from here, freed at once; null is ignored) turned into
  // an error, the environment choice, the password confirmation, a notice or the login.
  void executelogin(PhoneLoginResult* record);
  // WM_BIND_REAL_RESULT / WM_BIND_DEMO_RESULT (wParam the status): a failure in the tip, a success
  // logs in to the record's account in its environment. Frees the record.
  void OnBindResult(UINT message, WPARAM status, BindResult* record);

  // --- the login picture
  // 0x28B8 (100): link, caption and file of the login picture from the cache; the picture area
  // is redrawn.
  void OnLoginPictureReady();
  // The hand cursor over the picture: pictures enabled, a link, and the file there.
  bool PictureIsClickable() const;

  // --- the checks besides the form
  // 0x4C8: the version answer of download `lParam`; a newer version is offered (or forced) and,
  // when taken, the updater starts and the terminal ends. lParam 0 does nothing.
  void OnUpdateOffer(WPARAM wParam, LPARAM lParam);
  // Timer 1000: the start-up report, built here and posted on a worker (once per start).
  void SendStartupStats();
  // 0xBD0: 1 when the backup trade list is good (backup flags set, login speed test of mode 1).
  LRESULT OnBackupServerList(WPARAM wParam, LPARAM lParam);
  // 0xBD1: the backup market list; a good one posts 0x465 (2), else the login state 6.
  void OnBackupMarketList(WPARAM wParam, LPARAM lParam);
  // 0xBD2: the account's own trade list (written to config/<account>/zksvr.ini), then the login
  // speed test of mode 0.
  void OnAccountServerList(WPARAM wParam, LPARAM lParam);

  // --- the form
  // Reloads the remembered accounts, newest first, without the guest account; selects the first.
  void LoadAccountCombo();
  // Fills the password of the selected account when it was remembered with its password.
  void OnAccountSelChange();
  // The remember-me box: the selected environment's remember flag (and last account).
  void OnRememberClick();
  // Asks, then removes remembered account `index` of the box from User.ini and the box.
  void DeleteRememberedAccount(int index);
  // Index of the first hot spot containing the client point, or -1 (new skin: 4, 16, 17 give 21).
  int HitTest(POINT client) const;
  // Message 0x469: 0 or 1 switch the program's language; 2 is refused with a message.
  void OnLanguageChange(int language);
  // The captions in the language now set (0x401 kind 23).
  void ApplyLanguageTexts();

  // --- what other parts call
  // Busy: the animation shows and the login button and both boxes are disabled.
  void ShowBusy(bool busy);
  void SetTipText(const CString& text, int kind);
  // Kills timers 102-105 and clears the dictionary-loaded flag.
  void StopTimers();
  // Prepares the window to be shown again: colour key, account box focused, not busy, centred.
  void BeginFadeIn();
  void StartFadeIn() { BeginFadeIn(); }
  void SetDemoSelection(bool demo) { m_nDemoSelected = demo ? 1 : 0; }
  // Fills the form from a login request (language "zh_CN" without case gives 0, else 1); no click.
  void AutoLogin(const CString& language, int environment, const CString& account, const CString& password);
  // Fills the account and password boxes only: the window keeps its language; no click.
  void FillAccount(const CString& account, const CString& password);

  // --- state, read by the login progress and tests
  CString m_strAccount;
  CString m_strPassword;
  int m_nDemoSelected = 0;
  int m_nBusy = 0;
  int m_nRemember = 0;  // the painted remember box of the new skin
  CString m_strTip;
  int m_nTipKind = 0;
  int m_nLanguage = 0;
  int m_nHotItem = -1;
  RECT m_rcHot[kHotSpotCount]{};
  AccountList m_accounts;
  int m_nTradeServerCount = 0;
  int m_nChosenServer = 1;
  int m_nMarketRetry = 0;
  int m_nDictLoaded = 0;
  bool m_bLoginUnderFrame = false;  // the last login started while the main frame was visible
  bool m_bNewSkin = false;
  bool m_bPictureEnabled = false;  // the login picture cache (hot spot 21)
  CString m_strPictureLink;
  CString m_strPictureText;
  CString m_strPicturePath;
  CString m_strServicePhone;
  CString m_strLinkTexts[3];  // guest, register, forgot password
  CString m_strNetworkText;   // the network settings link
  // The account whose password the last confirmation dialog checked: a bind result that names
  // another account logs that one in with the password typed into this window.
  CString m_strBindChecked;

  CNewComboBox m_comboAccount;
  CEdit m_editPassword;
  CButton m_checkRemember;
  CButton m_btnLogin;
  CButton m_btnCancel;
  CPopMenuWnd m_popLanguage;
  // The version query (shared with the worker that starts it).
  std::shared_ptr<CWebPageDlg> m_pWebPage;

 protected:
  // The images of the skin (null when a file is missing; the part is then not drawn).
  struct Images;
  std::unique_ptr<Images> m_images;
  std::unique_ptr<Gdiplus::Image> m_picture;  // the login picture, when its file loads

 private:
  void LoadSkinImages();
  void LayoutHotSpots();
  void LayoutControls();
  void ChooseServicePhone();
  void LoadLinkTexts();
  void OnPaint();
  void PaintClassic(CDC& dc);
  void PaintNewSkin(CDC& dc);
  void RedrawSpot(int spot);
  void OnHotSpotClick(int spot);
  // Carries out the login of a phone lookup's action (the environment already decided).
  void StartPhoneLogin(const PhoneLoginAction& action, int real);
  bool IsOnlySimplified() const;
  void BindMarketServers(const std::vector<MarketServer>& servers);
  int m_nAnimationFrame = 0;
  int m_nFadeAlpha = 0;
  int m_nFadeStep = 0;
};
