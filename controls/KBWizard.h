// CKBWizard: the keyboard wizard's body: an input edit and a list of what the typed text can
// mean (hot-key commands, indicator formulas, tradable products). The quote board's wizard
// dialog owns it; on Enter or a double-click the owner reads the selected row and acts on it.
#pragma once

#include "controls/CustomListCtrl.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/ImageList.h"

class CKBWizard : public CWnd {
 public:
  static constexpr UINT kWindowId = 1200;
  static constexpr UINT kListId = 15000;
  static constexpr UINT kEditId = 15001;
  // Sent to the owner (0, 0) when the user picks a row.
  static constexpr UINT kChooseMessage = 0x6BC;
  // Item data of the rows that are no products.
  static constexpr INT_PTR kCommandRow = -1;
  static constexpr INT_PTR kFormulaRow = 0;

  CKBWizard() = default;
  ~CKBWizard() override;

  using CWnd::Create;
  // Creates the wizard in `owner` at `rect`, with its list and edit. FALSE when the window,
  // the list or the edit cannot be made.
  BOOL Create(const RECT* rect, CWnd* owner);
  // Puts the text into the edit (which filters), moves the caret to its end and focuses it.
  void SetInputText(const CString& text);
  // Refills the list for `text`: hot-key commands, then formulas, then tradable products; selects
  // the row whose code or name equals the text, else row 0.
  void Filter(const CString& text);
  // The wizard's keys: TRUE when consumed (Up and Down); Return goes to the owner and on.
  BOOL OnKeyDown(UINT vk);

  // The selected row, -1 when none.
  int GetSelectedIndex() const;
  // Selects `row` (past the end: row 0; negative: the last row) and scrolls it into view.
  void SelectRow(int row);
  // The selected row's item data (-1 command, 0 formula, else the product's code id); 0 when
  // nothing is selected.
  INT_PTR GetSelectedData() const;
  // -1 when nothing is selected; 1 for a product row; else the row's data (0 or -1).
  int IsSelectedDataValid() const;
  // Column 0 of a command or formula row; empty for product rows and without a selection.
  CString GetSelectedText() const;

  CCustomListCtrl& GetList() { return m_list; }
  CEdit& GetEdit() { return m_edit; }

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnSize(int cx, int cy);
  void AddRow(const CString& first, const CString& second, INT_PTR data);

  CCustomListCtrl m_list;
  CEdit m_edit;
  CWnd* m_pOwner = nullptr;
  UINT m_nChooseMsg = kChooseMessage;
  CFont m_font;
  CImageList m_images;
};
