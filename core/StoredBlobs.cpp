#include "core/StoredBlobs.h"

#include "core/Config.h"
#include "core/DamagedFiles.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/MarketData.h"
#include "core/StockPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

constexpr int kColumnBytes = 8;            // column id, width
constexpr int kBlockNameChars = 25;
// The user's watch lists did not read whole (%d: the lists read, %s: where the blob is kept).
constexpr UINT kTextWatchListsDamaged = 5166;
constexpr int kBlockHeadBytes = 2 * kBlockNameChars + 4;  // name, code count

// The column-set blob types with their market codes.
struct MarketListType {
  int type;
  int market;
};
constexpr MarketListType kMarketLists[] = {
    {DB_CONFIG_COLUMNS_K8, 0x080302},    {DB_CONFIG_COLUMNS_K4, 0x080301},    {DB_CONFIG_COLUMNS_80304, 0x080304},
    {DB_CONFIG_COLUMNS_K2, 0x080305},    {DB_CONFIG_COLUMNS_80303, 0x080303}, {DB_CONFIG_COLUMNS_DEFAULT, 0x0000FF},
};

ColumnSet* ColumnSetOfType(int type) {
  CStockPublic* stock = CStockPublic::GetInstance();
  switch (type) {
    case DB_CONFIG_COLUMNS_K8: return &stock->m_setK8;
    case DB_CONFIG_COLUMNS_K4: return &stock->m_setK4;
    case DB_CONFIG_COLUMNS_80304: return &stock->m_set80304;
    case DB_CONFIG_COLUMNS_K2: return &stock->m_setK2;
    case DB_CONFIG_COLUMNS_80303: return &stock->m_set80303;
    case DB_CONFIG_COLUMNS_DEFAULT: return &stock->m_setDefault;
    default: return nullptr;
  }
}

}  // namespace

std::optional<BlobBytes> LoadStoredBlob(const std::function<BOOL(void* buf, int& size)>& load) {
  int size = 0;
  if (!load(nullptr, size) || size < 0) return std::nullopt;
  // One spare byte keeps the buffer pointer non-null for an empty blob.
  BlobBytes bytes(std::size_t(size) + 1);
  int got = size;
  if (!load(bytes.data(), got) || got < 0 || got > size) return std::nullopt;
  bytes.resize(std::size_t(got));
  return bytes;
}

std::optional<BlobBytes> LoadUserConfigBlob(int type) {
  return LoadStoredBlob(
      [type](void* buf, int& size) { return CStorvik::GetInstance()->LoadUserConfigParamBlobInfo(type, buf, size); });
}

std::optional<BlobBytes> LoadDefaultConfigBlob(int type) {
  return LoadStoredBlob([type](void* buf, int& size) {
    return CStorvik::GetInstance()->LoadDefaultConfigParamBlobInfo(type, buf, size);
  });
}

bool SaveUserConfigBlob(int type, const BlobBytes& bytes) {
  return CStorvik::GetInstance()->SavUserConfigParamBlobInfo(type, bytes.data(), int(bytes.size())) != FALSE;
}

std::optional<BlobBytes> LoadDefaultPageLayout() { return LoadDefaultConfigBlob(DB_CONFIG_PAGE); }

std::optional<BlobBytes> LoadUserPageLayout(const CString& name) {
  return LoadStoredBlob([&name](void* buf, int& size) {
    return CStorvik::GetInstance()->LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, name, buf, size);
  });
}

// --- Quote-column sets --------------------------------------------------------------------

void LoadMarketList(int type) {
  ColumnSet* set = ColumnSetOfType(type);
  if (!set) return;
  auto bytes = LoadUserConfigBlob(type);
  if (!bytes || bytes->size() < kColumnBytes) return;
  set->clear();
  ByteReader r(*bytes);
  // No column is wider than the screen, nor of a negative width, whatever the blob says: the board
  // adds the widths up and lays its columns out by them.
  const int widest = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  while (r.Need(kColumnBytes)) {
    ColumnEntry column;
    column.nColumnId = r.I32();
    column.nWidth = ClampSavedSize(r.I32(), 0, widest);
    set->push_back(column);
  }
}

void SaveMarketLists() {
  IMarketData* hub = GetMarketData();
  if (!hub) return;
  for (int entry : hub->GetMarketCodes()) {
    const int market = entry & 0xFFFFFF;
    for (const MarketListType& list : kMarketLists) {
      if (list.market != market) continue;
      ByteWriter w;
      for (const ColumnEntry& column : *ColumnSetOfType(list.type)) {
        w.I32(column.nColumnId);
        w.I32(column.nWidth);
      }
      SaveUserConfigBlob(list.type, w.Data());
    }
  }
}

// --- Watch lists --------------------------------------------------------------------------

bool LoadWatchLists() {
  IMarketData* hub = GetMarketData();
  if (!hub) return false;
  hub->AddWatchBlock(kCustomBlockName);
  hub->AddWatchBlock(kHeldBlockName);
  auto bytes = LoadUserConfigBlob(DB_CONFIG_WATCH_LIST);
  if (!bytes) {
    hub->MarkWatchListsRead();
    return false;
  }

  // The counts are checked against the bytes left: a damaged blob gives its complete blocks. The
  // blocks are read while bytes remain, whatever the count says: a wrong count loses none of them.
  ByteReader r(*bytes);
  const std::int32_t count = r.I32();
  std::int32_t loaded = 0;
  bool cut = false;
  for (; r.Ok() && r.Remaining() > 0; ++loaded) {
    if (!r.Need(kBlockHeadBytes)) {
      cut = true;
      break;
    }
    const CString name = r.FixedWide(kBlockNameChars);
    const std::int32_t codeCount = r.I32();
    if (codeCount < 0 || r.Remaining() / 4 < std::size_t(codeCount)) {
      cut = true;
      break;
    }
    std::vector<int> codes(static_cast<std::size_t>(codeCount));
    for (int& code : codes) code = r.I32();

    if (hub->AddWatchBlock(name) == -3) hub->ClearWatchBlock(name);
    // The held-products block keeps only its name: its codes last for one session.
    if (!codes.empty() && name != kHeldBlockName) hub->SetWatchBlockCodes(name, codes);
  }
  if (r.Failed() || cut || count != loaded) {
    WriteLog(2, u"[config] watch-list blob of %d bytes damaged: %d blocks loaded, the blob says %d", int(bytes->size()),
             loaded, count);
    // The next save writes what was read: the blob as it was is kept for the user, who is told.
    const CString account = CConfig::GetInstance()->GetAccountName();
    const CString kept = KeepDamagedBytes(u"UserData\\" + account + u"\\watchlists",
                                          std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    NoteDamagedFile(FormatString(LoadTextRes(kTextWatchListsDamaged).GetString(), int(loaded),
                                 kept.IsEmpty() ? CString(u"-") : kept));
  }
  hub->MarkWatchListsRead();
  return true;
}
