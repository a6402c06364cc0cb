// CZhiBiaoSwitchWnd: the indicator switch strip under the chart of the K-line view: two tabs (the
// common indicators, the user's own), a row of indicator names that put an indicator into the
// chart or take an overlay out, a ">>" cell with the names that do not fit, and a settings cell
// that opens the indicator-bar setting dialog. The view and its charts call Rebuild whenever the
// product, chart mode, selected pane, indicators or language change.
#pragma once

#include <functional>
#include <vector>

#include "chartwnd/VirtualWnd.h"
#include "platform/win/String.h"
#include "platform/win/qt/Font.h"

// One name of the strip.
struct StripItem {
  CString name;
  int mainChart = 0;  // the formula's onMainChart
  int selected = 0;
};

// Shows the indicator-bar setting dialog modally with the strip's active tab (1 = the second),
// over `owner` (the strip's chart), and answers its result (1 = changed). The formula dialogs
// register it; without one the cell does nothing.
using StripSettingDialog = std::function<int(int tab, CWnd* owner)>;
void SetStripSettingDialog(StripSettingDialog dialog);

class CZhiBiaoSwitchWnd : public CVirtualWnd {
 public:
  static constexpr int kSlotWidth = 50, kSlotStep = 51, kSlotsLeft = 137, kItemStart = 138;

  CZhiBiaoSwitchWnd();

  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Every pass: the two tabs. Layer 0: the background, the names, ">>" and the settings cell.
  // Other passes: the settings cell in the first slot while there are no names.
  void Draw(int layer, CDC* dc) override;
  BOOL WantsFocus() override { return TRUE; }
  void OnLButtonDown(int x, int y) override;

  // The names of the active tab for the view's display mode, with the ones in the chart marked.
  // The second tab lists the user's own formulas marked for it that the chart's kind can run.
  virtual void Rebuild();
  // Where tab `tab` (0, 1) and name slot `slot` are, in the strip's coordinates; how many names
  // are drawn (all of them, or two slots fewer than the slots).
  CRect TabRect(int tab) const { return tab == 0 ? CRect(0, 0, 60, m_nHeight) : CRect(61, 0, 137, m_nHeight); }
  CRect SlotRect(int slot) const { return CRect(kSlotsLeft + kSlotStep * slot, 0, kSlotsLeft + kSlotStep * slot + kSlotWidth, m_nHeight); }
  int DrawnItemCount() const;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  // The view's chart windows (not owned).
  CVirtualWnd* m_pKLineWnd = nullptr;
  CVirtualWnd* m_pFenShiWnd = nullptr;
  CVirtualWnd* m_pTickWnd = nullptr;
  std::vector<StripItem> m_items;
  int m_nItemStart = kItemStart;
  BOOL m_bFirstTab = TRUE;
  CRect m_rcSettings;
  CRect m_rcMore;  // empty when no ">>" cell was drawn
  CFont m_font;

 private:
  int DisplayMode() const;
  void DrawTabs(CDC* dc);
  void DrawSettingButton(CDC* dc, const CRect& rc);
  void OpenSettings();
  void ClickItem(int index);
  void SavePaneCounts(int mode);
};
