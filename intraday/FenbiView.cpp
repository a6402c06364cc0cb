/*
 * Runs a page for one product's ticks on a child screen with two alternative pairs of panes: the
 * trade panel over the tick list, or a blank band over the full list. SetProduct hands the product
 * to the three data panes and picks the panel height. m_nDisplayState decides which pair
 * RecalcLayout shows, so a change of state, product or size ends there. OnCreate must have built
 * the window and its screen first; until then RecalcLayout does nothing. Data notices reach
 * OnDataUpdate through OnWndMsg and are shared out to the panes by kind. The layout record carries
 * product, type bytes, display state and collapse from one session of the page to the next.
 */
#include "intraday/FenbiView.h"

#include <algorithm>

#include "chartwnd/PalettePort.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/BuySellData.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/State.h"
#include "marketdata/UptrendData.h"
#include "shell/view/MainView.h"
#include "trading/TradeData.h"
#include "platform/win/qt/UiProbe.h"

namespace {

// Raised by the constructor and lowered by the destructor, so it counts objects, whether or not
// their windows exist.
int g_fenbiViewLive = 0;
constexpr UINT kFenbiViewScreenToolId = 1;

}  // namespace

int CFenbiView::LiveCount() { return g_fenbiViewLive; }

// The three panes are built here, before any window exists, and owned by this object; OnCreate
// only lends their raw pointers to the screen. The tree node argument is not used.
CFenbiView::CFenbiView(ITreeNode*)
    : IBusinessWnd(nullptr),
      m_pFullFenBiWnd(std::make_unique<CFullFenBiWnd>()),
      m_pTradeWnd(std::make_unique<CTradeWndEx>()),
      m_pFenBiWnd(std::make_unique<CFenBiWnd>()) {
  ++g_fenbiViewLive;
}

CFenbiView::~CFenbiView() {
  // The window goes first, while the panes its screen hosts still exist.
  if (m_hWnd) DestroyWindow();
  --g_fenbiViewLive;
}

// Paints on layer 0 only. The band takes the trade panel's rectangle while the full list is shown,
// so those rows still get a background.
void CFenbiView::CBlankBand::Draw(int layer, CDC* dc) {
  if (layer == 0) dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, PalettePort().GetColor(82));
}

// ---------------------------------------------------------------- creation

