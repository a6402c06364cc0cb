/*
 * Carries text between global memory blocks and QClipboard. TextOfBlock and BlockOfText convert in
 * the two directions, and both the Win32 calls and the OLE classes go through them. One shared
 * state records who has the clipboard open, which blocks to free and which data source the
 * clipboard owns. Setting, getting and emptying through the Win32 calls need OpenClipboard first;
 * the OLE classes do not check for it.
 */
#include "platform/win/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/win/CodePage.h"

namespace {

struct ClipboardState {
  bool open = false;
  HWND owner = nullptr;
  std::vector<HGLOBAL> held;  // blocks taken or handed out while open, freed at the close
  std::unique_ptr<COleDataSource> source;  // the OLE data source on the clipboard
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

bool IsTextFormat(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// Null when there is no application object or it is not a GUI one; callers then act as if there
// were no clipboard.
QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

bool HasText() {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  return data && data->hasText();
}

// The text of a block in a text format, up to its NUL or the end of the block.
bool TextOfBlock(UINT format, HGLOBAL block, QString* text) {
  std::size_t size = GlobalSize(block);
  const void* bytes = GlobalLock(block);
  // Nothing was locked, so no unlock is due, and `*text` is left as it was.
  if (!bytes) return false;
  if (format == CF_TEXT) {
    const char* s = static_cast<const char*>(bytes);
    std::u16string wide = GbkToWide(std::string_view(s, strnlen(s, size)));
    *text = QString::fromStdU16String(wide);
  } else {
    const char16_t* s = static_cast<const char16_t*>(bytes);
    // The size is in bytes and a character takes two, so a block of 7 bytes is read as 3
    // characters at most.
    std::size_t n = 0;
    while (n < size / 2 && s[n] != 0) ++n;
    *text = QString::fromUtf16(s, qsizetype(n));
  }
  GlobalUnlock(block);
  return true;
}

// A new block with `text` in a text format, NUL included.
HGLOBAL BlockOfText(UINT format, const QString& text) {
  std::u16string wide = text.toStdU16String();
  // Declared outside the branch because `from` points into it until the copy below.
  std::string gbk;
  const void* from = wide.c_str();
  // For "ab" this is (2 + 1) * 2 = 6 bytes; as CF_TEXT it becomes 2 + 1 = 3.
  std::size_t bytes = (wide.size() + 1) * sizeof(char16_t);
  if (format == CF_TEXT) {
    gbk = WideToGbk(wide);
    from = gbk.c_str();
    bytes = gbk.size() + 1;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (void* to = GlobalLock(block)) {
    std::memcpy(to, from, bytes);
    GlobalUnlock(block);
  }
  return block;
}

void FreeHeld(ClipboardState& state) {
  for (HGLOBAL block : state.held) GlobalFree(block);
  state.held.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& state = State();
  // The same owner may open it again. Opens are not counted, so one CloseClipboard ends them all.
  if (state.open && state.owner != owner) return FALSE;
  state.open = true;
  state.owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& state = State();
  if (!state.open) return FALSE;
  FreeHeld(state);
  state.open = false;
  state.owner = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& state = State();
  if (!state.open) return FALSE;
  if (QClipboard* board = Board()) board->clear();
  state.source.reset();
  FreeHeld(state);
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
  ClipboardState& state = State();
  QClipboard* board = Board();
  QString text;
  // Every check, reading the block included, comes before the first change, so a failure leaves
  // the old text on the clipboard.
  if (!state.open || !board || !IsTextFormat(format) || !TextOfBlock(format, block, &text)) return nullptr;
  board->setText(text);
  state.source.reset();
  state.held.push_back(block);
  return block;
}

HGLOBAL GetClipboardData(UINT format) {
  ClipboardState& state = State();
  // HasText is true only with a clipboard present, so Board() needs no check below.
  if (!state.open || !IsTextFormat(format) || !HasText()) return nullptr;
  HGLOBAL block = BlockOfText(format, Board()->text());
  state.held.push_back(block);
  return block;
}

// Either text format is available whenever there is text, as the conversion happens on request.
BOOL IsClipboardFormatAvailable(UINT format) { return IsTextFormat(format) && HasText(); }

HRESULT OleInitialize(void*) { return S_OK; }

void OleUninitialize() {}

HRESULT OleFlushClipboard() {
  State().source.reset();
  return S_OK;
}

// --- COleDataSource

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
  HGLOBAL* slot = format == CF_TEXT ? &m_text : format == CF_UNICODETEXT ? &m_unicode : nullptr;
  if (!slot) {  // not a format the clipboard carries; it was handed over all the same
    GlobalFree(block);
    return;
  }
  // Caching the same handle twice must not free it, or the slot would hold a dead block.
  if (*slot && *slot != block) GlobalFree(*slot);
  *slot = block;
}

void COleDataSource::Empty() {
  if (m_text) GlobalFree(m_text);
  if (m_unicode) GlobalFree(m_unicode);
  // Nulled so that a second call, such as the destructor's, frees nothing twice.
  m_text = m_unicode = nullptr;
}

void COleDataSource::SetClipboard() {
  QString text;
  // Unicode goes first because GBK cannot hold every character; the CF_TEXT block serves when the
  // other is absent or cannot be locked.
  bool hasText = (m_unicode && TextOfBlock(CF_UNICODETEXT, m_unicode, &text)) ||
                 (m_text && TextOfBlock(CF_TEXT, m_text, &text));
  if (QClipboard* board = Board()) {
    if (hasText)
      board->setText(text);
    else
      board->clear();
  }
  ClipboardState& state = State();
  // reset deletes the source held before. Without the test, a second SetClipboard on the same
  // object would delete the object itself.
  if (state.source.get() != this) state.source.reset(this);
}

// --- COleDataObject

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  return m_attached && IsClipboardFormatAvailable(format);
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  if (!IsDataAvailable(format)) return nullptr;
  // Not added to the held blocks, so CloseClipboard leaves it alone.
  return BlockOfText(format, Board()->text());
}
