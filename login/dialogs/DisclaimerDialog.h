// CDisclaimerDialog: what the login statement and the trade disclaimer share (template 232): the
// skin's background with bold headings, a page in a browser view, an agree and a disagree button,
// a skinned check box, the bold font and the palette; the whole window drags, a language change
// reloads the page and a resize lays the controls out again.
#pragma once

#include <initializer_list>

#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Font.h"

// Template 232: the statement and trade disclaimers share it (browsers 2010 and 2011, the check
// box 4078, OK and Cancel).
DialogTemplate DisclaimerDialogTemplate();

class CDisclaimerDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 232;
  static constexpr UINT kBrowser = 2010;
  static constexpr UINT kSmallBrowser = 2011;
  static constexpr UINT kTemplateCheck = 4078;
  static constexpr UINT kButtonId = 110001;
  static constexpr UINT kMsgAgree = 0x5F5;
  static constexpr UINT kMsgDisagree = 0x5F6;

  static void RegisterTemplates();

  // Navigates the browser to the page of the language and skin in force.
  virtual void LoadPage() = 0;
  virtual void OnAgree() = 0;
  virtual void OnDisagree() = 0;

  // Return agrees and Escape disagrees, as the buttons do.
  void OnOK() override { OnAgree(); }
  void OnCancel() override { OnDisagree(); }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CPngButtonEx m_btnAgree;
  CPngButtonEx m_btnDisagree;
  CMySkinCheckBox m_check;
  CFont m_fontBold;
  CBitmap m_bmpBack;

 protected:
  // `checkMessage` is what the check box posts; the window takes it and does nothing more.
  CDisclaimerDialog(CWnd* parent, UINT checkMessage);
  ~CDisclaimerDialog() override;

  static COLORREF Palette(int entry);
  static bool WhiteSkin();

  // Loads the skin's background (its configured picture, else the installed bitmap) into
  // m_bmpBack and returns the file it came from.
  CString LoadBackground();
  // The agree and disagree buttons' strips of the skin in force, with that many states.
  void LoadButtonImages(int states);
  // The background stretched over the client, or the panel colour where there is none.
  void PaintBackdrop(CDC& dc, const CRect& client);
  // Heading lines in the heading colour, each at (40, top) in the font selected into `dc`.
  static void DrawHeadings(CDC& dc, std::initializer_list<std::pair<CString, int>> lines);

  // Places the controls for the client size.
  virtual void Layout() = 0;
  virtual void OnPaint() = 0;

 private:
  UINT m_nCheckMessage;
};
