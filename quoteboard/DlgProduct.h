// CDlgProduct: the modal product lookup (template 181): the products of the categories that
// [SELECTBLOCK] names, one tab each, 100 positions a page, and a search of the dictionary. The
// main frame opens it to browse (mode -1), the K-line view to choose or overlay a chart's product.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/PngButtonEx.h"
#include "controls/TabCtlBarEx.h"
#include "controls/grid/GridCtrl.h"
#include "core/MarketData.h"
#include "platform/win/qt/Dialog.h"

class CDlgProduct : public CDialog {
 public:
  static constexpr UINT kTemplateId = 181;
  static constexpr UINT kTabBarId = 1025;
  static constexpr UINT kGridId = 1026;
  static constexpr UINT kQueryLabelId = 1046;
  static constexpr UINT kQueryEditId = 1047;
  static constexpr UINT kQueryId = 1048;
  static constexpr UINT kNextId = 2002;
  static constexpr UINT kPrevId = 2003;
  // The tab bar's selection notice and the skinned buttons' notices.
  static constexpr UINT kTabChanged = 1124;
  static constexpr UINT kOkMessage = 1135;
  static constexpr UINT kPrevMessage = 1136;
  static constexpr UINT kNextMessage = 1137;
  static constexpr UINT kQueryMessage = 1138;
  static constexpr int kPageSize = 100;

  // Modes set by the opener before DoModal.
  static constexpr int kModeBrowse = -1;
  static constexpr int kModeClassOne = 0;     // only class-1 products
  static constexpr int kModeNotClassOne = 1;  // anything but class-1 products
  static constexpr int kModeChart = 2;
  static constexpr int kModeOverlay = 3;

  explicit CDlgProduct(CWnd* parent = nullptr);
  ~CDlgProduct() override;

  BOOL OnInitDialog() override;
  // OK, IDOK and a grid double click: takes the focused row by the mode's rule, or tells why not.
  void OnOK() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // The first page of the current tab's category (positions 0 to page start + 99, filtered).
  void FillBlockList();
  void OnTabChanged();
  void OnQuery();
  void SearchProducts(const CString& text);
  void OnNextPage();
  void OnPrevPage();

  // The chosen entry after IDOK (modes other than -1); null before. It lives as long as the
  // dialog object.
  const CodeDictItem* GetSelectedEntry() const { return m_pSelected; }

  int m_nMode = 0;
  const CodeDictItem* m_pSelected = nullptr;
  int m_nCurTab = 0;
  int m_nPageStart = 0;
  // The category of each tab, in tab order; grows with the configuration.
  std::vector<std::uint32_t> m_categories;
  // One copy per row ever added; a row's column-0 cell holds its index here.
  std::vector<std::unique_ptr<CodeDictItem>> m_keptEntries;
  CString m_strCaption;
  CFont m_font;
  CRect m_rcGrid;
  CTabCtlBarEx m_tabBar;
  CGridCtrl m_grid;
  CPngButtonEx m_btnOk, m_btnQuery, m_btnPrev, m_btnNext;

 private:
  void InitGrid();
  void LoadCategories();
  // The current tab's category (0 when the tab has none).
  std::uint32_t CategoryOf(int tab) const;
  void AddProductRow(const CodeDictItem& entry, const CString& initials);
  // Lists the dictionary entries of positions [first, first + 100) without the filters.
  void ListPage(std::uint32_t category, int first);
  void DeleteRows();
  void OnSize();
  void OnPaint();
  void EnableButton(CPngButtonEx& button, BOOL enable);
  CBrush m_background;
};