int CFenbiView::OnCreate() {
  // A base failure ends creation before any child, tooltip or registration is made.
  if (IBusinessWnd::OnCreate() != 0) return 1;
  // The product on view, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    // The callback reads the product, buttons and texts when it is called, so its answer follows
    // later changes. The product itself has no place on the page and goes out with an empty
    // rectangle.
    CString id;
    id.Format(u"%d", m_nProductId);
    std::vector<UiProbeSpot> spots{{"tick-product", RECT{}, id}};
    // The trade panel's sell, buy and order-mode buttons while they show (the mode's caption).
    CTradeWndEx* trade = m_pTradeWnd.get();
    const std::pair<const char*, CPriceButtonEx*> buttons[] = {
        {"trade-sell", &trade->m_btnSell}, {"trade-buy", &trade->m_btnBuy}, {"trade-mode", &trade->m_btnMode}};
    for (const auto& [name, button] : buttons) {
      // A button counts as shown only if its own node and every ancestor are visible: a visible
      // button on a hidden panel is left out, and so is one with no node.
      const VirtualWndNode* node = m_screen.FindNode(button);
      bool shown = node != nullptr;
      for (const VirtualWndNode* n = node; n; n = n->parent) shown = shown && n->visible;
      if (!shown || !m_screen.m_hWnd) continue;
      // The node's rectangle is in the screen's coordinates; the mapping below treats it as two
      // points and moves it into this window's.
      RECT r{};
      m_screen.GetNodeRect(&r, node);
      ::MapWindowPoints(m_screen.m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      if (r.right > r.left && r.bottom > r.top) spots.push_back({name, r, button->m_strText});
    }
    // The product's name the panel draws at its top.
    if (const VirtualWndNode* node = m_screen.FindNode(trade); node && node->visible && m_screen.m_hWnd) {
      RECT r{};
      m_screen.GetNodeRect(&r, node);
      // Only the head of the panel is reported: a panel 300 pixels high gives 40 rows, one 30
      // pixels high gives its own 30.
      r.bottom = std::min(r.bottom, r.top + 40);
      ::MapWindowPoints(m_screen.m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      spots.push_back({"trade-title", r, trade->TitleText()});
      // The head's last price and the box it is drawn in.
      RECT last = trade->m_rcLast;
      // Read again because r has been cropped and mapped to this window by now, while the price
      // box is relative to the panel's corner on the screen. The box is shifted by that corner
      // first and mapped afterwards.
      m_screen.GetNodeRect(&r, node);
      ::OffsetRect(&last, r.left, r.top);
      ::MapWindowPoints(m_screen.m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&last), 2);
      spots.push_back({"trade-last", last, trade->HeadPriceText()});
    }
    return spots;
  });
  m_btnCollapse.Create(u"", CRect(), this, kCollapseButtonId, kCollapseMessage);
  LoadCollapseImage();
  m_nDisplayState = -1;
  m_pTradeWnd->m_pContent = m_pFenBiWnd.get();

  m_screen.CreateScreen(this, RECT{}, 0);
  for (int layer = 0; layer <= 2; ++layer) m_screen.AddLayer(layer);
  // The children go in with an empty rectangle; RecalcLayout gives them their places and decides
  // which are visible.
  const RECT none{};
  m_screen.AddChild(&m_blankBand, nullptr, FALSE, none);
  m_screen.AddChild(m_pFullFenBiWnd.get(), nullptr, FALSE, none);
  m_screen.AddChild(m_pFenBiWnd.get(), nullptr, FALSE, none);
  m_screen.AddChild(m_pTradeWnd.get(), nullptr, FALSE, none);

  // A tooltip that cannot be created is not an error: the page goes on without one.
  if (m_toolTip.Create(&m_screen, 0x90000001)) {
    TOOLINFOW tool;
    tool.hwnd = m_screen.m_hWnd;
    tool.uId = kFenbiViewScreenToolId;
    tool.lpszText = const_cast<WCHAR*>(u"");
    m_toolTip.AddTool(&tool);
    m_toolTip.Activate(TRUE);
    m_toolTip.SetMaxTipWidth(200);
  }

  // Registration needs the window handle, so it cannot move to the constructor. A store that is
  // null is passed over.
  CData* hub = CData::GetInstance();
  for (CDataBase* store : std::initializer_list<CDataBase*>{hub->GetMarketData(), hub->GetKLineData(),
                                                           hub->GetUptrendData(), hub->GetDetailData(),
                                                           hub->GetBuySellData(), CState::GetInstance(),
                                                           CLangPublic::GetInstance(), hub})
    if (store) store->AddWnd(m_hWnd);
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);

  // With callbacks off the tick list is not activated here; OnPeriodicQuery does it later.
  if (CState::GetInstance()->IsCallbacksEnabled()) m_pFenBiWnd->SetActive(TRUE);
  UpdateCaptionButtons();
  return 0;
}

// Loads a strip of two stacked pictures. UpdateCaptionButtons calls this again, so the image
// directory is read afresh at each such update.
void CFenbiView::LoadCollapseImage() {
  m_btnCollapse.m_image.SetImage(CConfig::GetInstance()->GetImageDir() + u"Size_right.png", 2, CImageObj::kStacked,
                                 u"png");
}

// ---------------------------------------------------------------- products

int CFenbiView::ExpiryFlagOf(int productId) {
  const ProductEntry* product = CTradeData::GetInstance()->FindProductByName(UnpackCode3(DWORD(productId)));
  return product && product->symbol && product->symbol->type == 2 ? 1 : 0;
}

