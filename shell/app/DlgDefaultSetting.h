// CDlgDefaultSetting: the appearance choice by picture tiles: white or black skin, one, two or
// four charts on the main page, red for rising or red for falling prices. It is the first page
// of the system settings (a child, template 649); CDlgDefaultSettingFirst is the same page as the
// small dialog a user's first login shows (a pop-up, template 646, dragged by its background).
// Confirming stores the choice in the user's settings and lets the frame apply it. By the keys each
// row of tiles is one choice (Tab reaches its chosen tile, the arrows move the choice, Space picks)
// and 確定 a tab stop; the window's close confirms the choice the dialog opened with.
#pragma once

#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/PngCheckBox.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDlgDefaultSetting : public CDialog {
 public:
  static constexpr UINT kTemplateId = 649;
  static constexpr UINT kFirstRunTemplateId = 646;
  static constexpr UINT kWhiteTile = 4001, kBlackTile = 4002;
  static constexpr UINT kOneChartTile = 4003, kTwoChartTile = 4004, kFourChartTile = 4005;
  static constexpr UINT kRedUpTile = 4006, kRedDownTile = 4007;
  static constexpr UINT kConfirmId = 4100;
  static constexpr int kTileCount = 7;
  static constexpr UINT WM_TILE_FIRST = 0x52D;  // to 0x533, tile 4001 to 4007
  static constexpr UINT WM_APPLY_DEFAULT = 0x590;
  static constexpr int kWidth = 400, kHeight = 240;

  explicit CDlgDefaultSetting(CWnd* parent = nullptr, UINT templateId = kTemplateId);
  ~CDlgDefaultSetting() override;

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Enter and Escape neither confirm nor close the page.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The window's close (the window manager's, Alt+F4): the choice as the dialog opened with it is
  // confirmed, whatever tiles were picked since, as a close leaves a choice unchanged.
  void CloseUnchanged();

  // Selects the tile and clears the others of its group; only tiles whose state changed repaint.
  void SelectTile(UINT id);
  BOOL IsTileSelected(UINT id) const;
  // Stores the choice, lets a shown main window apply it, ends a modal run with IDOK.
  void Apply();
  CPngCheckBox& Tile(UINT id) { return m_tiles[id - kWhiteTile]; }
  // The tiles that repainted at the last selection.
  const std::vector<UINT>& LastRepainted() const { return m_lastRepainted; }

  int m_bFirstRun = 0;
  CPngButtonEx m_btnConfirm;

 private:
  void OnPaint(CDC& dc, const CRect& client);
  LRESULT OnNcHitTest(POINT screen);
  // The confirm button's picture and label, the tiles' background, for the current skin.
  void ApplySkin();
  CPngCheckBox m_tiles[kTileCount];
  UINT m_openedWith[3] = {};  // the chosen tile of each row as the dialog opened
  CFont m_font;
  std::vector<UINT> m_lastRepainted;
};

class CDlgDefaultSettingFirst : public CDlgDefaultSetting {
 public:
  explicit CDlgDefaultSettingFirst(CWnd* parent = nullptr) : CDlgDefaultSetting(parent, kFirstRunTemplateId) {
    m_bFirstRun = 1;
  }
  ~CDlgDefaultSettingFirst() override;
  BOOL OnInitDialog() override;
  // The first-run choice on the screen now; null when none (the unattended demo run confirms it).
  static CDlgDefaultSettingFirst* Showing();
};
