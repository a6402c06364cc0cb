// CDlgMessage: the program's one message box: a modal dialog in the current skin with one or
// two PNG buttons, an optional icon and a message of one or more lines. The message-box helpers
// (ShowMessageBox and its kin) run it for every question, warning and error of the program.
#pragma once

#include <vector>

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/GdiPlus.h"

class CDlgMessage : public CDialog {
 public:
  static constexpr UINT kTemplateId = 700;
  static constexpr UINT kFirstButtonId = 1;
  static constexpr UINT kSecondButtonId = 2011;
  static constexpr UINT WM_FIRST_BUTTON = 0x4E4;
  static constexpr UINT WM_SECOND_BUTTON = 0x4E5;
  // Lexora texts: the two button labels and the default caption.
  static constexpr UINT kTextFirstButton = 23711;
  static constexpr UINT kTextSecondButton = 23714;
  static constexpr UINT kTextCaption = 43126;
  // PNG resources of the icons.
  static constexpr UINT kErrorIconId = 501;
  static constexpr UINT kQuestionIconId = 502;
  static constexpr UINT kWarningIconId = 499;
  static constexpr int kStartWidth = 400;
  static constexpr int kStartHeight = 180;

  // Both labels given: they replace the two button texts (and the yes/no words of style 4).
  explicit CDlgMessage(CWnd* parent = nullptr, const WCHAR* firstLabel = nullptr, const WCHAR* secondLabel = nullptr);
  ~CDlgMessage() override;

  // Creates and skins the buttons, lays the text out and sizes the box; TRUE.
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Splits the message into lines and sets the width and height from them.
  void LayoutText();

  // Icons (null when the resource is missing: nothing is drawn then).
  Gdiplus::Image* m_pErrorIcon = nullptr;
  Gdiplus::Image* m_pQuestionIcon = nullptr;
  Gdiplus::Image* m_pWarningIcon = nullptr;
  // Set by the caller between construction and DoModal; the style is combined with OR.
  CString m_strCaption;
  CString m_strMessage;
  CPngButtonEx m_btnFirst;
  CPngButtonEx m_btnSecond;
  UINT m_nStyle = 0;  // MB_ values: buttons in bits 0 and 2, the icon in bits 4-5
  CFont m_font;
  int m_nHeight = kStartHeight;
  int m_nWidth = kStartWidth;
  std::vector<CString> m_lines;
  CString m_strFirstLabel;
  CString m_strSecondLabel;
  BOOL m_bCustomLabels = FALSE;

 private:
  bool HasTwoButtons() const { return (m_nStyle & (MB_OKCANCEL | MB_YESNO)) != 0; }
  // The icon of the style, null for none.
  Gdiplus::Image* StyleIcon() const;
  void PlaceButtons();
  void OnPaint();
  void DrawMessage(CDC* dc, const CRect& area);
};
