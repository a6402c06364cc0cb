// CMenuBar: the frame's menu command bar. It shows the top-level entries of a menu model as a
// row of text controls; a click opens the entry's pop-up under it, and the chosen command goes
// to the bar's site (the frame) as WM_COMMAND. The main view owns the menu; the bar only shows
// it, and a refresh re-measures the controls without re-creating the bar.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/MenuModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

// Where a command bar may go (all cleared: it can neither dock to an edge nor float).
constexpr DWORD xtpFlagAlignTop = 0x0001;
constexpr DWORD xtpFlagAlignBottom = 0x0002;
constexpr DWORD xtpFlagAlignLeft = 0x0004;
constexpr DWORD xtpFlagAlignRight = 0x0008;
constexpr DWORD xtpFlagFloating = 0x0010;
constexpr DWORD xtpFlagAlignAny = 0x001F;

class CMenuBar : public CWnd {
 public:
  CMenuBar();
  ~CMenuBar() override;

  using CWnd::Create;
  // Creates the bar as a child of `parent` (hidden until placed); commands go to `site`.
  // FALSE when the window could not be created.
  BOOL Create(CWnd* parent, CWnd* site, const WCHAR* title, UINT id);
  // Shows the top-level entries of `menu` (not owned; null shows nothing) and re-measures.
  void SetMenu(HMENU menu);
  HMENU GetMenu() const { return m_hMenu; }
  // Re-reads the texts of the menu now shown (after a language change or an edit of the model).
  // A change of the total width calls the width handler, so the bar's window follows its items.
  void Refresh();
  // Called after a refresh changed the total width (null: nobody is told).
  void SetWidthChangedHandler(std::function<void()> handler) { m_onWidthChanged = std::move(handler); }

  int GetControlCount() const { return int(m_controls.size()); }
  // The control's text as shown (mnemonic marks and accelerators removed).
  CString GetControlText(int index) const;
  int GetControlWidth(int index) const;
  // The control's rectangle in the bar's client area.
  CRect GetControlRect(int index) const;
  // The sum of the controls' widths.
  int GetTotalWidth() const;
  // Opens the pop-up of control `index` under it; Left and Right in it go on to the neighbouring
  // control's pop-up, round the bar. FALSE for an index without a pop-up.
  BOOL TrackControl(int index);
  // The pop-up of control `index`; null when it has none.
  HMENU ControlPopup(int index) const;
  // The control whose entry marks `letter` as its mnemonic ("系統(&S)": S, in either case); -1 for
  // none.
  int FindMnemonic(WCHAR letter) const;

  void ClearFlags(DWORD flags) { m_dwFlags &= ~flags; }
  DWORD GetFlags() const { return m_dwFlags; }
  void ShowGripper(BOOL show) { m_bShowGripper = show; }
  BOOL IsGripperShown() const { return m_bShowGripper; }
  const CString& GetTitle() const { return m_strTitle; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  COLORREF m_clrBackground = 0x2A2A2A;
  COLORREF m_clrText = 0xD6D6D6;
  COLORREF m_clrHot = 0x4A4A4A;

 private:
  struct Control {
    CString text;
    int width = 0;
  };
  int HitTest(POINT p) const;
  void OnPaint(CDC& dc, const CRect& client);

  HMENU m_hMenu = nullptr;
  CWnd* m_pSite = nullptr;
  CString m_strTitle;
  DWORD m_dwFlags = xtpFlagAlignAny;
  BOOL m_bShowGripper = TRUE;
  std::vector<Control> m_controls;
  CFont m_font;
  int m_nHot = -1;
  std::function<void()> m_onWidthChanged;
};

// The text of a menu entry as a bar shows it: "&&" becomes "&", a lone "&" goes, and nothing from
// the first tab on is kept.
CString MenuDisplayText(const CString& text);
// The mnemonic of a menu entry's text: the character after its lone "&", upper-cased; 0 for none.
WCHAR MenuMnemonic(const CString& text);
