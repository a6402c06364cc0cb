/*
 * Builds, shows, saves and reloads a page: a tree of splitter bars whose leaves are business
 * windows. m_layout works on the tree, while m_pRoot and m_pMaximized repeat its pointers and have
 * to be kept equal. A page comes from a default builder or from a saved blob that LoadPage checks
 * and turns into windows before the shown page is cleared. Hit testing notes the edge or bar under
 * the pointer, and PreTranslateMessage turns that note into a drag. OnCreate loads the resources
 * and installs the hooks the page's windows rely on; OnDestroy takes them away after the windows
 * are gone.
 */
#include "shell/view/MainView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/TickDrawLineMgr.h"
#include "intraday/FenShiWnd.h"
#include "intraday/FenbiView.h"
#include "intraday/TickWnd.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/ZiXuan.h"
#include "platform/lexora/TextRes.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/ByteReader.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/UiProbe.h"
#include "quoteboard/ReportView.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/dialogs/InputText.h"
#include "shell/frame/MainFrame.h"
#include "shell/panes/ToolsView.h"
#include "shell/view/PageBlob.h"

namespace {

CWnd* g_mainView = nullptr;

constexpr DWORD kPageWindowStyle = 0x56010000;
constexpr UINT kMainViewPageWindowId = 100;
constexpr UINT kTickViewId = 102;
constexpr int kRootBarThickness = 2;
constexpr double kTickViewRatio = 0.8;
constexpr int kDefaultPage2BoardHeight = 310;
constexpr int kMainViewPageNameChars = 260;
constexpr const char16_t* kMainViewLatestPage = u"最新页面";
constexpr const char16_t* kLatestPageBig5 = u"最新頁面";
constexpr const char16_t* kSystemPage = u"系统页面";
constexpr const char16_t* kSystemPageBig5 = u"系統頁面";
constexpr UINT kTextSystemPage = 4629;
constexpr UINT kTextNewPage = 4628;
constexpr UINT kTextLatestPage = 4630;
constexpr UINT kTextDefaultPage = 7156;
constexpr UINT kTextMenuMissing = 5008;
constexpr UINT kCommandRefreshWindows = 33235;
constexpr UINT kMainViewLanguageCommandBase = 32860;
constexpr int kMainViewLanguageMenuFeature = 11;  // "audiomenu-show"
constexpr int kDragMargin = 20;
constexpr int kNarrowBar = 50;
constexpr int kDragLineWidth = 3;
// Type word and slot of the alternative default page's first chart.
constexpr int kDefaultPage2TypeWord = 0x00040301;

// The side code of each edge strip (left, bottom, right, top) in the frame's list of taken sides.
constexpr int kEdgeSide[4] = {0, 3, 1, 2};

int FirstQueryCode() {
  CDict* dict = CData::GetInstance()->GetDict();
  return dict ? dict->GetFirstQueryCode() : 0;
}

// The board of a page built on the product the user picked last (`lastPicked`, 0 for none) leaves
// the page's windows on it, as a saved page's board does, until the user works in the board, and
// selects it: its first fill would otherwise hand its first row to them (a new login of the account
// after a lost connection showed EUR/USD again).
void InitPageBoard(CReportView* board, int product, int lastPicked) {
  // A picked product that has since left the dictionary does not match, because PageProduct then
  // hands in the first query code; such a board leads the page as usual.
  const bool picked = lastPicked != 0 && product == lastPicked;
  board->m_bKeepsLinkedProducts = picked ? TRUE : FALSE;
  // The flag has to be set before this call, as the tab's first fill is what would pass its row
  // on; the picked row is selected only after the tab has been set up.
  board->InitZiXuanTab();
  if (picked) board->ShowCode(product);
}

void WriteWide(BusinessWndLayoutRecord& record, int offset, const CString& text, int units) {
  if (record.bytes.size() < std::size_t(offset + 2 * units)) record.bytes.resize(std::size_t(offset + 2 * units), 0);
  // One unit is kept back for the terminator, so a 30-unit field takes at most 29 characters; the
  // rest is zeroed, which also clears a longer text left there before.
  const int n = std::min(text.GetLength(), units - 1);
  for (int i = 0; i < units; ++i) {
    const char16_t c = i < n ? text[i] : u'\0';
    record.bytes[std::size_t(offset + 2 * i)] = std::uint8_t(c & 0xFF);
    record.bytes[std::size_t(offset + 2 * i + 1)] = std::uint8_t(c >> 8);
  }
}

// ---------------------------------------------------------------- saved pages

static_assert(pageblob::kWindowHeaderSize == BusinessWndLayoutRecord::kHeaderSize);
static_assert(pageblob::kWindowTotalSizeAt == BusinessWndLayoutRecord::kTotalSize);
static_assert(pageblob::kBarRecordSize == BarLayoutRecord::kSize);

// Destroys the window while the object is still whole, so WM_DESTROY reaches the derived class's
// handlers; a plain delete would leave it to the base destructor, where only the base ones answer.
// A null node is ignored.
void DeletePageNode(ITreeNode* node) {
  if (!node) return;
  if (node->IsWindow())
    if (auto* wnd = dynamic_cast<CWnd*>(node); wnd && wnd->m_hWnd) wnd->DestroyWindow();
  delete node;
}

}  // namespace

// The two built-in pages have one stored form each, whatever language or script the name was
// written in; any other name, and an empty one, comes back as given. Applying it twice changes
// nothing, so callers need not know whether a name was converted already.
CString StoredPageName(const CString& name) {
  if (name.IsEmpty()) return name;
  if (name == kMainViewLatestPage || name == kLatestPageBig5) return kMainViewLatestPage;
  if (name == kSystemPage || name == kSystemPageBig5) return kSystemPage;
  // A store may hold the name a page was shown under, in whichever language was in force.
  for (const CString& shown : LoadLangStringEach(kTextLatestPage))
    if (name == shown) return kMainViewLatestPage;
  for (const CString& shown : LoadLangStringEach(kTextSystemPage))
    if (name == shown) return kSystemPage;
  return name;
}

CString ShownPageName(const CString& name) {
  const CString stored = StoredPageName(name);
  const UINT text = stored == kMainViewLatestPage ? kTextLatestPage : stored == kSystemPage ? kTextSystemPage : 0;
  const CString shown = text ? LoadLangString(text) : CString();
  return shown.IsEmpty() ? name : shown;
}

bool SamePageName(const CString& a, const CString& b) { return StoredPageName(a) == StoredPageName(b); }

void StorePageNames(LayoutInfoList& list) {
  LayoutInfoList merged;
  for (_LayoutInfo& page : list) {
    // Names are converted before the comparison, so entries written in different scripts meet: a
    // kMainViewLatestPage entry that is not selected, followed by a kLatestPageBig5 entry that is,
    // leaves one entry with the first one's place and order, selected.
    page.name = StoredPageName(page.name);
    auto same = std::find_if(merged.begin(), merged.end(), [&](const _LayoutInfo& p) { return p.name == page.name; });
    if (same == merged.end()) merged.push_back(std::move(page));
    else same->selected = same->selected || page.selected ? 1 : 0;
  }
  list = std::move(merged);
}

void PatchTickViewRecord(BusinessWndLayoutRecord& record, int code, const std::uint8_t type[3], const CString& tabName,
                         int tabId) {
  // The word at offset 24 supplies the record's total size, so the record must already hold at
  // least 28 bytes; otherwise Get answers 0 and the total becomes 0.
  record.Set(BusinessWndLayoutRecord::kTotalSize, record.Get(24));
  record.Set(28, code);
  // The three type bytes go into the low 24 bits, first byte lowest: 01, 03, 04 make 0x00040301,
  // the form kDefaultPage2TypeWord has.
  record.Set(32, int(type[0]) | int(type[1]) << 8 | int(type[2]) << 16);
  record.Set(48, 0);
  WriteWide(record, 52, tabName, 30);
  if (tabId == 255 || type[0] == 0xFF) record.Set(48, 1);
}

