// CDlgHotKey: the hot-key table of the user, one row per binding (its function and key), with
// the key cells editable by a click or by Return on the key cell that holds the keyboard (typed
// text, or the keys pressed): an invalid key or one another row has is refused cell by cell, an
// empty key is always accepted. OK writes the keys into the bindings; a help tab explains the keys.
#pragma once

#include <memory>
#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/grid/GridCtrl.h"
#include "core/Config.h"
#include "core/HotKeyItem.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDlgHotKey;

// The key grid: column 0 the names (never edited), column 1 the keys.
class CHotKeyGrid : public CGridCtrl {
 public:
  CDlgHotKey* m_pOwner = nullptr;
  // A key pressed on a key cell (a function key, or a key held with Ctrl or Alt) becomes the
  // cell's text, or the open editor's; TRUE when the key was taken so.
  BOOL TakePressedKeys(const MSG& msg);
  void StartCellEdit(int row, int col, POINT point, UINT ch) override;
  void FinishCellEdit(int row, int col, const WCHAR* text) override;
};

class CDlgHotKey : public CDialog {
 public:
  static constexpr UINT kTemplateId = 182;
  static constexpr UINT kGridId = 33464;
  static constexpr UINT kOkId = 1135, kCancelId = 1136;
  static constexpr UINT kHelpId = 2034;
  static constexpr int kTabWidth = 60, kTabHeight = 25, kTabLeft = 15, kTabTop = 10;

  explicit CDlgHotKey(CWnd* parent = nullptr);
  ~CDlgHotKey() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The text a key cell takes after an edit: the normalised text, or the old one with the
  // message shown when the text is invalid (4934) or another row has it (50203).
  CString CheckKeyEdit(int row, const CString& typed);
  // Tab 0 the grid, tab 1 the help page.
  void SelectTab(int tab);
  int CurrentTab() const { return m_nTab; }
  // The help file of the interface language, below the program folder.
  static CString HelpPagePath(int language);

  // The buttons' pictures and colours for the current theme.
  void ApplySkin();
  // The help tab's view is a web view; tests leave it out (an empty window stands in).
  static void UseEmptyHelpViewForTests(bool empty);

  CHotKeyGrid m_grid;
  std::unique_ptr<CWnd> m_pHelp;
  CPngButtonEx m_btnOk, m_btnCancel;
  std::vector<int> m_rowIds;  // the binding id of each data row
  HotKeyList m_items;

 private:
  void Layout();
  void OnPaint();
  CRect TabRect(int tab) const;

  CFont m_font;
  int m_nTab = 0;
  // Each tab as wide as its word needs in the language (at least kTabWidth); set by Layout.
  int m_tabWidths[2] = {kTabWidth, kTabWidth};
  bool m_bRefused = false;  // the last key checked was refused
};
