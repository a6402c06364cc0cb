// DownloadFinished: the message the download worker sends its requesting window when a
// download ends (wParam 1 written, 0 failed; lParam the caller's tag). The page strip posts
// the same number for a picked page (WM_PAGE_SELECTED); the receivers tell them apart.
#pragma once

#include "platform/win/WinTypes.h"

constexpr UINT DownloadFinished = 0x4C8;