void CFenbiView::SetProduct(int productId) {
  m_nProductId = productId;
  m_pFenBiWnd->SetProduct(productId);
  m_pFullFenBiWnd->SetProduct(productId);
  m_pTradeWnd->SetProduct(productId);
  // The flag must be set before RecalcLayout runs, or the panel would keep the height of the
  // previous product's kind.
  m_nExpiryFlag = ExpiryFlagOf(productId);
  m_pTradeWnd->RefreshExpiryText(m_nExpiryFlag);
  RecalcLayout();
}

// Unpacks the type word lowest byte first: 0x030201 gives 1, 2, 3. The top byte is dropped and the
// fourth slot is always 0, which is why the layout record stores three bytes.
void CFenbiView::InitProduct(int productId, int typeWord, int, int) {
  m_productType[0] = BYTE(typeWord & 0xFF);
  m_productType[1] = BYTE((typeWord >> 8) & 0xFF);
  m_productType[2] = BYTE((typeWord >> 16) & 0xFF);
  m_productType[3] = 0;
  SetProduct(productId);
  m_screen.ShowChild(m_pFenBiWnd.get(), TRUE);
}

// ---------------------------------------------------------------- the layout record

BusinessWndLayoutRecord* CFenbiView::GetLayoutRecord() {
  // Handed out as a raw pointer, so the caller has to delete it. The bytes are zeroed first, so a
  // field not set below reads as 0.
  auto* record = new BusinessWndLayoutRecord;
  record->bytes.assign(kRecordSize, 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindTickView);
  record->Set(BusinessWndLayoutRecord::kNodeIndex, 0);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, kRecordSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  record->Set(kFixedSizeAt, kRecordSize);
  record->Set(kProductAt, m_nProductId);
  for (int i = 0; i < 3; ++i) record->bytes[std::size_t(kTypeAt + i)] = m_productType[i];
  record->Set(kDisplayStateAt, m_nDisplayState);
  record->Set(kCollapsedAt, m_bCollapsed);
  return record;
}

void CFenbiView::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  const int header = record->Get(BusinessWndLayoutRecord::kHeaderSizeAt);
  // A header up to the known size is accepted. With a larger one the base class and the page
  // fields are skipped, but a product is still chosen below, since code then stays 0.
  const bool taken = header <= BusinessWndLayoutRecord::kHeaderSize;
  if (!taken) {
    // A header this window does not know: none of it is taken.
    WriteLog(1, u"CFenbiView::SetLayoutRecord(), header size %d of a %d-byte record refused.", header,
             int(record->bytes.size()));
  } else {
    IBusinessWnd::SetLayoutRecord(record);
  }
  RecalcLayout();
  // The product the record keeps, unless the dictionary no longer knows it (records of the old
  // form keep none): then the dictionary's first query product. A dictionary not received yet
  // knows nothing: the record's product and type bytes stand.
  CDict* dict = CData::GetInstance()->GetDict();
  const bool dictionary = dict && dict->GetCodeCount() > 0;
  int code = taken ? record->Get(kProductAt) : 0;
  CodeDictItem item;
  // The lookup also fills item when it succeeds, so a known product takes its type bytes from the
  // dictionary and not from the record. The record's own bytes are used only for a non-zero code
  // while the dictionary is empty.
  if (code == 0 || (dictionary && !dict->GetOneDict(code, &item))) {
    code = dict ? dict->GetFirstQueryCode() : 0;
    // Clears the item when there is no first product either, so the type word becomes 0.
    if (!dict || !dict->GetOneDict(code, &item)) item = CodeDictItem{};
  } else if (!dictionary) {
    for (int i = 0; i < 3; ++i) item.byType[i] = std::uint8_t(record->bytes[std::size_t(kTypeAt + i)]);
  }
  // Packs the bytes in the order InitProduct unpacks them: 1, 2, 3 become 0x030201.
  InitProduct(code, int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16);
  m_pTradeWnd->SetProduct(code);
  m_nExpiryFlag = ExpiryFlagOf(code);
  m_pTradeWnd->RefreshExpiryText(m_nExpiryFlag);
  if (!taken) return;
  // Only the two named states are replayed; any other number leaves the current state alone. This
  // comes after InitProduct so that the list being activated already has its product.
  const int state = record->Get(kDisplayStateAt);
  if (state == kFullListState || state == kTickListState) RestoreDisplayState(state);
  // A record can only collapse the page: a stored 0 does not expand one that is collapsed.
  if (record->Get(kCollapsedAt) != 0) ShowCollapsed(TRUE);
}

