// CTitleWnd: the tool bar across the top of a chart view: real menu buttons for the product,
// period, drawing style, indicators and chart settings; image tools that scroll and zoom the
// chart, add a line and open the drawing tools; the link and side-panel buttons; an overflow
// button whose menu offers what did not fit. The K-line view owns one, tells it its chart windows
// and routes the real buttons' notify messages (1934-1940, 1944, 1945) to it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartwnd/VirtualButton.h"
#include "chartwnd/VirtualWnd.h"
#include "controls/PngButtonEx.h"
#include "platform/win/MenuModel.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"

class IChartView;
class CVirtualScreen;

class CTitleWnd : public CVirtualWnd, public CVirtualButtonEventHandler {
 public:
  // The real buttons' control ids and the notify messages they post to the screen window.
  static constexpr UINT kMoreButtonId = 5100, kIndicatorButtonId = 5101, kLinkButtonId = 5102,
                        kProductButtonId = 5103, kStyleButtonId = 5104, kPeriodButtonId = 5105,
                        kSettingsButtonId = 5106, kLeftPanelButtonId = 5200, kRightPanelButtonId = 5201;
  static constexpr UINT kMoreMessage = 1934, kLinkMessage = 1935, kIndicatorMessage = 1936, kProductMessage = 1937,
                        kStyleMessage = 1938, kPeriodMessage = 1939, kSettingsMessage = 1940,
                        kLeftPanelMessage = 1944, kRightPanelMessage = 1945;
  // The overflow menu's items for the indicator and settings buttons of a pane too narrow for them.
  static constexpr UINT kOverflowIndicatorItem = 40, kOverflowSettingsItem = 41;
  // Commands the bar sends to its view: the drawing tools, the custom period, the link toggle.
  static constexpr UINT kDrawToolsCommand = 33442, kCustomPeriodCommand = 32899, kLinkCommand = 33349;
  // Posted to the main view's tool strip by the position tool.
  static constexpr UINT kToolStripPositionMessage = 0x468;
  // Period entries of the period menu: 1-11 K-line periods, 12 intraday, 13 tick, 14 custom.
  static constexpr int kIntradayEntry = 12, kTickEntry = 13, kCustomEntry = 14;

  CTitleWnd();
  // Deletes the tool buttons and menu bitmaps and destroys the real buttons.
  ~CTitleWnd() override;

  // --- CVirtualWnd
  // Loads the product categories, creates the nine real buttons (left group at x 3, 135, 198,
  // 274, 337) and the tool buttons of the three modes (hidden), then applies the skin.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: the whole bar in palette entry 50.
  void Draw(int layer, CDC* dc) override;

  // --- tool clicks and menu commands: tool ids 15-36, 37/38 the side panels, 1-14 the period
  // entries, 5100 the overflow menu; anything else does nothing.
  void OnClick(int id) override;

  // LayoutControls, then the show step of the view's display mode.
  void Relayout();
  // The view's display mode, product or period changed: the controls placed for the mode, show
  // step, tool states, repaint, and the link button's toggle from the view's linkage flag.
  virtual void RelayoutForMode();
  // Tooltips, captions and product lists in the current language.
  virtual void UpdateLang();
  // The real buttons' colours by the configuration's style (1 = white skin).
  void ApplySkin();
  // How many of the bar's right-hand items do not fit (0 = everything shows).
  int GetOverflowCount() const;
  void LayoutControls();
  // The x of the indicator and settings buttons in a display mode; the settings button moves
  // right of a widened indicator button.
  void TextButtonsAt(int mode, int* indicator, int* settings) const;
  // Measures the product caption and both text buttons' captions; true when a width changed.
  bool MeasureTextButtons();
  // How far the buttons after the product button move right of their places for a product
  // caption wider than 129 px: as far as it needs, but never pushing the period (and in K-line
  // mode the style) button past the bar's right edge.
  int LeftShift(int mode) const;
  void ShowKLineTools();
  void ShowIntradayTools();
  void ShowTickTools();
  // Tool 26 of each mode is selected while the drawing-tool palette shows.
  void UpdateToolStates();
  // The menu bitmap of a tool (null for tools without one) and its resource id (0 for none).
  CBitmap* GetMenuBitmap(int toolId);
  static int MenuBitmapResource(int toolId);
  // The product button's screen rectangle; all zeros while it has no window.
  void GetProductBoxScreenRect(RECT* out) const;