CWnd* GetMainViewInstance() { return g_mainView; }
void SetMainViewInstance(CWnd* view) { g_mainView = view; }
CMainView* GetMainView() { return dynamic_cast<CMainView*>(g_mainView); }

BOOL CDragLineWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    if (result) *result = TRUE;
    return TRUE;
  }
  if (msg == WM_PAINT) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (result) *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- construction

CMainView::CMainView() {
  WriteLog(1, u"cmainview construct...");
  g_mainView = this;
  // Called by the layout when its tree changes; without it the view's m_pRoot and m_pMaximized
  // would keep the old pointers.
  m_layout.onTreeChanged = [this] { SyncFromLayout(); };
  WriteLog(1, u"cmainframe end...");
}

CMainView::~CMainView() {
  // A view constructed later may have taken the pointer over; it then stays registered.
  if (g_mainView == this) g_mainView = nullptr;
}

BOOL CMainView::PreCreateWindow(CREATESTRUCT& cs) {
  // Clipping the children keeps the view's background fill from painting over the page's windows.
  cs.style |= LONG(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return TRUE;
}

int CMainView::OnCreate() {
  // Comes before any registration: -1 makes the window's creation fail, and a failed view is then
  // in no notification list.
  if (!LoadMainMenu()) {
    WriteLog(1, u"cmainframe oncreate loadlangmainmenu fail...");
    return -1;
  }
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  if (CZiXuan* watch = CData::GetInstance()->GetZiXuan()) watch->AddWnd(m_hWnd);

  // The bars between the page's windows, for a driver outside the program: "separator:<n>" in
  // the tree's depth-first order, with its orientation as text; and the page's windows,
  // "page-window:<n>" in the same order, on their rectangles, with "<kind> <product>" as text,
  // followed by " <display mode> <period> <panes shown>" for a chart.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    int bars = 0, windows = 0;
    std::function<void(ITreeNode*)> walk = [&](ITreeNode* node) {
      if (auto* wnd = dynamic_cast<IBusinessWnd*>(node); wnd && wnd->m_hWnd) {
        int product = 0;
        CString chartState;
        if (auto* chart = dynamic_cast<CKLineView*>(wnd)) {
          product = chart->m_nProductId;
          const int mode = chart->GetDisplayMode();
          const int panes = mode == CKLineView::kModeIntraday ? chart->GetFenShiWnd()->GetVisiblePaneCount()
                            : mode == CKLineView::kModeTick   ? chart->GetTickWnd()->GetVisiblePaneCount()
                                                              : chart->GetKLineWnd()->GetVisiblePaneCount();
          chartState = FormatString(u" %d %d %d", mode, chart->GetPeriodKind(), panes);
        }
        if (auto* tick = dynamic_cast<CFenbiView*>(wnd)) product = tick->m_nProductId;
        CRect place;
        wnd->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates, while a bar's rectangle is already in the
        // view's; the conversion puts both kinds of spot in one system.
        ScreenToClient(&place);
        spots.push_back({"page-window:" + std::to_string(windows++), place,
                         FormatString(u"%d %d", wnd->GetKind(), product) + chartState});
        return;
      }
      auto* bar = dynamic_cast<CSeparateBar*>(node);
      if (!bar) return;
      CString orientation;
      orientation.Format(u"%d", bar->m_nOrientation);
      spots.push_back({"separator:" + std::to_string(bars++), bar->m_rcBar, orientation});
      walk(bar->m_pFirst);
      walk(bar->m_pSecond);
    };
    walk(m_pRoot);
    return spots;
  });
  ResetMenuPositions();
  m_wndPaneManager.Create(this);
  m_wndFloatingToolbar.Create(this);
  // Before any page window exists: each one takes its close button's picture from this set as it
  // is created.
  LoadBusinessWndResources();
  CKlineDrawLineMgr::LoadCursors();
  CFenShiDrawLineMgr::LoadCursors();
  CTickDrawLineMgr::LoadCursors();
  CKLineWnd::LoadResources();  // the pane titles' images and the pane border's cursor
  CKLineOrderLines::LoadResources();
  m_layout.m_pHost = this;
  SetActiveWindowHook([](IBusinessWnd* wnd) {
    // The view is looked up at each call instead of being captured, so a hook that outlives the
    // view finds null and does nothing.
    CMainView* view = GetMainView();
    if (!view) return;
    // A handle is kept rather than a pointer: PageChart compares it with the charts now on the
    // page, so a chart since destroyed is not dereferenced.
    if (wnd && wnd->m_hWnd && wnd->GetKind() == kBusinessKindKLine) view->m_hLastChart = wnd->m_hWnd;
    view->OnActiveWindowChanged(wnd);
  });
  // A chart stepping through its products shows each in the page's tick view and charts.
  SetLinkedChartsShowCode([](int codeId, int flag) {
    if (CMainView* view = GetMainView()) view->ShowCode(codeId, flag);
  });
  // The charts' text tool asks for its text, font and colour in the text input dialog.
  SetLineTextInput([](CString& text, LOGFONTW& font, COLORREF& colour) {
    CInputText dialog;
    dialog.m_strText = text;
    dialog.m_logFont = font;
    dialog.m_clrText = colour;
    // The caller's text, font and colour are overwritten only after OK; a cancelled dialog leaves
    // them as they were.
    if (dialog.DoModal() != IDOK) return false;
    text = dialog.m_strText;
    font = dialog.m_logFont;
    colour = dialog.m_clrText;
    return true;
  });
  m_wndDragLine.CreateEx(0, nullptr, u"", WS_CHILD, CRect(0, 0, kDragLineWidth, kDragLineWidth), this, 0);
  WriteLog(1, u"cmainview oncreate end...");
  return 0;
}

void CMainView::OnDestroy() {
  // The spot source captures this and walks the tree, so it goes before the tree does.
  CUiProbe::SetSpotSource(m_hWnd, nullptr);
  // The windows go before the bitmaps and menu they use are freed below.
  ClearPage();
  SetActiveWindowHook(nullptr);
  SetLinkedChartsShowCode(nullptr);
  SetLineTextInput(nullptr);
  FreeBusinessWndResources();
  CKLineOrderLines::FreeResources();
  m_menuMain.DestroyMenu();
  m_layout.RemoveAll();
  m_layout.m_linkedCharts.clear();
  StorePageNames(m_pageList);
  if (CStorvik* store = CStorvik::GetInstance()) store->SaveUserAllLayoutBlobInfo(1, m_pageList);
}

void CMainView::SyncFromLayout() {
  m_pRoot = m_layout.m_pRoot;
  m_pMaximized = m_layout.m_pMaximized;
}

// ---------------------------------------------------------------- pages

void CMainView::ClearPage() {
  // Pointers into the tree are dropped first, so a handler that runs while windows are being
  // destroyed does not find the maximised window or a bar about to be deleted.
  m_pMaximized = nullptr;
  m_layout.m_pMaximized = nullptr;
  m_pHitBar = nullptr;
  SetActiveBusinessWnd(nullptr);
  m_layout.RemoveAll();
  m_layout.m_linkedCharts.clear();
  ITreeNode* root = m_layout.m_pRoot ? m_layout.m_pRoot : m_pRoot;
  if (root) {
    // A root that is a lone window is destroyed while its object is whole, as in DeletePageNode.
    if (root->IsWindow())
      if (auto* window = dynamic_cast<IBusinessWnd*>(root); window && window->m_hWnd) window->DestroyWindow();
    delete root;
  }
  m_pRoot = nullptr;
  m_layout.m_pRoot = nullptr;
  // The remaining pointers are borrowed: the windows belonged to the tree, and the page built next
  // fills in its own.
  m_pToolsView = nullptr;
  m_layout.m_pReportView = nullptr;
  m_layout.m_pFenbiView = nullptr;
  m_layout.m_pFirstWnd = nullptr;
}

void CMainView::ActivateAndLayout() {
  if (m_pMaximized && m_pMaximized->m_hWnd) m_pMaximized->Activate();
  else if (m_pRoot) m_pRoot->Activate();
  m_layout.RecalcLayout(nullptr);
}

