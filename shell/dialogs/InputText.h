// CInputText: the text input dialog (template 271) of the drawn-line text tool: one line of text
// with a font and a colour. The caller puts its LOGFONT and colour in before DoModal and takes the
// text, LOGFONT and colour back on IDOK.
#pragma once

#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/GdiTypes.h"

class CInputText : public CDialog {
 public:
  static constexpr UINT kTemplateId = 271;
  static constexpr UINT kTextEditId = 1000, kFontButtonId = 2068;

  explicit CInputText(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The font dialog (screen fonts, effects) on the LOGFONT and colour; both taken on OK.
  void ChooseFont();

  CString m_strText;
  LOGFONTW m_logFont{};
  COLORREF m_clrText = 0x0000FF;
};

void RegisterInputTextTemplate();
