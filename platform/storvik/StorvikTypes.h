// The records and blob types of the client store's interface (CStorvik): what the
// configuration, the main view, the login and the trading controller pass to it.
#pragma once

#include <vector>

#include "platform/win/String.h"

// The kind of a stored blob. The store keeps bytes; the layouts belong to the callers.
enum E_DB_CONFIG_TYPE : int {
  DB_CONFIG_PAGE = 1,              // page layouts of the main view (user layouts; default config blob)
  DB_CONFIG_COLOUR_SCHEME = 2,     // 60 COLORREFs per named scheme (user and default layouts)
  DB_CONFIG_FONT = 3,              // 10 LOGFONTW records (user and default config blobs)
  DB_CONFIG_SWITCH = 4,            // 50 int32 display switches
  DB_CONFIG_INDICATOR_NAME = 5,    // 20 slots of 512 bytes
  DB_CONFIG_FULLSCREEN = 6,        // the full-screen hint flag (user layout "fullscreen")
  DB_CONFIG_WATCH_LIST = 100,      // the watch-list blocks
  DB_CONFIG_HOT_KEY = 101,         // the hot-key table
  DB_CONFIG_STORED_MARKER = 105,   // one int32: the settings generation
  DB_CONFIG_PERIOD_ORDER = 106,    // {period code, shown} pairs
  DB_CONFIG_COLUMNS_K8 = 108,      // quote-column sets by market: 0x080302
  DB_CONFIG_COLUMNS_K4 = 109,      // 0x080301
  DB_CONFIG_COLUMNS_80304 = 110,   // 0x080304
  DB_CONFIG_COLUMNS_K2 = 111,      // 0x080305
  DB_CONFIG_COLUMNS_80303 = 112,   // 0x080303
  DB_CONFIG_COLUMNS_DEFAULT = 113  // every other market
};

// One entry of a layout list. The two ints mean what the type's callers make of them
// (pages: order and selected; colour schemes: style and extra); the store keeps them as given.
struct _LayoutInfo {
  CString name;
  int order = 0;
  int selected = 0;
};
using LayoutInfoList = std::vector<_LayoutInfo>;

// The record of the trade-information calls (a call record, not a stored layout): the
// cached symbol and trade-time lists of one environment, keyed by list type and group.
struct tagTradeInfoDB {
  int nListType = 0;           // 0 symbol list, 1 trade-time list
  DWORD dwCrc = 0;             // CRC-32 of the uncompressed list, stored as given
  WORD wCompressed = 0;        // 1 when pData holds zlib-compressed bytes
  BYTE* pData = nullptr;       // save: the bytes; load: the caller's buffer, or null for the header only
  int nDataSize = 0;           // save: bytes in pData; load: the buffer's size in, the stored size out
  WORD wListId = 0;
  ULONGLONG ullListVersion = 0;
  DWORD dwGroupId = 0;         // the key, with the list type
  DWORD dwReserved = 0;
};
