// Global memory blocks (GlobalAlloc and friends): the containers the clipboard and OLE data
// sources take and hand out. Any thread.
#pragma once

#include <cstddef>

#include "platform/win/WinTypes.h"

struct HGLOBAL__;
// An opaque block id, never reused within a run; calls on a freed block fail safely.
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of `bytes` (zeroed; every block is, whatever the flags); null when the size is refused.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes, valid until it is freed; null for a freed or unknown block.
void* GlobalLock(HGLOBAL block);
// TRUE while the block is still locked by an earlier GlobalLock.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a freed or unknown block.
std::size_t GlobalSize(HGLOBAL block);
// Frees the block: null on success, the handle itself when it names no live block.
HGLOBAL GlobalFree(HGLOBAL block);
