// The clipboard over QClipboard: the Win32 calls (OpenClipboard ... CloseClipboard) and the OLE
// data source and data object the grid, the edits and the trade panels copy and paste with.
// QClipboard holds Unicode text; CF_TEXT converts through GBK both ways. UI thread only.
#pragma once

#include "platform/win/GlobalMemory.h"
#include "platform/win/WinMessages.h"

using CLIPFORMAT = WORD;
constexpr UINT CF_TEXT = 1;          // GBK bytes ending with a NUL
constexpr UINT CF_UNICODETEXT = 13;  // UTF-16 ending with a NUL

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;

// FALSE while another window has the clipboard open.
BOOL OpenClipboard(HWND owner);
// Frees the blocks the clipboard took or handed out while it was open. FALSE when it was not open.
BOOL CloseClipboard();
// Clears the clipboard (and releases the OLE data source on it). Needs it open.
BOOL EmptyClipboard();
// Puts the text of `block` (CF_TEXT or CF_UNICODETEXT, up to its NUL) on the clipboard. The
// clipboard owns the block from then on and frees it at CloseClipboard. Returns the block, or
// null (the block stays the caller's) when the clipboard is not open or the format is not text.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The clipboard's text as a new block in `format`, owned by the clipboard (valid until
// CloseClipboard); null when it is not open, holds no text or the format is not text.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// Succeeds: the clipboard needs no set-up.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// Releases the data source on the clipboard; its text stays there.
HRESULT OleFlushClipboard();

// COleDataSource: data offered to the clipboard. Created with new; after SetClipboard the
// clipboard owns it and deletes it when other data replaces it or at the flush.
class COleDataSource {
 public:
  COleDataSource() = default;
  // Frees the cached blocks.
  virtual ~COleDataSource();
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // Takes `block` (CF_TEXT or CF_UNICODETEXT) for the clipboard; the source owns it now.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
  // Frees the cached blocks.
  void Empty();
  // Puts the cached text on the clipboard (the Unicode block when both are cached) and hands
  // this object to the clipboard.
  void SetClipboard();
  // At shutdown: releases the source on the clipboard; its text stays there.
  static void FlushClipboard() { OleFlushClipboard(); }

 private:
  HGLOBAL m_text = nullptr;
  HGLOBAL m_unicode = nullptr;
};

// COleDataObject: reads what is on the clipboard.
class COleDataObject {
 public:
  // Reads the clipboard from now on; always TRUE.
  BOOL AttachClipboard() { return m_attached = TRUE; }
  void Release() { m_attached = FALSE; }
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // The clipboard's text as a new block in `format`, which the caller frees; null for none.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;

 private:
  BOOL m_attached = FALSE;
};
