// CBindDialogBase: what the password confirmation and the two account binding dialogs share: the
// look (caption, prompt, password edit, red error line, two PNG buttons, font and palette), the
// bind request through Logic and the bind results that Logic posts back while the dialog runs.
// The login window and the trading controller open the dialogs; they receive copies of results.
#pragma once

#include "controls/PngButtonEx.h"
#include "login/websvc/LogicResults.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Static.h"

class CBindDialogBase : public CDialog {
 public:
  static constexpr UINT kPasswordEditId = 1005;
  static constexpr UINT kErrorLineId = 2062;
  static constexpr UINT kConfirmButtonId = 1;
  static constexpr UINT kCancelButtonId = 2011;
  static constexpr UINT kMsgConfirm = 0x46F;
  static constexpr UINT kMsgCancel = 0x470;
  // Texts: the caption, the buttons, the failure without a reply (Lexora) and the empty
  // password (language table).
  static constexpr UINT kTextCaption = 64630;
  static constexpr UINT kTextConfirm = 23711;
  static constexpr UINT kTextCancel = 23714;
  static constexpr UINT kTextNoReply = 64657;
  // The login window's "please enter the password" (the language table's 4156 is the formula
  // password dialog's caption, which says nothing of what is missing).
  static constexpr UINT kTextEmptyPassword = 59995;
  // The relation statuses that have the login name checked first.
  static bool IsLoginFirstMode(int mode) { return mode == 4102 || mode == 4103 || mode == 4110; }

  CBindDialogBase(UINT templateId, CWnd* parent);
  ~CBindDialogBase() override;

  // Enter does nothing: only a successful check ends the dialog.
  void OnOK() override {}
  // Takes the bind results posted to this dialog (never those of a dialog it opened).
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_strPrompt;
  CString m_strPassword;  // the edit's text at the last reading, trimmed
  CString m_strError;
  CEdit m_editPassword;   // dialogs with a password only
  CStatic m_staticError;
  CPngButtonEx m_btnConfirm;
  CPngButtonEx m_btnCancel;
  CFont m_font;
  CRect m_rcPrompt;

 protected:
  // The confirm button (0x46F).
  virtual void OnConfirm() = 0;
  // A bind result posted to this dialog: status (wParam) and the record (may be null), which the
  // handler owns and frees.
  virtual void OnBindResult(UINT message, int status, BindResult* record) = 0;

  // Caption, the PNG buttons (text colour `buttonTextEntry`) over the hidden template buttons, an
  // empty error line; the window sized to `width` x `height` in place, WM_SIZE posted, centred.
  void InitLook(int buttonTextEntry, int width, int height);
  // Places the prompt rectangle, the edit, the error line and the buttons for the client size.
  virtual void Layout();
  void ShowError(const CString& text);
  // A failed bind: the account service's error text (the fallback without a record) in the red
  // line, the whole password selected and the edit focused.
  void ShowBindFailure(const BindResult* record);
  // Reads the controls and returns the password trimmed of blanks.
  CString ReadPassword();
  // Starts the bind of `customerNumber` in the environment with this dialog as the receiver; when
  // no worker starts, the failure shows at once.
  void SendBind(bool real, const CString& customerNumber, const CString& password);
  // Posts a copy of `record` to the parent under `message` (wParam 0); a post that fails frees it.
  void PostCopyToParent(UINT message, const BindResult& record);

 private:
  void OnPaint();
  CBrush m_brBackground;
};

// The template of the three dialogs: the password edit and the error line when `withPassword`,
// and the standard buttons, which the PNG buttons replace.
DialogTemplate BindDialogTemplate(bool withPassword);