  // --- menus and captions
  // Adds the configured product categories ([BLOCK] of zkclt.ini) that are shown and hold a
  // tradable product (255, the watch list, always); categories already there stay.
  virtual void LoadBlockConfig();
  // Refills every category's products from the dictionary, the trading products and the watch
  // list, then sets the product caption from the view's product.
  virtual void BuildProductLists();
  virtual void ShowProductMenu(BOOL rebuildOnly);
  virtual void ShowPeriodMenu(BOOL captionOnly);
  virtual void ShowStyleMenu(BOOL captionOnly);
  virtual void ShowIndicatorMenu();
  virtual void ShowSettingsMenu();
  // The product caption for product p; p becomes the selected product.
  virtual void SetProduct(int productId);
  // Drawing style 0-6 as selected by the K-line window's saved state; others do nothing.
  void SetKlineType(int type);
  // The period caption for the view's display mode.
  virtual void UpdateModeCaption();
  // As choosing entry 1..13 in the period menu.
  virtual void SelectPeriod(int entry);
  // The period caption for a K-line period kind and custom count.
  void SetPeriodCaption(int periodKind, int count);
  // A selection in one of the bar's combo boxes (control id). The bar's selectors are menu
  // buttons, so no combo box reports one: nothing happens.
  virtual void OnComboSelection(UINT controlId) {}
  // After a cancelled custom period: the previous entry again, or the custom caption.
  void RestorePeriodCaption();

  // A product of a category list.
  struct ProductLabel {
    int codeId = 0;
    int sortKey = 0;
    CString label;
  };

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  // The view's chart windows (not owned); set by the view.
  CVirtualWnd* m_pKLineWnd = nullptr;
  CVirtualWnd* m_pTickWnd = nullptr;
  CVirtualWnd* m_pFenShiWnd = nullptr;
  int m_nOverflowCount = 0;
  // Whether the indicator and settings buttons fit the bar; one that does not is offered in the
  // overflow menu instead.
  bool m_bIndicatorFits = true, m_bSettingsFits = true;
  // The indicator and settings buttons' widths: 60 px, wider where the caption in the interface
  // language needs more (the English ones); measured when the captions are set.
  int m_nIndicatorWidth = 60, m_nSettingsWidth = 60;
  // The product button's width its caption asks for: 129 px, more for a long (English) name.
  int m_nProductWidth = 129;
  // The period box's width: 60 px, more where the period's name needs it ("Intraday"); the
  // buttons after it move along by as much.
  int m_nPeriodWidth = 60;
  int PeriodExtra() const { return m_nPeriodWidth - 60; }
  std::vector<int> m_leftPositions;  // x of each left-group button in placing order
  // The tool buttons of modes 0, 1, 2 in creation order (the tables walked backwards).
  std::vector<std::unique_ptr<CVirtualButton>> m_tools[3];

  CPngButtonEx m_btnProduct;    // 5103
  CPngButtonEx m_btnPeriod;     // 5105
  CPngButtonEx m_btnStyle;      // 5104
  CPngButtonEx m_btnIndicator;  // 5101
  CPngButtonEx m_btnSettings;   // 5106
  CPngButtonEx m_btnMore;       // 5100
  CPngButtonEx m_btnLink;       // 5102
  CPngButtonEx m_btnLeftPanel;  // 5200
  CPngButtonEx m_btnRightPanel; // 5201
  CFont m_font;
  CBitmap m_menuBitmaps[11];    // 605-610, 629, 670-672, 687

  // Product categories: by code (code -> label, for the caption) and by order (sort key ->
  // label, for the menu); both hold the same categories and products.
  std::map<int, std::map<int, ProductLabel>> m_productsByCode;
  std::map<int, std::multimap<int, ProductLabel>> m_productsByOrder;
  int m_nSelectedProduct = -1;
  int m_nPreviousProduct = -1;
  std::map<int, CString> m_periodCaptions;  // entry 1..14 -> caption
  int m_nSelectedPeriod = -1;
  int m_nPreviousPeriod = -1;
  int m_nPeriodKind = 0;   // of a custom period: 15 days, 16 minutes, 17 hours
  int m_nPeriodCount = 0;
  int m_nSelectedStyle = -1;  // command 33471..33480
  int m_nPreviousStyle = -1;

 private:
  // The real buttons with their ids, notify messages and creation rectangles, in creation order.
  struct RealButton {
    CPngButtonEx* button;
    UINT id;
  };
  std::vector<RealButton> RealButtons();
  CPngButtonEx* ButtonOf(UINT id);
  void PlaceButton(CPngButtonEx& button, const RECT& rc);
  void ShowButton(CPngButtonEx& button, BOOL show);
  void Repaint(CPngButtonEx& button);
  void SetCaption(CPngButtonEx& button, const CString& text);
  void CreateTools();
  void ShowTools(int mode);
  int ViewMode() const;
  IChartView* View() const;
  CWnd* ViewWnd() const;
  void PostToView(UINT message, WPARAM wParam, LPARAM lParam) const;
  void ShowOverflowMenu();
  // Tracks `menu` under the button (left edge, one pixel below); TPM_RETURNCMD answers the choice.
  UINT TrackUnder(HMENU menu, const CPngButtonEx& button, UINT flags, HWND owner) const;
  HWND ScreenHwnd() const;
  void RunPeriodEntry(int entry);
  void BuildPeriodCaptions();
  CString CustomPeriodCaption(int kind, int count) const;
  bool IsPeriodKind(int kind, int* entry) const;
  static void Remember(int& selected, int& previous, int value);
  void AddProduct(int category, int codeId, int sortKey, const CString& label);

  std::vector<std::unique_ptr<Gdiplus::Image>> m_images;  // tool images, owned here
};
