#include <algorithm>

#include "chartview/KLineView.h"
#include "chartview/KLineViewPort.h"
#include "core/Config.h"
#include "core/Log.h"
#include "intraday/FenShiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"

// The view's record inside a saved page: the page's 24-byte header, then the view block (the
// offset of the chart-state part, product, type bytes, mode, the flags, the chart number and the
// watch-list block name), then size and state stream of the K-line, intraday and tick windows.
namespace {

constexpr int kHeader = BusinessWndLayoutRecord::kHeaderSize;  // 24
constexpr int kMinHeader = 16;                                 // kind, index, header size, total
constexpr int kBlockSize = 100;                                // the view block after the header
constexpr int kStateOffset = kHeader + kBlockSize;             // 124: the first stream's size
constexpr int kNameUnits = 30;                                 // the block-name field, UTF-16

// Offsets of the view block's fields within the record (as written, header 24).
enum : int {
  kStateOffsetAt = 24,
  kProductAt = 28,
  kTypeAt = 32,
  kModeAt = 36,
  kInfoBarAt = 40,
  kWatchBlockAt = 48,
  kNameAt = 52,
  kStripAt = 116,
  kTitleAt = 120,
};

int KLineViewRecordReadInt(const std::uint8_t* p) {
  return int(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

}  // namespace

BusinessWndLayoutRecord* CKLineView::GetLayoutRecord() {
  BusinessWndLayoutRecord* record = IBusinessWnd::GetLayoutRecord();
  const int k = m_pKLineWnd->GetStateSize(TRUE);
  const int f = m_pFenShiWnd->GetStateSize(TRUE);
  const int t = m_pTickWnd->GetStateSize(TRUE);
  const int total = kStateOffset + 12 + k + f + t;
  record->bytes.assign(std::size_t(total), 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  record->Set(BusinessWndLayoutRecord::kNodeIndex, 0);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, kHeader);
  record->Set(BusinessWndLayoutRecord::kTotalSize, total);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  record->Set(kStateOffsetAt, kStateOffset);
  record->Set(kProductAt, m_nProductId);
  record->Set(kTypeAt, m_nProductType & 0xFFFFFF);
  record->Set(kModeAt, m_nDisplayMode);
  record->Set(kInfoBarAt, m_bInfoBar);
  record->Set(kRecordChartNumberAt, m_nChartNumber);
  // The name field holds 30 units, NUL-terminated when shorter; a longer name (never one of the
  // program's own blocks) saves the view without its block.
  const bool nameFits = m_strWatchBlock.GetLength() <= kNameUnits;
  record->Set(kWatchBlockAt, m_bWatchBlock && nameFits ? 1 : 0);
  if (nameFits)
    for (int i = 0; i < m_strWatchBlock.GetLength(); ++i) {
      const char16_t c = m_strWatchBlock[i];
      record->bytes[std::size_t(kNameAt + 2 * i)] = std::uint8_t(c & 0xFF);
      record->bytes[std::size_t(kNameAt + 2 * i + 1)] = std::uint8_t(c >> 8);
    }
  record->Set(kStripAt, m_bStrip);
  record->Set(kTitleAt, m_bTitle);
  int at = kStateOffset;
  record->Set(at, k);
  m_pKLineWnd->SaveState(record->bytes.data() + at + 4);
  at += 4 + k;
  record->Set(at, f);
  m_pFenShiWnd->SaveState(record->bytes.data() + at + 4);
  at += 4 + f;
  record->Set(at, t);
  m_pTickWnd->SaveState(record->bytes.data() + at + 4);
  return record;
}

int CKLineView::GetSaveSize() {
  return kStateOffset + 12 + m_pKLineWnd->GetStateSize(TRUE) + m_pFenShiWnd->GetStateSize(TRUE) +
         m_pTickWnd->GetStateSize(TRUE) + 1;
}

void CKLineView::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  const std::vector<std::uint8_t>& bytes = record->bytes;
  const int given = int(bytes.size());
  const int header = record->Get(BusinessWndLayoutRecord::kHeaderSizeAt);
  // A header too short to hold its own size and total, or longer than this program writes, is
  // nothing the view can read.
  if (header < kMinHeader || header > kHeader) {
    WriteLog(1, u"CKLineView::SetLayoutRecord header size %d of a %d-byte record refused.", header, given);
    return;
  }
  // A shorter header holds only its own bytes: the fields past it read as zero.
  BusinessWndLayoutRecord head;
  head.bytes.assign(bytes.begin(), bytes.begin() + std::min(header, given));
  IBusinessWnd::SetLayoutRecord(&head);
  if (m_bLinkage) KLineViewPort().JoinLinkage(this);
  else KLineViewPort().LeaveLinkage(this);

  if (record->Get(BusinessWndLayoutRecord::kKind) == kBusinessKindPlain) {
    CodeDictItem item{};
    const int product = KLineViewPort().GetFirstQueryCode();
    KLineViewPort().GetOneDict(product, &item);
    const int type = int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
    SetProduct(product, type, kModeKLine, FALSE);
    return;
  }

  const int total = record->Get(BusinessWndLayoutRecord::kTotalSize);
  if (total < header) {
    WriteLog(1, u"CKLineView::SetLayoutRecord total %d below the header %d; only the header taken.", total, header);
    return;
  }
  // What the record claims beyond the bytes it has is damaged: the view block is read as far as
  // present and no stream is trusted.
  bool sound = total <= given;
  const int end = std::min(total, given);
  if (end - header <= 0) return;

  // The view block over its defaults; a field the record does not reach keeps them.
  CConfig* config = CConfig::GetInstance();
  std::uint8_t block[kBlockSize] = {};
  auto put = [&](int at, int value) {
    for (int i = 0; i < 4; ++i) block[at - kHeader + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
  };
  put(kProductAt, 1);
  put(kTypeAt, 0x010301);
  put(kModeAt, kModeKLine);
  put(kInfoBarAt, config->m_nInfoBar);
  put(kStripAt, config->m_nIndicatorStrip);
  put(kTitleAt, config->m_nTitleBar);
  const int blockBytes = std::min(end - header, kBlockSize);
  std::copy(bytes.begin() + header, bytes.begin() + header + blockBytes, block);
  auto get = [&](int at) { return KLineViewRecordReadInt(block + (at - kHeader)); };

  // -1 keeps the view's current value (so does a mode the view does not have).
  int mode = get(kModeAt);
  if (mode != kModeKLine && mode != kModeIntraday && mode != kModeTick && mode != kModeFullTicks) mode = kModeNone;
  if (get(kInfoBarAt) != -1) m_bInfoBar = get(kInfoBarAt) ? TRUE : FALSE;
  if (get(kStripAt) != -1) m_bStrip = get(kStripAt) ? TRUE : FALSE;
  const bool stripShown = m_bStrip && m_nDisplayMode != kModeFullTicks;
  m_screen.ShowChild(&m_stripRule, stripShown);
  m_screen.ShowChild(m_pSwitchWnd.get(), stripShown);
  if (get(kTitleAt) != -1) m_bTitle = get(kTitleAt) ? TRUE : FALSE;
  m_screen.ShowChild(&m_titleRule, m_bTitle);
  m_screen.ShowChild(m_pTitleWnd.get(), m_bTitle);
  RecalcLayout();
  if (get(kWatchBlockAt) != -1) m_bWatchBlock = get(kWatchBlockAt) ? TRUE : FALSE;
  // The name runs to its first NUL or the field's end.
  std::u16string name;
  for (int i = 0; i < kNameUnits; ++i) {
    const int at = kNameAt - kHeader + 2 * i;
    const char16_t c = char16_t(block[at] | block[at + 1] << 8);
    if (c == 0) break;
    name.push_back(c);
  }
  m_strWatchBlock = CString(name);

  // The three streams, each size checked against what remains before any is applied.
  const int start = get(kStateOffsetAt);
  const std::uint8_t* data = bytes.data();
  struct Part {
    int at = 0, size = 0;
  };
  std::vector<Part> parts;
  if (sound && end > header + kBlockSize) {
    if (start < header + kBlockSize || start > end) sound = false;
    for (int at = start; sound && at < end && parts.size() < 3;) {
      if (end - at < 4) {
        sound = false;
        break;
      }
      const int size = KLineViewRecordReadInt(data + at);
      if (size < 0 || size > end - at - 4) {
        sound = false;
        break;
      }
      parts.push_back({at + 4, size});
      at += 4 + size;
    }
  }
  if (!sound) {
    WriteLog(1, u"CKLineView::SetLayoutRecord damaged record (%d bytes, total %d); the chart states are skipped.",
             given, total);
    parts.clear();
  }
  // Each stream brings its chart's panes back as they were saved; the count and the sub-pane
  // indicators setting.ini keeps for the chart number, where it keeps them, are applied over them.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::uint8_t* stream = data + parts[i].at;
    if (i == 0) m_pKLineWnd->ApplyState(stream, parts[i].size);
    else if (i == 1) m_pFenShiWnd->ApplyState(stream, parts[i].size);
    else m_pTickWnd->LoadSettings(stream, parts[i].size);
    RestorePanes(i == 0 ? kModeKLine : i == 1 ? kModeIntraday : kModeTick);
  }
  // The tick window's restored state becomes the default of tick charts opened later.
  if (parts.size() == 3) m_pTickWnd->SaveState(nullptr);
  const int typeWord = get(kTypeAt) & 0xFFFFFF;
  SetProduct(get(kProductAt), typeWord, mode, parts.empty() ? FALSE : TRUE);
}
