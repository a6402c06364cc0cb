/*
 * Shows a block of market records as a grid of trade tiles inside a scrolling host window.
 * SetBlock and SetTileCount decide how many tiles are in use, moving them between an active and a
 * spare list, and the host works on a copy of the active pointers. UpdateRptMarketData then
 * requests a page of records and deals them out to the tiles, emptying those left over. Data,
 * settings and language changes arrive later as window messages and go on to the tiles.
 */
#include "quoteboard/DeepReportWnd.h"

#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/WindowDC.h"
#include "quoteboard/QuoteBoardMarket.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "trading/TradeData.h"

namespace {

constexpr int kWatchListBlock = 255;
constexpr WORD kCategoryRows = 100;

// The tradable-or-not check of the board: the trading store can map the code.
bool IsKnownCode(int codeId) {
  // Code 0 marks an empty record, so the store is not asked about it.
  if (codeId == 0) return false;
  SymbolSearchItem info;
  return QuoteBoardTrading().GetCodeTradeInfo(codeId, &info);
}

}  // namespace

CDeepReportWnd::CDeepReportWnd() : m_pPage(std::make_unique<MarketItemPage>()) {}

CDeepReportWnd::~CDeepReportWnd() {
  // The tiles (and their volume boxes, children of the host) go before the host window.
  m_host.m_tiles.clear();
  // The board owns the tiles. Each is in exactly one of the two lists, so it is deleted once; the
  // host held only copies of the pointers.
  for (CTradeCell* tile : m_activeTiles) delete tile;
  for (CTradeCell* tile : m_spareTiles) delete tile;
  m_activeTiles.clear();
  m_spareTiles.clear();
  m_menu.DestroyMenu();
  if (m_hWnd) DestroyWindow();
}

// The destructor frees tiles with delete, so whatever this returns must come from new.
CTradeCell* CDeepReportWnd::CreateTile() { return new CTradeCell; }