// ---------------------------------------------------------------- layout and display state

void CFenbiView::OnSize() {
  IBusinessWnd::OnSize();
  RecalcLayout();
}

void CFenbiView::RecalcLayout() {
  // SetProduct and SetLayoutRecord may call this before the windows exist; the layout is then left
  // to a later call.
  if (!m_hWnd || !m_screen.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Leaves a one-pixel edge on each side: a client area of 302 by 502 gives a screen of 300 by 500
  // placed at (1, 1).
  const int w = client.Width() - 2, h = client.Height() - 2;
  m_screen.MoveWindow(1, 1, w, h, TRUE);
  // p divides the page: the panel and the blank band share rows 0 to p, the two lists share p to
  // h. Each pair overlaps exactly, so only one of its panes may be visible at a time.
  const int p = m_nExpiryFlag ? kExpiryPanelHeight : kPanelHeight;
  m_screen.MoveChild(m_pTradeWnd.get(), RECT{0, 0, w, p});
  m_screen.MoveChild(m_pFenBiWnd.get(), RECT{0, p, w, h});
  m_screen.MoveChild(m_pFullFenBiWnd.get(), RECT{0, p, w, h});
  m_screen.MoveChild(&m_blankBand, RECT{0, 0, w, p});
  // The panes to show come first: hiding a pane drops the screen's focus when it sits on a
  // hidden one, and the full list may have just been given it.
  if (m_nDisplayState == kFullListState) {
    m_screen.ShowChild(m_pFullFenBiWnd.get(), TRUE);
    m_screen.ShowChild(&m_blankBand, TRUE);
    m_screen.ShowChild(m_pTradeWnd.get(), FALSE);
    m_screen.ShowChild(m_pFenBiWnd.get(), FALSE);
  } else {
    m_screen.ShowChild(m_pTradeWnd.get(), TRUE);
    m_screen.ShowChild(m_pFenBiWnd.get(), TRUE);
    m_screen.ShowChild(m_pFullFenBiWnd.get(), FALSE);
    m_screen.ShowChild(&m_blankBand, FALSE);
  }
}

// Only posts the request that fits the present m_bMaximized; the flag is not changed here.
void CFenbiView::ToggleMaximize() { PostRequest(m_bMaximized ? kRequestRestore : kRequestMaximize); }

// Reached from the caption's maximise button. Either direction changes the list and posts one
// maximise or restore request, so the two go together.
void CFenbiView::ToggleDisplayState() {
  if (m_nDisplayState == kFullListState) {
    m_nDisplayState = kTickListState;
    m_pFullFenBiWnd->SetActive(FALSE);
    m_pFenBiWnd->SetActive(TRUE);
    ToggleMaximize();
    // The resize the maximize toggle brings lays the panes out; until then they show as they are.
    RecalcLayout();
  } else {
    SetDisplayState(kFullListState);
  }
}

void CFenbiView::SetDisplayState(int state) {
  // Without this return a repeated call would post another maximise or restore request and undo
  // the first.
  if (state == m_nDisplayState) return;
  m_nDisplayState = state;
  if (state == kFullListState) {
    m_pFenBiWnd->SetActive(FALSE);
    m_pFullFenBiWnd->SetActive(TRUE);
    // Shown before it may take the focus: the screen drops a focus that sits on a hidden pane.
    RecalcLayout();
    m_screen.SetDefaultFocus(m_pFullFenBiWnd.get());
    m_pFullFenBiWnd->ResetFilter();
    if (CState::GetInstance()->IsCallbacksEnabled()) m_pFullFenBiWnd->SetActive(TRUE);
  } else {
    m_pFullFenBiWnd->SetActive(FALSE);
    m_pFenBiWnd->SetActive(TRUE);
  }
  ToggleMaximize();
  RecalcLayout();
}

// Replays a stored state. Unlike SetDisplayState it posts no maximise request and leaves the
// filter alone, and it activates the chosen list only when callbacks are on.
void CFenbiView::RestoreDisplayState(int state) {
  m_nDisplayState = state;
  const bool live = CState::GetInstance()->IsCallbacksEnabled();
  if (state == kFullListState) {
    m_pFenBiWnd->SetActive(FALSE);
    RecalcLayout();
    m_screen.SetDefaultFocus(m_pFullFenBiWnd.get());
    if (live) m_pFullFenBiWnd->SetActive(TRUE);
  } else {
    m_pFullFenBiWnd->SetActive(FALSE);
    RecalcLayout();
    if (live) m_pFenBiWnd->SetActive(TRUE);
  }
}

void CFenbiView::OnSplitterMoved(int) {
  RECT rc{};
  m_screen.GetChildRect(&rc, m_pTradeWnd.get());
  m_nPanelWidth = rc.right;
  RecalcLayout();
}

// ---------------------------------------------------------------- collapse and skin

void CFenbiView::OnToggleCollapse() {
  CMainView* main = GetMainView();
  // Acts on the page the main view's layout holds, not on this object; when that is missing or of
  // another class the click does nothing.
  auto* page = main ? dynamic_cast<CFenbiView*>(main->m_layout.m_pFenbiView) : nullptr;
  if (!page) return;
  // Read once before either call, so that the main view and the page act on the same wish even if
  // showing the pane changes the flag.
  const BOOL expand = page->collapsed != 0;
  main->SetPaneShown(page, expand);
  page->ShowCollapsed(!expand);
}

// Hides the screen and the maximise button but not the collapse button, which must stay to open
// the page again. m_bCollapsed has to be set before the colours are applied, because the white
// style's background depends on it.
void CFenbiView::ShowCollapsed(BOOL collapsed) {
  if (m_screen.m_hWnd) m_screen.ShowWindow(collapsed ? SW_HIDE : SW_SHOW);
  m_bCollapsed = collapsed ? 1 : 0;
  m_bShowCaptionButtons = !collapsed;
  if (m_btnMax.m_hWnd) m_btnMax.ShowWindow(collapsed ? SW_HIDE : SW_SHOW);
  ApplyCollapseColours();
}

void CFenbiView::ApplyCollapseColours() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  CPngButtonEx& b = m_btnCollapse;
  b.m_clrArrowFill = white ? 0x000000 : 0xFFFFFF;
  b.m_clrArrowOutline = white ? 0x646464 : 0xC8C8C8;
  // Colours here are in blue, green, red order. Only the white style tells the two states apart:
  // pure white when collapsed, light grey when open.
  b.m_clrBackground = white ? (m_bCollapsed ? 0xFFFFFF : 0xEEEEEE) : 0x1A1A1A;
  b.m_clrPressedBackground = white ? 0xF5F5F5 : 0x141414;
  b.m_clrText = white ? 0x000000 : 0xFFFFFF;
  b.m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
}