void CMainView::InitDefaultPage() {
  WriteLog(1, u"MainView::InitDefaultPage start.");
  ClearPage();

  auto* board = new CReportView;
  if (!board->Create(nullptr, u"", kPageWindowStyle, CRect(), this, kMainViewPageWindowId)) {
    delete board;
    return;
  }
  board->ShowTileBoard(1);

  CRect rc;
  GetClientRect(&rc);
  rc.DeflateRect(kPageInset, kPageInset);

  auto* strip = new CToolsView;
  if (!strip->Create(nullptr, u"", kPageWindowStyle, rc, this, CToolsView::kControlId)) {
    delete strip;
    // Neither window is in a tree yet, so each failure path has to delete what was made up to that
    // point.
    delete board;
    return;
  }
  strip->fixedHeight = CToolsView::kHeight;
  m_pToolsView = strip;
  strip->InitButtons();

  // The strip's price-line switches before the page's first chart takes them.
  LoadAskBidLineSettings();
  LoadOrderLineSettings();
  m_layout.m_pHost = this;
  m_layout.RemoveAll();
  // Every chart of the page, and its tick view, show the product the user picked last.
  const int product = PageProduct();
  m_layout.m_nPageProduct = product;
  CKLineView* first = m_layout.CreateKLinePage(0, FALSE, 0, 1);
  m_layout.m_pFirstWnd = first;

  // At least 1, because the view may still have no size and the width is a divisor. On a page 1200
  // px wide the board gets 300 / 1200 = 0.25.
  const double width = std::max(1, rc.Width());
  auto* root = new CSeparateBar(300.0 / width, rc.left, rc.top, rc.right, rc.bottom, CSeparateBar::kFirstLeft, board,
                                first, nullptr, kRootBarThickness);
  m_layout.m_pRoot = root;
  m_pRoot = root;

  auto* tick = new CFenbiView(nullptr);
  if (!tick->Create(nullptr, u"", kPageWindowStyle, rc, this, kTickViewId)) {
    delete tick;
    tick = nullptr;
  }
  // The chart is split twice: first it keeps 0.8 of its width and the tick view gets the rest,
  // then the strip goes above what is left, so the strip spans the chart and not the tick view.
  if (tick) m_layout.SplitWindow(first, tick, CSeparateBar::kFirstLeft, kTickViewRatio);
  const double height = std::max(1, rc.Height());
  m_layout.SplitWindow(first, strip, CSeparateBar::kFirstBottom, (height - CToolsView::kHeight) / height);

  // The widest board that leaves the tick view and a chart beside it on the widest page the screen
  // holds: a saved width past it (a damaged or hand-edited file) would leave the board alone on
  // the page, or show neither.
  const int widestPage = std::max(int(rc.Width()), GetSystemMetrics(SM_CXVIRTUALSCREEN) - 2 * kPageInset);
  const int left = ClampSavedSize(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", kMinLeftFrameWidth),
                                  kMinLeftFrameWidth, widestPage - kRootBarThickness - kTickViewWidth - kMinChartWidth);
  CUserUsageHabit::GetInstance()->m_nLeftFrameWidth = left;
  // The clamped width is written back, so a value out of range in the settings is replaced for the
  // next start.
  SetUserSettingInt(u"MainGrid", u"LeftFrameWidth", left);
  board->fixedWidth = left;
  if (tick) tick->fixedWidth = kTickViewWidth;
  m_layout.m_pReportView = board;
  m_layout.m_pFenbiView = tick;

  switch (CUserUsageHabit::GetInstance()->m_nChartMode) {
    case 1: m_layout.BuildTwoChartPage(); break;
    case 2: m_layout.BuildFourChartPage(); break;
    default: m_layout.KeepFirstWindowOnly(); break;
  }
  ActivateAndLayout();

  InitPageBoard(board, product, m_nLastProduct);
  m_layout.InitDefaultKLinePage();

  if (tick) {
    // The tick view starts on the page's product and the board's current tab.
    BusinessWndLayoutRecord* record = tick->GetLayoutRecord();
    const int code = product;
    CodeDictItem item;
    CDict* dict = CData::GetInstance()->GetDict();
    if (!dict || !dict->GetOneDict(code, &item)) item = CodeDictItem{};
    PageInfo tab;
    board->GetCurrentTab(&tab);
    PatchTickViewRecord(*record, code, item.byType, tab.name, tab.id);
    tick->SetLayoutRecord(record);
    FreeLayoutRecord(record);
  }

  // Comes after the fixed widths were set, since collapsing stores the present width as the one to
  // return to; collapsed earlier, the pane would reopen at a width that is not the user's.
  SetPaneShown(board, GetUserSettingInt(u"MainGrid", u"ReportViewShow", 1) != 0);
  if (tick) SetPaneShown(tick, GetUserSettingInt(u"MainGrid", u"FenbiViewShow", 1) != 0);
  WriteLog(1, u"MainView::InitDefaultPage end.");
}

void CMainView::InitDefaultPage2() {
  ClearPage();
  auto* board = new CReportView;
  if (!board->Create(nullptr, u"", kPageWindowStyle, CRect(), this, kMainViewPageWindowId)) {
    delete board;
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  rc.DeflateRect(kPageInset, kPageInset);
  m_layout.m_pHost = this;
  const int product = PageProduct();
  m_layout.m_nPageProduct = product;
  // The cleared page has no chart: the first one is made before the root bar needs it.
  CKLineView* first = m_layout.CreateKLinePage(0, FALSE, 0, 1);
  m_layout.m_pFirstWnd = first;
  const double height = std::max(1, rc.Height());
  // The board's share of the height: 310 / 930 = 0.333 on a page 930 px high.
  auto* root = new CSeparateBar(kDefaultPage2BoardHeight / height, rc.left, rc.top, rc.right, rc.bottom,
                                CSeparateBar::kFirstTop, board, first, nullptr, kRootBarThickness);
  m_layout.m_pRoot = root;
  m_pRoot = root;
  m_layout.m_pReportView = board;
  m_layout.BuildFourChartPage();
  ActivateAndLayout();
  InitPageBoard(board, product, m_nLastProduct);
  if (auto* chart = dynamic_cast<CKLineView*>(m_layout.m_pFirstWnd)) {
    chart->m_bLinkage = TRUE;
    if (chart->m_hWnd) m_layout.m_linkedCharts[chart->m_hWnd] = chart;
    const int type = product == FirstQueryCode() ? kDefaultPage2TypeWord : CBusinessLayout::TypeWordOf(product);
    chart->SetProduct(product, type, -1, 0);
  }
}

void CMainView::BuildBlankPage() {
  ClearPage();
  auto* window = new IBusinessWnd;
  if (!window->Create(nullptr, u"", kPageWindowStyle, CRect(0, 0, 10, 10), this, kMainViewPageWindowId)) {
    delete window;
    return;
  }
  // The only window of a page is marked as not closable; LoadPage does the same when a page's root
  // is a window.
  window->m_bClosable = FALSE;
  m_layout.m_pRoot = window;
  m_pRoot = window;
  ActivateAndLayout();
}

void CMainView::LoadStartPage() {
  m_nLastChartMode = -1;
  CString selected;
  for (const _LayoutInfo& page : m_pageList) {
    if (page.selected == 1) {
      selected = StoredPageName(page.name);
      break;
    }
  }

  // The selected page; when it cannot be opened (no blob of that name, or a damaged one) the
  // latest page, then the other saved pages in list order: while a saved page opens, the user's
  // arrangement is never swapped for the default page.
  CString name;
  if (!selected.IsEmpty()) {
    // Names already tried are remembered, so a damaged page is read and refused once: if the
    // latest page is itself the selected one, the second attempt returns false at once.
    std::vector<CString> tried;
    auto open = [&](const CString& candidate) {
      if (candidate.IsEmpty() || std::find(tried.begin(), tried.end(), candidate) != tried.end()) return false;
      tried.push_back(candidate);
      std::optional<BlobBytes> blob = LoadUserPageLayout(candidate);
      if (!blob || !LoadPage(*blob)) return false;
      if (candidate != selected)
        WriteLog(1, u"MainView: the selected page %s cannot be opened; %s opened instead", selected, candidate);
      name = ShownPageName(candidate);
      return true;
    };
    // The short-circuit stops at the first page that opens. kLatestPageBig5 is tried as well
    // because a blob may still be stored under that spelling.
    bool shown = open(selected) || open(kMainViewLatestPage) || open(kLatestPageBig5);
    for (std::size_t i = 0; !shown && i < m_pageList.size(); ++i) shown = open(StoredPageName(m_pageList[i].name));
  }
  // No page selected (the system page is the user's choice), or none opens: the default page,
  // so the view is never left without a page.
  if (name.IsEmpty()) {
    // An empty name means that nothing was opened above. If the default layout's blob is absent or
    // refused, InitDefaultPage builds the page in code.
    name = LoadLangString(kTextDefaultPage);
    std::optional<BlobBytes> blob = LoadDefaultPageLayout();
    if (!blob || !LoadPage(*blob)) InitDefaultPage();
  }

  ShowPageName(name);
  UpdateMenus();
}

int CMainView::PageProduct() const {
  if (m_nLastProduct) {
    CDict* dict = CData::GetInstance()->GetDict();
    CodeDictItem item;
    // Without a dictionary the last product cannot be looked up and is used as it is; with one, a
    // product no longer listed gives way to the first query code.
    if (!dict || dict->GetOneDict(m_nLastProduct, &item)) return m_nLastProduct;
  }
  return FirstQueryCode();
}

void CMainView::ShowPageName(const CString& name) {
  m_strPageName = name;
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->m_hWnd) {
    // SendMessage returns only after the bar has handled the text, so the buffer may be local; a
    // posted message would leave the bar with a freed pointer. At most 259 characters are copied,
    // and the terminator follows.
    auto buffer = std::make_unique<WCHAR[]>(kMainViewPageNameChars);
    const int n = std::min(name.GetLength(), kMainViewPageNameChars - 1);
    for (int i = 0; i < n; ++i) buffer[std::size_t(i)] = name[i];
    buffer[std::size_t(n)] = 0;
    bar->SendMessage(kPageNameMessage, WPARAM(buffer.get()), 0);
  }
}