BOOL CDeepReportWnd::Create(const RECT& rect, CWnd* parent, int) {
  const WCHAR* cls = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  if (!CWnd::Create(cls, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x2800, rect, parent,
                    kControlId))
    return FALSE;
  // Registration starts only once the window exists, since each source is given its handle; a
  // failed Create has registered nothing.
  CData* hub = CData::GetInstance();
  CDeepReportData::GetInstance()->AddWnd(m_hWnd);
  hub->GetMarketData()->AddWnd(m_hWnd);
  hub->AddWnd(m_hWnd);
  hub->GetZiXuan()->AddWnd(m_hWnd);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  m_menu.CreatePopupMenu();

  m_host.m_nTileWidth = m_nTileWidth;
  m_host.m_nTileHeight = m_nTileHeight;
  m_host.m_nScrollBarTop = kScrollBarTop;
  // The host notifies the board's parent, not the board itself.
  m_host.m_pNotifyWnd = parent;
  m_host.Create(CRect(0, 0, 100, 100), this, 0);
  // The host fills the board from the start; later sizes follow WM_SIZE.
  CRect client;
  GetClientRect(&client);
  if (!client.IsRectEmpty()) m_host.MoveWindow(&client, TRUE);
  // Posted, not sent: OnDataUpdate gets it as kind 16 and refreshes the tiles once the message
  // loop runs again.
  PostMessage(WM_USER + 1, 16, 0);
  SetTimer(kSkinTimer, kSkinMs);
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Tiles

void CDeepReportWnd::SetBlock(int count, int, const PageInfo* block) {
  // Without a block the present one stays, and only the tile count, sort and selection start over.
  if (block) {
    m_strBlockName = block->name;
    m_nBlockValue = block->id;
    m_nBlockId = block->id;
  }
  SetTileCount(count);
  // The sort falls back to key 0 ascending, so a caller that wants another one calls SetSort after
  // SetBlock.
  m_nSortKey = 0;
  m_bAscending = 1;
  if (!m_host.m_tiles.empty()) {
    // SetTileCount may just have dropped the selection: with tile 6 selected and a new count of 4
    // it is -1 here, and there is nothing to unselect.
    if (m_host.m_nSelected >= 0 && m_host.m_nSelected < int(m_host.m_tiles.size()))
      m_host.m_tiles[std::size_t(m_host.m_nSelected)]->OnUnselect();
    m_host.m_nSelected = 0;
    m_host.m_tiles[0]->OnSelect();
  }
}

// Only stores the choice; it takes effect when the next UpdateRptMarketData builds its request.
void CDeepReportWnd::SetSort(int sortKey, int ascending) {
  m_nSortKey = sortKey;
  m_bAscending = ascending;
}

void CDeepReportWnd::ResetTile(CTradeCell* tile) {
  tile->Reset();
  tile->SetButtonsEnabled(TRUE);
  tile->UpdateTradableState();
  tile->ApplyButtonSkins();
}

void CDeepReportWnd::SetTileCount(int count) {
  // A negative count changes nothing, while 0 is valid and parks every tile.
  if (count < 0) return;
  m_nTileWidth = kTileWidth;
  m_nTileHeight = kTileHeight;
  m_host.m_nTileWidth = m_nTileWidth;
  m_host.m_nTileHeight = m_nTileHeight;
  m_host.m_nItemCount = count;

  // Surplus tiles are hidden and parked for reuse, not deleted. Going from 6 tiles to 4 parks tile
  // 5, then tile 4; growing to 7 takes those two back in that order and creates one new tile.
  while (int(m_activeTiles.size()) > count) {
    CTradeCell* tile = m_activeTiles.back();
    m_activeTiles.pop_back();
    m_spareTiles.push_back(tile);
    tile->SetVisible(FALSE, TRUE);
  }
  while (int(m_activeTiles.size()) < count) {
    CTradeCell* tile = nullptr;
    if (!m_spareTiles.empty()) {
      tile = m_spareTiles.front();
      m_spareTiles.pop_front();
    } else {
      tile = CreateTile();
      tile->Create(&m_host, 0, m_nTileWidth, m_nTileHeight);
    }
    m_activeTiles.push_back(tile);
    tile->SetVisible(TRUE, FALSE);
  }

  // The host's copy must be renewed after every change of the active list, or it would go on using
  // parked tiles.
  m_host.m_tiles.assign(m_activeTiles.begin(), m_activeTiles.end());
  // These are indexes into the host's tiles; one past the new end becomes -1, for none. One still
  // in range stays, though its tile is emptied below.
  if (m_host.m_nSelected >= int(m_host.m_tiles.size())) m_host.m_nSelected = -1;
  if (m_host.m_nHover >= int(m_host.m_tiles.size())) m_host.m_nHover = -1;
  if (m_host.m_nCaptured >= int(m_host.m_tiles.size())) m_host.m_nCaptured = -1;
  // Tiles that were already in use are reset too, so the board shows no quotes until the next
  // UpdateRptMarketData.
  for (CTradeCell* tile : m_host.m_tiles) {
    tile->Reset();
    tile->SetButtonsEnabled(TRUE);
    tile->UpdateTradableState();
    tile->SetVisible(TRUE, FALSE);
    tile->ApplyButtonSkins();
  }
  ResetTileSize();
  m_host.RecalcLayout();
  // Posted so that the boxes are placed after the current message is done; without a window there
  // is nowhere to post to.
  if (m_hWnd) PostMessage(kShowVolumeBoxes, 0, 0);
}

void CDeepReportWnd::ResetTileSize() {
  m_nTileWidth = kTileWidth;
  m_nTileHeight = kTileHeight;
  m_host.m_nTileWidth = m_nTileWidth;
  m_host.m_nTileHeight = m_nTileHeight;
  // Parked tiles miss this, but SetTileCount ends by calling this method, so they catch up when
  // they return to use.
  for (CTradeCell* tile : m_activeTiles) tile->ApplyTradeSettings();
  m_host.RecalcLayout();
}

// Only trade modes 1 and 2 show the volume boxes. The flags and the default volume are set first
// and PlaceHostedWnds comes last, for the other modes too, so that it works from the new flags.
void CDeepReportWnd::ShowVolumeBoxes() {
  for (CTradeCell* tile : m_activeTiles) {
    const int mode = tile->m_settings.TradeMode;
    const bool quick = mode == 1 || mode == 2;
    for (HostedWndRecord* record : tile->m_hostedWnds) record->wantVisible = quick ? 1 : 0;
    if (quick) tile->ShowDefaultVolume();
    tile->PlaceHostedWnds();
  }
  if (m_host.m_hWnd) m_host.Invalidate(FALSE);
}

void CDeepReportWnd::RefreshVolumeBoxes() {
  for (CTradeCell* tile : m_activeTiles)
    if (tile->m_quote.code != 0) tile->FillVolumeList(tile->m_quote.codeText);
  // After the lists are filled, because this also puts the default volume into the boxes.
  ShowVolumeBoxes();
}

// ---------------------------------------------------------------------------------------------
// Quotes

TilePageRequest* CDeepReportWnd::GetPageRequest() {
  // One request object is reused: the pointer stays the board's, and the next call overwrites its
  // contents.
  if (!m_pRequest) m_pRequest = std::make_unique<TilePageRequest>();
  const int count = int(m_host.m_tiles.size());
  // With no tiles a fixed request goes out, and the stored sort is ignored. Otherwise the order is
  // 1 for ascending and 2 for descending.
  if (count <= 0) *m_pRequest = TilePageRequest{0, 500, 0, 1};
  else *m_pRequest = TilePageRequest{0, count, m_nSortKey, m_bAscending ? 1 : 2};
  return m_pRequest.get();
}

int CDeepReportWnd::UpdateRptMarketData(const PageInfo* block, int, BOOL active) {
  WriteLog(5, u"CDeepReportWnd::UpdateRptMarketData(). Active:%d", int(active));
  TilePageRequest* request = GetPageRequest();
  MarketItemPage& page = *m_pPage;
  // Cleared first, so if the market call adds no records every tile ends up empty instead of
  // showing the last page again.
  page.count = 0;

  const int key = block ? block->id : m_nBlockId;
  // Only the low 24 bits identify the block in the request: 0x01000005 becomes 5. The watch list
  // test below compares the whole key.
  const DWORD blockBytes = DWORD(key) & 0xFFFFFF;
  RequestSlot slot;
  // An active update passes on the id and block word of the request before it, along with a fresh
  // id. Any other update leaves the slot at its defaults and the remembered request untouched.
  if (active) {
    slot.activeId = m_nRequestId;
    slot.cancelWord = m_dwRequestBlock;
    slot.nextId = NextMarketRequestId();
  }
  IQuoteBoardMarket& market = QuoteBoardMarket();
  // The watch list is asked for by name, other blocks by their block bytes and a fixed 100 rows,
  // whatever the number of tiles.
  if (key == kWatchListBlock) {
    market.GetBlockMarkets(block ? block->name : m_strBlockName, blockBytes, WORD(request->sortKey),
                           WORD(request->order), WORD(request->first), &page, &slot, active != FALSE);
  } else {
    market.RequestCategoryMarkets(blockBytes, WORD(request->sortKey), WORD(request->order), kCategoryRows, &page,
                                  &slot, active != FALSE);
  }
  if (active) {
    // Remembered for the next active update and for CancelTileRequest.
    m_nRequestId = slot.nextId;
    m_dwRequestBlock = blockBytes;
  }

  // Tile i gets the i-th record the trading store knows (after the first `first` of them).
  int result = 0;
  const std::vector<CTradeCell*>& tiles = m_host.m_tiles;
  std::size_t next = 0;
  int skipped = 0;
  for (int i = 0; i < page.count && i < MarketItemPage::kCapacity && next < tiles.size(); ++i) {
    MarketItem& item = page.items[i];
    // An unknown code uses up no tile: if the second of three records is unknown, tile 0 gets the
    // first and tile 1 the third.
    if (!IsKnownCode(item.codeId)) continue;
    if (skipped < request->first) {
      ++skipped;
      continue;
    }
    CTradeCell* tile = tiles[next++];
    // A known code with precedence 0 still takes its tile, but the tile is left empty and the
    // result becomes 1.
    if (item.precedence != 0) {
      tile->OnHostMessage(CTradeCell::kQuoteMessage, WPARAM(&item), 0);
    } else {
      ResetTile(tile);
      result = 1;
    }
  }
  // Tiles beyond the last record are emptied, so no quote of an earlier page stays on them.
  for (; next < tiles.size(); ++next) ResetTile(tiles[next]);

  const int tileCount = int(tiles.size());
  // With 4 tiles and 100 records, records 0 and 3 are compared, and the same code in both gives 1.
  // Having more records than tiles keeps the index within the filled part of the page.
  if (page.count > tileCount && key != kWatchListBlock && tileCount > 0 &&
      page.items[0].codeId == page.items[tileCount - 1].codeId)
    return 1;
  return result;
}

int CDeepReportWnd::CollectTradableCodes(std::vector<int>* codes) {
  codes->clear();
  for (const MarketItem& item : m_pPage->items)
    if (item.codeId != 0 && IsKnownCode(item.codeId)) codes->push_back(item.codeId);
  // 0 means exactly one known code per active tile; 3 codes for 4 tiles give -1, with the list
  // still filled.
  return codes->size() == m_activeTiles.size() ? 0 : -1;
}

void CDeepReportWnd::CancelTileRequest() {
  CDataInterface* data = CDataInterface::GetInstance();
  // The cancel goes out only if a request was remembered and the quote library is bound. The id is
  // cleared either way, so a second call sends nothing.
  if (m_nRequestId != 0 && data->IsQuoteLibraryBound()) {
    CancelRecord record;
    record.cancelWord = m_dwRequestBlock;
    record.codeId = 0;
    record.requestId = m_nRequestId;
    data->CancelRequest(&record);
  }
  m_nRequestId = 0;
  m_dwRequestBlock = 0;
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT CDeepReportWnd::OnDataUpdate(WPARAM kind, LPARAM lParam) {
  switch (kind) {
    case 1:
    case 16:
      for (CTradeCell* tile : m_activeTiles) {
        tile->Refresh();
        tile->ApplyButtonSkins();
      }
      if (m_host.m_hWnd) m_host.Invalidate(FALSE);
      break;
    case 13:
      for (CTradeCell* tile : m_activeTiles) tile->OnHostMessage(WM_USER + 1, 13, lParam);
      break;
    case 23:
      for (CTradeCell* tile : m_host.m_tiles) tile->OnLanguageChanged();
      break;
    case 36:
      ResetTileSize();
      break;
    // The tradable state is brought up to date before the volume lists are filled and the boxes
    // shown again.
    case 152:
      for (CTradeCell* tile : m_activeTiles) {
        tile->SetButtonsEnabled(TRUE);
        tile->UpdateTradableState();
      }
      RefreshVolumeBoxes();
      break;
    default:
      break;
  }
  return 1;
}

void CDeepReportWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, CColorManager::GetInstance()->GetColor(21));
}