void CFenbiView::UpdateCaptionButtons() {
  ApplyCollapseColours();
  // The old brush is released first, because the same object then takes the new handle.
  m_btnCollapse.m_brFrame.DeleteObject();
  m_btnCollapse.m_brFrame.CreateSolidBrush(CConfig::GetInstance()->IsWhiteStyle() ? 0xCBC4B9 : 0x4C4C4C);
  if (m_btnCollapse.m_hWnd) m_btnCollapse.Invalidate(TRUE);
  if (m_pTradeWnd) {
    m_pTradeWnd->ApplySkin();
    // The whole quote panel paints the style's colours: one kept from the other style would show
    // the light face over the dark tick list (or the dark one over the light list).
    if (m_screen.m_hWnd) m_screen.InvalidateChild(0, m_pTradeWnd.get(), nullptr);
  }
  LoadCollapseImage();
  IBusinessWnd::UpdateCaptionButtons();
}

// ---------------------------------------------------------------- periodic refresh and notices

BOOL CFenbiView::OnPeriodicQuery() {
  if (!IBusinessWnd::OnPeriodicQuery()) return FALSE;
  if (m_nDisplayState == kFullListState) m_pFullFenBiWnd->SetActive(TRUE);
  m_pTradeWnd->SetActive(TRUE);
  m_pFenBiWnd->SetActive(TRUE);
  return TRUE;
}

