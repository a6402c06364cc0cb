// CInPlaceList: the drop-down list a combo cell opens over itself, a validating trade combo box
// with its own edit (CComboEdit); it reports the end of the edit to the grid (-176), closes
// itself and is deleted after its window.
#pragma once

#include "controls/TradeCombobox.h"
#include "controls/grid/InPlaceEditor.h"
#include "platform/win/StringArray.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/ImageList.h"

class CInPlaceList;

// The edit of a CInPlaceList (control id 1001): hands the combo its navigation keys and ends the
// list's edit when it loses the focus. It is what the combo cell gives as its edit window.
class CComboEdit : public CEdit, public IInPlaceEditor {
 public:
  explicit CComboEdit(CInPlaceList* list) : list_(list) {}

  // IInPlaceEditor
  bool IsWindow() const override { return ::IsWindow(m_hWnd) != FALSE; }
  void SendChar(UINT ch) override { SendMessage(WM_CHAR, ch); }
  void SetEditOptions(const GridEditOptions&) override {}
  void SetDigitsOnly(bool) override {}
  INumericSpin* GetSpin() override { return nullptr; }
  void EndEdit() override;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CInPlaceList* list_;
};

class CInPlaceList : public CTradeCombobox {
 public:
  static constexpr DWORD kStyle = 0x50A00040;  // child, visible, border, vertical bar, auto scroll
  static constexpr int kMaxDropWidth = 200;

  // Opens the list over `rect` of `parent` (the grid), dropped down, with the entries and the
  // text (selected when it is an entry), and gives it the focus; the object owns itself.
  static CInPlaceList* Open(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, int row, int column,
                            COLORREF textColour, COLORREF backColour, const CStringArray& entries,
                            const CString& text, UINT firstChar);

  // Sends the grid the end of the edit (-176 with the text and the last key) once, then closes.
  void FinishListEdit();
  // The widest entry plus a scroll bar and a "0", at most 200 px.
  int GetCorrectDropWidth();
  // The edit the cell hands out; null in drop-list style.
  IInPlaceEditor* GetEditor();

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;

  CComboEdit comboEdit{this};
  int dropRows = 4;
  CString startText;
  int editRow = -1;
  int editColumn = -1;
  UINT lastKey = 0;
  COLORREF textColour = CLR_DEFAULT;
  COLORREF backColour = CLR_DEFAULT;

 private:
  CInPlaceList();
  ~CInPlaceList() override = default;
  BOOL Build(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, const CStringArray& entries,
             const CString& text, UINT firstChar);
  bool IsDropList() const { return (GetStyle() & 3) == CBS_DROPDOWNLIST; }
  // Ends the edit with a key: the grid takes the focus back.
  void EndWithKey(UINT key);

  CWnd* grid_ = nullptr;
  bool finished_ = false;
};
