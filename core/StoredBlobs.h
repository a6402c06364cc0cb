// Stored blobs of the client store as the configuration reads them: the two-call load, the
// page layouts the main view restores, and (with the market data) the quote-column sets and
// watch lists. Called on the UI thread by CConfig, the main view and the login.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

using BlobBytes = std::vector<std::uint8_t>;

// Runs a store load twice, first with a null buffer for the size, then into a buffer of that
// size. Nothing when either call fails.
std::optional<BlobBytes> LoadStoredBlob(const std::function<BOOL(void* buf, int& size)>& load);
// The user's and the default database's configuration blob of `type`; nothing when missing.
std::optional<BlobBytes> LoadUserConfigBlob(int type);
std::optional<BlobBytes> LoadDefaultConfigBlob(int type);
// Stores the user's blob of `type`; true when the store accepted it.
bool SaveUserConfigBlob(int type, const BlobBytes& bytes);

// The default page layout shipped with the program; nothing when it is missing.
std::optional<BlobBytes> LoadDefaultPageLayout();
// The user's page layout of that name; nothing when it is missing or cannot be read.
std::optional<BlobBytes> LoadUserPageLayout(const CString& name);

// One stored quote-column set (types 108-113) into its CStockPublic set; a missing blob, one
// shorter than a column, or another type changes nothing.
void LoadMarketList(int type);
// The column sets of the markets the market-data hub lists, each under its type.
void SaveMarketLists();
// Ensures the custom and held-products blocks, then loads the stored watch lists into the
// hub: a stored block's codes replace the block's, except the held-products block, which is
// only emptied (it lasts for one session). A damaged blob loads its complete blocks and is logged.
// Then tells the hub that the stored lists are read. False when there is no hub or no stored blob.
bool LoadWatchLists();