LRESULT CFenbiView::OnDataUpdate(WPARAM kind, LPARAM value) {
  // Most kinds carry an id that fits an int. The history kind carries a pointer and reads value
  // itself, as this cast would cut a 64-bit address.
  const int id = int(value);
  auto ticks = [&] {
    m_pFullFenBiWnd->UpdateData(id, FALSE);
    m_pFenBiWnd->UpdateData(id, FALSE);
  };
  switch (int(kind)) {
    case 1:
      m_pTradeWnd->UpdateData(id);
      m_pFenBiWnd->UpdateData(id, FALSE);
      break;
    case 10:
    case 11:
    case 29:
    case 30: ticks(); break;
    // The layout is redone before the lists update, so they work with their new sizes.
    case 16:
      RecalcLayout();
      ticks();
      break;
    case CLangPublic::kLanguageChanged:
      m_pTradeWnd->OnLanguageChanged();
      ticks();
      // The lists' column heads are read as they are painted: a switch repaints them even when no
      // tick came.
      m_screen.InvalidateChild(0, m_pFullFenBiWnd.get(), nullptr);
      m_screen.InvalidateChild(0, m_pFenBiWnd.get(), nullptr);
      break;
    case 40:
      m_screen.InvalidateChild(0, m_pFullFenBiWnd.get(), nullptr);
      m_screen.InvalidateChild(0, m_pFenBiWnd.get(), nullptr);
      m_pTradeWnd->RefreshExpiryText(m_nExpiryFlag);
      break;
    case 152: m_pTradeWnd->OnSymbolsChanged(id); break;
    // The message hands over a heap object. This page has no use for it but must still free it, or
    // each such notice would leak one.
    case kKindKLineHistoryWanted: delete reinterpret_cast<KLineRequestMark*>(value); break;
    default: break;
  }
  return 0;
}

// ---------------------------------------------------------------- messages

BOOL CFenbiView::KeepsKeys(HWND target) {
  const CTradeWndEx* panel = m_pTradeWnd.get();
  // The null test on target matters: an edit field without a window has a null handle too and
  // would otherwise compare equal.
  return target && panel && (target == panel->m_editVolume.m_hWnd || target == panel->m_editRange.m_hWnd);
}

BOOL CFenbiView::PreTranslateMessage(MSG* msg) {
  // Escape is given to the focused pane and consumed here even when no pane has the focus, so
  // neither an edit field nor the base class sees it.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    if (CVirtualWnd* pane = m_screen.GetFocusChild()) pane->OnKeyDown(UINT(msg->wParam));
    return TRUE;
  }
  // Taken before the base class, so the maximise button switches the list as well as the size.
  // Messages for other windows pass through.
  if (msg->message == WM_BUSINESS_MAX_BUTTON && msg->hwnd == m_hWnd) {
    ToggleDisplayState();
    return TRUE;
  }
  return IBusinessWnd::PreTranslateMessage(msg);
}

BOOL CFenbiView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_DESTROY:
      // The tooltip is destroyed before the base class handles the end of the window.
      if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
      return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_SETFOCUS:
      Default();
      Invalidate(FALSE);
      // Focus moves on to the screen, whose focused pane receives the keys.
      if (m_screen.m_hWnd) m_screen.SetFocus();
      break;
    case WM_KEYDOWN:
      if (CVirtualWnd* pane = m_screen.GetFocusChild()) pane->OnKeyDown(UINT(wParam));
      Default();
      break;
    case WM_USER + 1: answer = OnDataUpdate(wParam, lParam); break;
    case kCollapseMessage: OnToggleCollapse(); break;
    default: return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  // A caller may pass no result. Messages handled above answer 0 unless OnDataUpdate supplied the
  // value.
  if (result) *result = answer;
  return TRUE;
}