BOOL CMainView::DeletePage(const CString& name) {
  CStorvik* store = CStorvik::GetInstance();
  return store && store->DelUserLayoutBlobInfo(1, name);
}

BOOL CMainView::SavePage(const CString& name, int order, int selected, int* size) {
  if (!m_pRoot) return FALSE;
  // Saving takes two walks over the tree, one for the size and one for the bytes; the windows'
  // GetSaveSize and Save must agree, as the buffer is exactly the announced length.
  const int expected = m_pRoot->GetSaveSize();
  BlobBytes blob(std::size_t(std::max(expected, 0)));
  int next = 0;
  const int written = blob.empty() ? 0 : m_pRoot->Save(blob.data(), &next);
  if (size) *size = written;
  // A window whose record is not the length it announced would leave a page no reader takes.
  if (written != expected || blob.empty()) {
    WriteLog(2, u"MainView: page %s not saved: %d bytes written of %d", name, written, expected);
    return FALSE;
  }
  CStorvik* store = CStorvik::GetInstance();
  return store && store->SavUserLayoutBlobInfo(1, name, order, selected, blob.data(), written);
}

IBusinessWnd* CMainView::CreateBusinessWnd(const BusinessWndLayoutRecord& record) {
  IBusinessWnd* wnd = nullptr;
  UINT id = kMainViewPageWindowId;
  // The kind picks the class, and an unknown kind becomes a plain window. What a class needs
  // before Create, such as a chart's number or a strip's height, is set here; the rest of the
  // record is applied later by SetLayoutRecord.
  switch (record.Get(BusinessWndLayoutRecord::kKind)) {
    case kBusinessKindQuoteBoard: {
      // From its creation on: the page's other windows come with their own products.
      auto* board = new CReportView;
      board->m_bKeepsLinkedProducts = TRUE;
      wnd = board;
      break;
    }
    case kBusinessKindKLine: {
      // The chart reads its per-chart settings as it is created: its number comes first. A chart
      // beyond the four keeps the number that has no settings.
      auto* chart = new CKLineView(nullptr);
      const int number = record.Get(CKLineView::kRecordChartNumberAt);
      // 0 or a number out of range falls back to 1, keeping the value within 1 to
      // kNoSettingsChartNumber.
      chart->m_nChartNumber = number >= 1 && number <= CBusinessLayout::kNoSettingsChartNumber ? number : 1;
      wnd = chart;
      break;
    }
    case kBusinessKindTickView:
      wnd = new CFenbiView(nullptr);
      id = kTickViewId;
      break;
    case kBusinessKindToolStrip: {
      auto* strip = new CToolsView;
      strip->fixedHeight = CToolsView::kHeight;
      wnd = strip;
      id = CToolsView::kControlId;
      break;
    }
    default: wnd = new IBusinessWnd; break;
  }
  wnd->area = RECT{0, 0, 10, 10};
  if (!wnd->Create(nullptr, u"", kPageWindowStyle, CRect(wnd->area), this, id)) {
    delete wnd;
    return nullptr;
  }
  return wnd;
}