BOOL CDeepReportWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_USER + 1:
      *result = OnDataUpdate(wParam, lParam);
      return TRUE;
    case kShowVolumeBoxes:
      ShowVolumeBoxes();
      *result = 0;
      return TRUE;
    case kRowsChanged:
      // Only the host's own message counts; the tile lists are brought to the item count it holds,
      // and any other sender goes to the base class.
      if (wParam != CTradeVirtualWnd::kControlId) break;
      SetTileCount(m_host.m_nItemCount);
      *result = 0;
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && header->idFrom == CTradeVirtualWnd::kControlId && header->code == NM_RCLICK) {
        // The right click goes on to the parent under the board's own handle and id. SendMessage
        // returns only after it is handled, so the local header lives long enough.
        NMHDR relay;
        relay.hwndFrom = m_hWnd;
        relay.idFrom = kControlId;
        relay.code = NM_RCLICK;
        if (CWnd* parent = GetParent()) *result = parent->SendMessage(WM_NOTIFY, kControlId, LPARAM(&relay));
        return TRUE;
      }
      break;
    }
    case WM_TIMER:
      if (wParam == kSkinTimer) {
        for (CTradeCell* tile : m_activeTiles) tile->RefreshPendingSkins();
      } else if (wParam == kDeadTimer) {
        KillTimer(kDeadTimer);
      }
      *result = 0;
      return TRUE;
    case WM_SIZE: {
      CRect client;
      GetClientRect(&client);
      // A size message can arrive while the board's window is still being created, before the host
      // exists; Create sizes the host itself afterwards.
      if (m_host.m_hWnd) {
        m_host.MoveWindow(&client, TRUE);
        m_host.ShowWindow(SW_SHOW);
      }
      Invalidate(FALSE);
      *result = 0;
      return TRUE;
    }
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    // Reported as erased because OnPaint fills the whole client area; erasing as well would only
    // flicker.
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    // Swallowed, since the default handling would destroy the window.
    case WM_CLOSE:
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
