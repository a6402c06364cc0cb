// IMainViewServices: what the chart chrome asks of the main view (the page walk, linked
// products, the tool strip, the drawing palette, the chart menus' builders). The main view
// implements it beside its CView; the chrome reaches it through the main view instance.
#pragma once

#include <vector>

#include "platform/win/MenuModel.h"
#include "platform/win/String.h"
#include "platform/win/qt/Wnd.h"

class IMainViewServices {
 public:
  virtual ~IMainViewServices() = default;

  // The tool strip's window; null when there is none.
  virtual HWND GetToolStripWindow() const = 0;
  // TRUE while the drawing-tool palette is shown.
  virtual BOOL IsDrawToolPaletteShown() const = 0;
  // The business windows of one kind (2 = K-line views) in the page's split tree.
  virtual std::vector<CWnd*> CollectBusinessWnds(int kind) const = 0;
  // Whether the main frame's quote window exists.
  virtual BOOL HasQuoteWindow() const = 0;
  // Shows a product in the linked quote and tick views and in every unlinked K-line view.
  virtual void ShowCode(int codeId, int flag) = 0;
  // Replaces the entry at `position` of `parent` by a popup of indicators: main chart 1 the
  // overlays, common 1 the common ones, both 0 the sub-chart ones by category; a name list
  // leaves out built-in formulas it does not hold.
  virtual void BuildIndicatorMenu(CMenu* parent, int position, BYTE mainChart, BYTE common, const CString& title,
                                  const std::vector<CString>* names) = 0;
  // Replaces the entry at `position` by the popup of the user's own indicators.
  virtual void BuildCustomIndicatorMenu(CMenu* parent, int position, const std::vector<CString>* names) = 0;
  // Replaces the entry at `position` by the popup of the saved pages: item kPageMenuFirst + n
  // is the page at place n of the page list.
  static constexpr UINT kPageMenuFirst = 40000, kPageMenuLast = 40999;
  virtual void BuildPageMenu(CMenu* parent, int position) = 0;
  // Opens the page at place `index` of the page list (the page menu's pick) in place of the page
  // shown; nothing for a place the list does not have.
  virtual void OpenListedPage(int index) = 0;
  virtual void RemoveAnalysisPopup() = 0;
};

// The main view instance as these services; null when there is none or it offers none.
IMainViewServices* GetMainViewServices();