namespace {

// Pages stored before the tool strip wrote its own kind kept it as a plain window of nothing but a
// header: the top child, a few pixels high, of a bar over a chart. Such a window is the strip.
bool MainViewIsOldToolStrip(const pageblob::BarFields& bar, const std::uint8_t* second) {
  if (bar.orientation != CSeparateBar::kFirstBottom || second[0] != pageblob::kWindowTag) return false;
  if (pageblob::WindowRecordSize(second) != pageblob::kWindowHeaderSize) return false;
  ByteReader r(second + 1, pageblob::kWindowHeaderSize);
  if (r.I32() != kBusinessKindPlain) return false;
  const int height = bar.area.bottom - bar.area.top;
  // The half pixel and the cut to int give the lower child's height: 600 px at 0.95 is 569.5, so
  // 569, and 31 px are left for the upper one. The extra pixel in the comparison allows for this
  // rounding.
  const int chart = int(height * bar.ratio - 0.5);
  return height > 0 && height - chart <= CToolsView::kHeight + 1;
}

// Gives every chart record of a checked page its chart number: a chart keeps the number its
// record holds; a chart of a page saved before records held one, or a chart beyond the four,
// takes, in the order of the charts' places (column by column from the left, each from the top,
// which is the order of the four-chart page's slots), the lowest number no other chart of the
// page holds (the number without settings when all four are held).
void MainViewNumberCharts(BlobBytes& page) {
  constexpr std::size_t kNumberAt = CKLineView::kRecordChartNumberAt;
  const auto readInt = [&page](std::size_t at) { return int(ByteReader(page.data() + at, 4).I32()); };
  struct Unnumbered {
    std::size_t numberAt;
    double x, y;
  };
  std::vector<Unnumbered> unnumbered;
  std::vector<int> held;
  for (const pageblob::WindowPlace& place : pageblob::WindowPlaces(page.data())) {
    // A window's place points at its tag byte; its record starts one byte on.
    const std::size_t record = place.at + 1;
    // A record too short to hold the number (none this program writes) keeps the default one.
    if (readInt(record) != kBusinessKindKLine || pageblob::WindowRecordSize(page.data() + place.at) < kNumberAt + 4)
      continue;
    const int number = readInt(record + kNumberAt);
    if (number >= 1 && number <= 4) held.push_back(number);
    else unnumbered.push_back({record + kNumberAt, place.x, place.y});
  }
  // Stable, so charts at the same place stay in tree order and the numbering comes out the same at
  // each load.
  std::stable_sort(unnumbered.begin(), unnumbered.end(), [](const Unnumbered& a, const Unnumbered& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  for (const Unnumbered& chart : unnumbered) {
    // Each number given is added to the held ones before the next is picked: with 1 and 3 held,
    // two unnumbered charts get 2 and 4.
    const int number = CBusinessLayout::PickChartNumber(held, 0);
    held.push_back(number);
    for (std::size_t i = 0; i < 4; ++i) page[chart.numberAt + i] = std::uint8_t(std::uint32_t(number) >> (8 * i));
  }
}

}  // namespace

// Reads one node and, for a bar, the two children stored behind it, adding the bytes used to
// *consumed. It does not check bounds itself: the data must have passed CheckPage. Null means a
// window could not be made, and the nodes this call had built are deleted then.
ITreeNode* CMainView::ReadPageNode(const std::uint8_t* data, std::size_t left, std::size_t* consumed, bool oldStrip) {
  if (data[0] == 1) {
    const std::size_t total = pageblob::WindowRecordSize(data);
    *consumed += 1 + total;
    // The window gets a copy that knows its length, never a pointer into the blob.
    BusinessWndLayoutRecord record;
    record.bytes.assign(data + 1, data + 1 + total);
    if (oldStrip) record.Set(BusinessWndLayoutRecord::kKind, kBusinessKindToolStrip);
    IBusinessWnd* wnd = CreateBusinessWnd(record);
    if (!wnd) {
      // A bar needs both children: a plain window stands in for the one that cannot be made.
      WriteLog(2, u"MainView: a window of kind %d of the page cannot be made; a plain one stands in",
               record.Get(BusinessWndLayoutRecord::kKind));
      BusinessWndLayoutRecord plain;
      plain.bytes.assign(record.bytes.begin(), record.bytes.begin() + BusinessWndLayoutRecord::kHeaderSize);
      plain.Set(BusinessWndLayoutRecord::kKind, kBusinessKindPlain);
      plain.Set(BusinessWndLayoutRecord::kTotalSize, BusinessWndLayoutRecord::kHeaderSize);
      wnd = CreateBusinessWnd(plain);
      record = std::move(plain);
    }
    if (!wnd) return nullptr;
    // The record waits with its window: LoadPage applies it once the whole tree exists.
    m_readWindows.push_back({wnd, std::move(record)});
    return wnd;
  }
  const pageblob::BarFields bar = pageblob::ReadBar(data);
  using pageblob::kBarNodeSize;
  std::size_t firstTaken = 0, secondTaken = 0;
  // The bytes the first child took say where the second begins: after a plain window of 1 + 24
  // bytes it starts 25 bytes past the bar's own fields.
  ITreeNode* first = ReadPageNode(data + kBarNodeSize, left - kBarNodeSize, &firstTaken);
  if (!first) return nullptr;
  const std::uint8_t* secondAt = data + kBarNodeSize + firstTaken;
  ITreeNode* second =
      ReadPageNode(secondAt, left - kBarNodeSize - firstTaken, &secondTaken, MainViewIsOldToolStrip(bar, secondAt));
  if (!second) {
    // Windows under this child stay in m_readWindows, but a failed read makes LoadPage drop that
    // list without using it.
    DeletePageNode(first);
    return nullptr;
  }
  *consumed += kBarNodeSize + firstTaken + secondTaken;
  // Collapsed children are collapsed again once the page is laid out at its ratios.
  if (bar.firstCollapsed) m_readCollapsed.push_back(first);
  if (bar.secondCollapsed) m_readCollapsed.push_back(second);
  return new CSeparateBar(bar.ratio, bar.area.left, bar.area.top, bar.area.right, bar.area.bottom, bar.orientation,
                          first, second, nullptr, bar.thickness);
}

BOOL CMainView::LoadPage(const BlobBytes& blob) {
  const char16_t* why = u"";
  if (!pageblob::CheckPage(blob.data(), blob.size(), &why)) {
    WriteLog(2, u"MainView: saved page refused (%d bytes): %s", int(blob.size()), why);
    return FALSE;
  }
  // The numbering writes into the page, so it works on a copy and the caller's blob is unchanged.
  BlobBytes page = blob;
  MainViewNumberCharts(page);
  // Every window is made before the page shown goes, so a page that cannot be built leaves it.
  m_readWindows.clear();
  m_readCollapsed.clear();
  std::size_t consumed = 0;
  ITreeNode* root = ReadPageNode(page.data(), page.size(), &consumed);
  std::vector<ReadWindow> windows = std::move(m_readWindows);
  std::vector<ITreeNode*> collapsed = std::move(m_readCollapsed);
  m_readWindows.clear();
  m_readCollapsed.clear();
  if (!root) {
    WriteLog(2, u"MainView: saved page refused (%d bytes): its windows cannot be made", int(blob.size()));
    return FALSE;
  }

  // From here on the old page cannot come back. ClearPage also resets the layout's window
  // pointers, which is why the loop below starts with none set and the first window of each kind
  // takes its place.
  ClearPage();
  m_layout.m_pHost = this;
  m_layout.m_pRoot = root;
  m_pRoot = root;
  for (ReadWindow& read : windows) {
    IBusinessWnd* wnd = read.wnd;
    if (auto* chart = dynamic_cast<CKLineView*>(wnd)) {
      // A chart is registered before it takes its record, so the layout knows it by the time
      // SetLayoutRecord runs.
      m_layout.RegisterWindow(m_layout.TakeWindowId(), chart);
      chart->m_bHighlightWhenActive = TRUE;
      if (!m_layout.m_pFirstWnd) m_layout.m_pFirstWnd = chart;
    } else if (wnd->GetKind() == kBusinessKindQuoteBoard && !m_layout.m_pReportView) {
      m_layout.m_pReportView = wnd;
    } else if (wnd->GetKind() == kBusinessKindTickView && !m_layout.m_pFenbiView) {
      m_layout.m_pFenbiView = wnd;
    } else if (auto* strip = dynamic_cast<CToolsView*>(wnd); strip && !m_pToolsView) {
      m_pToolsView = strip;
      strip->InitButtons();
    }
    wnd->SetLayoutRecord(&read.record);
    if (auto* chart = dynamic_cast<CKLineView*>(wnd)) {
      chart->SetShowBidLine(g_bKLineShowBidLine);
      chart->SetShowAskLine(g_bKLineShowAskLine);
    }
    if (read.record.Get(BusinessWndLayoutRecord::kMaximized)) {
      // One window fills the page: an earlier one marked so gives way.
      if (IBusinessWnd* earlier = m_layout.m_pMaximized) {
        // Only the last window marked maximised keeps the mark. The buttons are redone because
        // their picture shows the state.
        earlier->m_bMaximized = FALSE;
        earlier->UpdateCaptionButtons();
      }
      wnd->m_bMaximized = TRUE;
      m_layout.m_pMaximized = wnd;
    }
  }
  m_pMaximized = m_layout.m_pMaximized;
  if (root->IsWindow())
    if (auto* alone = dynamic_cast<IBusinessWnd*>(root)) alone->m_bClosable = FALSE;
  if (m_pMaximized) {
    // Hiding the root takes the page's windows off the screen, the maximised one included, so that
    // one is shown again afterwards.
    root->Show(SW_HIDE);
    m_pMaximized->Show(SW_SHOW);
  }
  m_layout.RecalcLayout(nullptr);
  for (ITreeNode* node : collapsed) SetPaneShown(node, FALSE);
  if (m_pMaximized) SetActiveBusinessWnd(m_pMaximized);
  else root->Activate();
  if (::GetActiveBusinessWnd()) UpdateMenus();
  return TRUE;
}

void CMainView::LoadPageList() {
  m_pageList.clear();
  if (CStorvik* store = CStorvik::GetInstance()) store->LoadUserAllLayoutBlobInfo(1, m_pageList);
  LocalisePageNames();
  ReloadMenus();
}

void CMainView::KeepLatestPageInList(int order) {
  for (const _LayoutInfo& page : m_pageList)
    if (SamePageName(page.name, kMainViewLatestPage)) return;
  // The added entry becomes the selected one only when nothing else is, so the list does not end
  // up with two selected pages.
  const bool chosen =
      std::any_of(m_pageList.begin(), m_pageList.end(), [](const _LayoutInfo& p) { return p.selected != 0; });
  m_pageList.push_back({kMainViewLatestPage, order, chosen ? 0 : 1});
}

// ---------------------------------------------------------------- the page list

BOOL CMainView::SelectPageByName(const CString& name) {
  // Every entry is rewritten, so a name found nowhere leaves none selected; LoadStartPage then
  // opens the default page.
  BOOL matched = FALSE;
  for (_LayoutInfo& page : m_pageList) {
    page.selected = SamePageName(page.name, name) ? 1 : 0;
    matched = matched || page.selected;
  }
  return matched;
}

int CMainView::GetPageOrder(const CString& name) const {
  for (const _LayoutInfo& page : m_pageList)
    if (SamePageName(page.name, name)) return page.order;
  // An unknown page goes behind the others: with three entries listed it gets order 3.
  return int(m_pageList.size());
}

void CMainView::CopyPageList(const LayoutInfoList& list) { m_pageList = list; }

void CMainView::LocalisePageNames() { StorePageNames(m_pageList); }

// ---------------------------------------------------------------- layout

void CMainView::RecalcPaneLayout() { m_layout.RecalcLayout(nullptr); }

void CMainView::SetBottomPaneHeight(int height) {
  m_nBottomHeight = height;
  m_layout.m_nBottomReserve = height;
  LayoutBottomPane();
}

void CMainView::LayoutBottomPane() {
  CRect client;
  GetClientRect(&client);
  const int h = m_nBottomHeight;
  // For a client of 1000 x 800 and a pane of 200, b is 599: the bottom strip runs from (3, 597) to
  // (997, 599) and the left one from (1, 3) to (3, 597). The pane itself goes from (-1, 600) to
  // (1001, 801), one pixel past the client on three sides.
  const int b = client.bottom - 1 - h;
  m_rcEdge[0].SetRect(client.left + 1, client.top + 3, client.left + 3, b - 2);
  m_rcEdge[1].SetRect(client.left + 3, b - 2, client.right - 3, b);
  m_rcEdge[2].SetRect(client.right - 3, client.top + 3, client.right - 1, b - 2);
  m_rcEdge[3].SetRect(client.left + 3, client.top + 1, client.right - 3, client.top + 3);
  m_rcBottomPane = client;
  m_rcBottomPane.top = client.bottom - h;
  m_rcBottomPane.left -= 1;
  m_rcBottomPane.right += 1;
  m_rcBottomPane.bottom += 1;
  if (m_wndPaneManager.m_hWnd && !m_bBottomDetached) {
    m_wndPaneManager.MoveWindow(&m_rcBottomPane, TRUE);
    m_wndPaneManager.ShowWindow(h > 0 ? SW_SHOW : SW_HIDE);
    m_wndPaneManager.Invalidate(FALSE);
  }
  if (m_pRoot) m_layout.RecalcLayout(nullptr);
}

void CMainView::SetPaneShown(ITreeNode* node, BOOL show) {
  if (!node) return;
  bool changed = false;
  // The test of collapsed matters: hiding a pane twice would save the width 1 as the one to
  // restore. A 300 px board goes to 1 with 300 saved, and comes back to 300.
  if (!show && !node->collapsed) {
    node->collapsed = 1;
    node->savedWidth = node->fixedWidth;
    node->fixedWidth = 1;
    changed = true;
  } else if (show && node->collapsed) {
    node->collapsed = 0;
    node->fixedWidth = node->savedWidth;
    changed = true;
  }
  if (!changed) return;
  node->Layout();
  // The bar above shares its space between two children, so the neighbour takes up or gives back
  // the freed width only when that bar is laid out too.
  if (m_pRoot)
    if (ITreeNode* bar = m_pRoot->FindNode(node); bar && bar != node) bar->Layout();
}

HWND CMainView::GetToolsStripWnd() const { return m_pToolsView ? m_pToolsView->GetToolsWnd() : nullptr; }

void CMainView::TrackToolsStrip(POINT screen) {
  // The bar is tracked; it shows and hides the icon strip laid over it.
  HWND strip = m_pToolsView ? m_pToolsView->m_hWnd : nullptr;
  if (!strip || !::IsWindow(strip)) return;
  POINT p = screen;
  ScreenToClient(&p);
  CRect hot;
  if (m_pMaximized) {
    if (m_pMaximized->GetKind() != kBusinessKindKLine || !m_pMaximized->m_hWnd) return;
    CRect chart;
    m_pMaximized->GetWindowRect(&chart);
    ScreenToClient(&chart);
    ::MoveWindow(strip, chart.left, chart.top, chart.Width(), CToolsView::kHeight, TRUE);
    hot = chart;
    hot.top -= 5;
  } else {
    ::GetWindowRect(strip, &hot);
    ScreenToClient(&hot);
    hot.top -= 5;
    hot.bottom += 1;
  }
  // wParam 0 reports the pointer inside, 1 outside. The second is posted only while the strip is
  // visible, so a hidden one gets no stream of messages.
  if (hot.PtInRect(p)) ::PostMessageW(strip, kToolsStripTrack, 0, 0);
  else if (::IsWindowVisible(strip)) ::PostMessageW(strip, kToolsStripTrack, 1, 0);
}

CWnd* CMainView::GetActiveBusinessWnd(int* kind) const {
  // The scope operator picks the free function; the bare name would find this method. Kind 0 means
  // both a plain window and no window, so the caller tells them apart by the pointer.
  IBusinessWnd* active = ::GetActiveBusinessWnd();
  if (kind) *kind = active ? active->GetKind() : 0;
  return active;
}

void CMainView::CollectBusinessWnds(ITreeNode* node, int kind, std::vector<IBusinessWnd*>& out) const {
  if (!node) return;
  if (node->IsWindow()) {
    auto* window = dynamic_cast<IBusinessWnd*>(node);
    if (window && window->m_hWnd && window->GetKind() == kind) out.push_back(window);
    return;
  }
  if (auto* bar = dynamic_cast<CSeparateBar*>(node)) {
    // First child before second, so results are in tree order; callers taking front() get the
    // first window of the kind.
    CollectBusinessWnds(bar->m_pFirst, kind, out);
    CollectBusinessWnds(bar->m_pSecond, kind, out);
  }
}

std::vector<CWnd*> CMainView::CollectBusinessWnds(int kind) const {
  std::vector<IBusinessWnd*> found;
  CollectBusinessWnds(m_pRoot, kind, found);
  return std::vector<CWnd*>(found.begin(), found.end());
}

void CMainView::ShowCode(int codeId, int fromQuoteBoard) {
  // 0 is passed on to the windows but does not wipe the product remembered for the next page.
  if (codeId) m_nLastProduct = codeId;
  std::vector<IBusinessWnd*> boards, ticks, charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindQuoteBoard, boards);
  // A code that came from the board is not sent back to it.
  if (!fromQuoteBoard && !boards.empty())
    if (auto* board = dynamic_cast<CReportView*>(boards.front())) board->ShowCode(codeId);
  CollectBusinessWnds(m_pRoot, kBusinessKindTickView, ticks);
  if (ticks.empty()) return;
  if (auto* tick = dynamic_cast<CFenbiView*>(ticks.front())) tick->SetProduct(codeId);
  int type = 0;
  if (boards.size() == 1)
    if (auto* board = dynamic_cast<CReportView*>(boards.front())) type = board->GetSelectedTypeBytes();
  // Linked charts follow, and so does an unlinked one that has no product yet; an unlinked chart
  // with a product keeps it.
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  for (IBusinessWnd* wnd : charts)
    if (auto* chart = dynamic_cast<CKLineView*>(wnd); chart && (chart->GetLinkage() || chart->GetProductId() == 0))
      chart->ChangeProduct(codeId, type);
}

// ---------------------------------------------------------------- menus

void CMainView::ResetMenuPositions() {
  static constexpr int kInitial[8] = {0, 1, -1, 2, 3, 4, 5, 6};
  std::copy(std::begin(kInitial), std::end(kInitial), m_nMenuSlots);
}

BOOL CMainView::LoadMainMenu() {
  ResetMenuPositions();
  UINT id = 0;
  switch (CLangPublic::GetInstance()->GetLanguage()) {
    case 0: id = 129; break;
    case 1: id = 1426; break;
    case 2: id = 1427; break;
    default: break;
  }
  // A language other than 0, 1 or 2 leaves id at 0 and fails like a menu that cannot be loaded.
  HMENU menu = id ? LoadLangMenuHandle(id) : nullptr;
  if (!menu) {
    ShowMessageBox(LoadLangString(kTextMenuMissing), 0, nullptr);
    return FALSE;
  }
  // The old menu goes only now that the new one is in hand, so a failed load leaves the menu that
  // was there.
  m_menuMain.DestroyMenu();
  m_menuMain.Attach(menu);
  // With the language menu switched off ("audiomenu-show"), the View popup is the system popup's
  // first sub-menu.
  if (!CClientConfig::GetInstance()->IsFeatureOn(kMainViewLanguageMenuFeature))
    if (CMenu* system = m_menuMain.GetSubMenu(0)) system->DeleteMenu(0, MF_BYPOSITION);
  TrimLoadedMenu();
  return TRUE;
}

void CMainView::ReloadMenus() {
  if (!LoadMainMenu()) return;
  // A menu fresh from the resources has neither the hot-key texts nor the language check mark, so
  // both are put in again; language 1 checks command 32861.
  ApplyHotKeyTexts(&m_menuMain);
  const int language = CLangPublic::GetInstance()->GetLanguage();
  if (CMenu* system = m_menuMain.GetSubMenu(0))
    if (CMenu* languages = system->GetSubMenu(0))
      languages->CheckMenuItem(kMainViewLanguageCommandBase + UINT(language), MF_BYCOMMAND | MF_CHECKED);
}

void CMainView::UpdateMenus() {
  // Only the title bar's row changes with the menu: the frame's bars and the page keep their places.
  if (CMainFrame* frame = GetMainFrame())
    if (CMenuBar* bar = frame->GetMenuBar()) {
      bar->SetMenu(GetMainMenu());
      if (CTitlBar* title = frame->GetTitleBar(); title && title->m_hWnd) title->RecalcLayout();
    }
}

// ---------------------------------------------------------------- commands

namespace {

struct CommandRange {
  UINT first, last;
  // Both ends belong to the range: 699 and 729 are drawing tools, 730 is not.
  bool Holds(UINT id) const { return id >= first && id <= last; }
};

// The drawing tools: besides going to the chart, they bring up the drawing palette.
constexpr CommandRange kDrawTools{699, 729};

}  // namespace

void CMainView::ForwardToActiveWnd(UINT id) {
  CWnd* target = ChartCommandTarget();
  if (target && target->m_hWnd) ::PostMessageW(target->m_hWnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

IBusinessWnd* CMainView::PageChart() const {
  // The choice goes from the chart last made active, if it is still on this page, to the one the
  // layout names and then to the first chart in the tree.
  std::vector<IBusinessWnd*> charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  if (charts.empty()) return nullptr;
  for (IBusinessWnd* chart : charts)
    if (m_hLastChart && chart->m_hWnd == m_hLastChart) return chart;
  if (IBusinessWnd* linked = const_cast<CBusinessLayout&>(m_layout).FindFirstKLineView(); linked && IsPageWindow(linked))
    return linked;
  return charts.front();
}

CWnd* CMainView::ChartCommandTarget() const {
  IBusinessWnd* active = ::GetActiveBusinessWnd();
  if (!active || !active->m_hWnd) return nullptr;
  switch (active->GetKind()) {
    case kBusinessKindQuoteBoard:
    case kBusinessKindTickView:
    case kBusinessKindToolStrip:
      // These windows take no chart command: it goes to the chart beside them.
      if (IBusinessWnd* chart = PageChart()) return chart;
      return active;
    default: return active;
  }
}

void CMainView::ShowDrawPaletteForTool() {
  CMainFrame* frame = GetMainFrame();
  if (!frame) return;
  CToolBar* palette = frame->GetDrawToolBar();
  if (palette->m_hWnd && !palette->IsWindowVisible()) {
    frame->ShowControlBar(palette, TRUE, TRUE);
    m_bDrawPaletteShown = TRUE;
  }
}

bool CMainView::IsDrawToolCommand(UINT id) { return kDrawTools.Holds(id); }

// ---------------------------------------------------------------- messages

BOOL CMainView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_CREATE:
      answer = OnCreate();
      break;
    case WM_DESTROY:
      Default();
      OnDestroy();
      break;
    case WM_SIZE:
      Default();
      OnSize();
      break;
    case WM_ERASEBKGND:
      answer = TRUE;
      break;
    case WM_PAGE_SELECTED:
      answer = OnSwitchRequest(wParam, reinterpret_cast<BusinessWndLayoutRecord*>(lParam));
      break;
    case WM_BUSINESS_REQUEST:  // only as the view's message: windows use 0x464 for their own
      answer = OnBusinessRequest(wParam, lParam);
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_MOUSEMOVE:
      if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        m_bTrackingLeave = TRUE;
      }
      answer = Default();
      break;
    case WM_NCHITTEST:
      // Hit testing is done here because the system asks for it before WM_SETCURSOR and the mouse
      // messages, so both find m_nHitEdge and m_pHitBar up to date.
      OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      answer = Default();
      break;
    case WM_SETCURSOR:
      if (!OnSetCursor()) return CView::OnWndMsg(msg, wParam, lParam, result);
      answer = TRUE;
      break;
    case WM_USER + 1:
      answer = OnDataChange(wParam, lParam);
      break;
    case kWatchBlockMessage:
      answer = OnWatchBlockRequest(wParam, lParam);
      break;
    default:
      return CView::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CMainView::OnSize() {
  // The strips are first made for no bottom pane, then for the pane's height.
  const int height = m_nBottomHeight;
  m_nBottomHeight = 0;
  LayoutBottomPane();
  m_nBottomHeight = height;
  LayoutBottomPane();
}

void CMainView::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  // Palette entry 0 of the current skin (the colour manager picks the skin's palette).
  dc.FillSolidRect(&client, CColorManager::GetInstance()->GetColor(0));
}

void CMainView::OnNcHitTest(POINT screen) {
  // During a drag the note made at the press has to stay, although the pointer may have left the
  // strip.
  if (m_bDragging) return;
  m_nHitEdge = -1;
  m_pHitBar = nullptr;
  if (m_pMaximized) return;
  POINT p = screen;
  ScreenToClient(&p);
  int edge = -1;
  for (int i = 0; i < 4 && edge < 0; ++i)
    if (m_rcEdge[i].PtInRect(p)) edge = i;
  if (edge < 0 && m_pRoot) {
    ITreeNode* node = m_pRoot->HitTest(p.x, p.y);
    if (node && !node->IsWindow()) m_pHitBar = dynamic_cast<CSeparateBar*>(node);
  }
  // Only the bottom edge can be dragged, and only while the bottom pane is docked.
  m_nHitEdge = (m_wndPaneManager.GetState() == CPaneManager::kStateDocked && m_rcEdge[1].PtInRect(p)) ? 1 : -1;
  // An edge whose side the frame lists as taken is not offered: index 1, the bottom strip, is side
  // code 3.
  if (m_nHitEdge >= 0)
    if (CMainFrame* frame = GetMainFrame())
      for (int side : frame->m_nEdgeSides)
        if (side == kEdgeSide[m_nHitEdge]) m_nHitEdge = -1;
}

// Speaks of the line, not the movement: a vertical line separates left from right and is dragged
// along x. A noted edge counts before a bar here and in DragStrip and FinishDrag, so the three
// agree on what is being dragged.
bool CMainView::DragIsVertical() const {
  if (m_nHitEdge >= 0) return m_nHitEdge == 0 || m_nHitEdge == 2;
  return m_pHitBar && (m_pHitBar->m_nOrientation == CSeparateBar::kFirstRight ||
                       m_pHitBar->m_nOrientation == CSeparateBar::kFirstLeft);
}

BOOL CMainView::OnSetCursor() {
  if (m_nHitEdge < 0 && !m_pHitBar) return FALSE;
  SetCursor(LoadCursor(nullptr, DragIsVertical() ? IDC_SIZEWE : IDC_SIZENS));
  return TRUE;
}

CRect CMainView::DragStrip() const {
  if (m_nHitEdge >= 0) return m_rcEdge[m_nHitEdge];
  return m_pHitBar ? CRect(m_pHitBar->m_rcBar) : CRect();
}

void CMainView::ShowDragLine(bool show) {
  if (!m_wndDragLine.m_hWnd) return;
  if (!show) {
    m_wndDragLine.ShowWindow(SW_HIDE);
    return;
  }
  const CRect strip = DragStrip();
  // The line is as long as the strip and 3 px thick: a vertical strip from y 4 to 500 dragged to x
  // 350 gives (350, 4) to (353, 500).
  CRect line = DragIsVertical() ? CRect(m_nDragPos, strip.top, m_nDragPos + kDragLineWidth, strip.bottom)
                                 : CRect(strip.left, m_nDragPos, strip.right, m_nDragPos + kDragLineWidth);
  // Over the page's windows: the top of the view's children.
  m_wndDragLine.SetWindowPos(&CWnd::wndTop, line.left, line.top, line.Width(), line.Height(),
                             SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

BOOL CMainView::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDOWN:
      // Only a press on the view itself (a strip between its windows) starts a drag.
      if (msg->hwnd == m_hWnd && !m_bDragging && (m_nHitEdge >= 0 || m_pHitBar)) {
        m_bDragging = TRUE;
        const CRect strip = DragStrip();
        m_nDragPos = DragIsVertical() ? strip.left : strip.top;
        ShowDragLine(true);
        // The capture brings later moves and the release to the view even when the pointer is over
        // another window.
        SetCapture();
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (m_bDragging && msg->hwnd == m_hWnd) {
        CRect client;
        GetClientRect(&client);
        // Captured coordinates can be negative, which the signed macros keep; the clamp then holds
        // the line inside, 0 to 998 for a client 1000 px wide.
        const CPoint p(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        m_nDragPos = DragIsVertical() ? std::clamp(int(p.x), 0, std::max(0, int(client.right) - 2))
                                      : std::clamp(int(p.y), 0, std::max(0, int(client.bottom) - 2));
        ShowDragLine(true);
        return TRUE;
      }
      break;
    case WM_MOUSELEAVE:
      // Ignored during a drag, which still needs the noted edge or bar.
      if (msg->hwnd == m_hWnd && !m_bDragging) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        m_bTrackingLeave = FALSE;
        m_nHitEdge = -1;
        m_pHitBar = nullptr;
      }
      break;
    case WM_LBUTTONUP:
      if (m_bDragging) {
        // The hit note is kept until FinishDrag has used it; m_nDragPos is the position of the
        // last move, or of the strip if the mouse did not move.
        m_bDragging = FALSE;
        ShowDragLine(false);
        FinishDrag();
        ReleaseCapture();
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CView::PreTranslateMessage(msg);
}

void CMainView::FinishDrag() {
  if (m_nHitEdge >= 0) FinishEdgeDrag(m_nHitEdge);
  else if (m_pHitBar) FinishBarDrag(m_pHitBar);
}

void CMainView::FinishBarDrag(CSeparateBar* bar) {
  const CRect a(bar->area);
  if (DragIsVertical()) {
    // More than 50 px ensures that the limits 20 px from each side do not cross, which std::clamp
    // requires.
    if (a.Width() > kNarrowBar) {
      const int x = std::clamp(m_nDragPos, int(a.left) + kDragMargin, int(a.right) - kDragMargin);
      // The ratio is the first child's share, so it is measured from that child's side: in an area
      // from 100 to 900 a drop at 300 is 0.25 with the first child left, 0.75 with it right.
      const int share = bar->m_nOrientation == CSeparateBar::kFirstLeft ? x - a.left : a.right - x;
      bar->SetRatio(double(share) / a.Width(), TRUE);
      if (IBusinessWnd* board = m_layout.m_pReportView) {
        const int width = std::max(board->fixedWidth, kMinLeftFrameWidth);
        CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
        if (width != habit->m_nLeftFrameWidth) {
          habit->m_nLeftFrameWidth = width;
          SetUserSettingInt(u"MainGrid", u"LeftFrameWidth", width);
        }
      }
    }
  } else if (a.Height() > kNarrowBar) {
    const int y = std::clamp(m_nDragPos, int(a.top) + kDragMargin, int(a.bottom) - kDragMargin);
    const int share = bar->m_nOrientation == CSeparateBar::kFirstBottom ? a.bottom - y : y - a.top;
    bar->SetRatio(double(share) / a.Height(), TRUE);
  }
  m_layout.RecalcLayout(bar);
}

void CMainView::FinishEdgeDrag(int edge) {
  CRect client;
  GetClientRect(&client);
  CRect page = client;
  page.DeflateRect(kPageInset, kPageInset);
  const bool vertical = edge == 0 || edge == 2;
  const CRect strip = m_rcEdge[edge];
  // A movement of 2 px or less counts as a click and changes nothing.
  if (std::abs(m_nDragPos - int(vertical ? strip.left : strip.top)) <= 2) return;
  // While the bottom pane has a height its edge resizes the pane; the other strips, and the bottom
  // one without a pane, go on to add a window at their side.
  if (edge == 1 && m_nBottomHeight != 0) {
    if (m_nBottomHeight > 0) {
      const int y = std::clamp(m_nDragPos, 100, int(page.bottom) - 10);
      // The pane takes what lies below the line: client bottom 800 and a drop at 500 give 298.
      const int height = client.bottom - y - 2;
      m_wndPaneManager.SetHeight(height);
      SetBottomPaneHeight(height);
      m_layout.RecalcLayout(nullptr);
    }
    return;
  }
  const int side = kEdgeSide[edge];
  if (vertical) {
    const int x = std::clamp(m_nDragPos, 50, int(page.right) - 50);
    // The fraction counts from the page's left edge whichever side is meant; the side code goes
    // with it to tell the two apart.
    AddWindowAtEdge(double(x - page.left) / std::max(1, page.Width()), side);
  } else {
    const int y = std::clamp(m_nDragPos, 50, int(page.bottom) - 50);
    AddWindowAtEdge(double(y - page.top) / std::max(1, page.Height()), side);
  }
}

LRESULT CMainView::OnDataChange(WPARAM kind, LPARAM) {
  switch (int(kind)) {
    case 13: {
      const AppTradeSide& trade = GetAppTradeSide();
      HWND controller = trade.controllerWindow ? trade.controllerWindow() : nullptr;
      HWND mini = trade.miniModeWindow ? trade.miniModeWindow() : nullptr;
      // The mini-mode window gets the notice only while it and the controller window both exist;
      // IsWindow catches a handle whose window has been destroyed.
      if (controller && ::IsWindow(controller) && mini && ::IsWindow(mini)) ::SendMessageW(mini, WM_USER + 1, 13, 0);
      break;
    }
    case 15: {
      int activeKind = 0;
      if (GetActiveBusinessWnd(&activeKind) && activeKind == kBusinessKindQuoteBoard) UpdateMenus();
      SendMessage(WM_COMMAND, MAKEWPARAM(kCommandRefreshWindows, 0), 0);
      break;
    }
    case 16:
      Invalidate(TRUE);
      break;
    case 23:
      // The order matters: the texts change to the new language first, then the names are brought
      // to their stored form and the menus rebuilt, and OnActiveWindowChanged runs once more on
      // the new menu.
      CConfig::GetInstance()->ApplyLanguageTexts();
      LocalisePageNames();
      ReloadMenus();
      OnActiveWindowChanged(::GetActiveBusinessWnd());
      CTextRes::GetInstance()->SetLangType(CLangPublic::GetInstance()->GetLanguage());
      break;
    case 25:
    case 29:
      // The first window is told with a code of its own, 30, posted so that it acts after this
      // handler has returned.
      if (IBusinessWnd* first = m_layout.m_pFirstWnd; first && first->m_hWnd) first->PostMessage(WM_USER + 1, 30, 0);
      break;
    default:
      break;
  }
  return 1;
}
