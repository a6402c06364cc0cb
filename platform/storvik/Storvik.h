// CStorvik: the client store. Typed byte blobs in one user database per account and a
// read-only default database shipped with the program, plus a shared cache of the
// trading session's lists. Called by the configuration, the main view and main frame,
// the login and the trading controller, all on the UI thread; every call is synchronous.
//
// Files below the program folder: UserData/<account>/storvik.db (with its -wal and -shm
// files while open), DATA/storvik-default.db (built from resources/storvik/) and
// DATA/tradeinfo.db. Every write is one transaction: a crash leaves the old or the new blob.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/storvik/BlobDatabase.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/storvik/TradeInfoCache.h"

class CStorvik {
 public:
  // Design paths of the store's files.
  static constexpr const char16_t* kUserDbFile = u"storvik.db";
  static constexpr const char16_t* kDefaultDbPath = u"DATA\\storvik-default.db";
  static constexpr const char16_t* kTradeInfoDbPath = u"DATA\\tradeinfo.db";

  // The process-wide store, created on first use; never null.
  static CStorvik* GetInstance();
  // Closes every database and frees the store; a later GetInstance gives a fresh one.
  static void ReleaseInstance();

  // Opens (creating when missing) the database of `account`, closing any open one first.
  // `created` tells whether the database is new. A name that is not a safe path
  // component is refused and logged. A damaged file is kept aside and replaced.
  BOOL OpenDb(const CString& account, BOOL* created = nullptr);
  // Where the last OpenDb put the user's damaged database aside (its real path), once: empty when
  // it found none or it was asked before.
  std::string TakeKeptAsideUserDb();
  // Closes the user database; user operations give 0 until the next OpenDb.
  BOOL CloseDb();
  // Closes and deletes the database files of the last opened account (with -wal and
  // -shm); never touches other files of that folder. Non-zero when none remain.
  BOOL DelUserDb();

  // Every load follows the two-call protocol: a null `buf` reports the stored size; a
  // buffer of at least `size` bytes receives the blob. A missing blob, or no database,
  // gives 0 with size 0; a smaller buffer gives 0 with the needed size and is not written.
  BOOL LoadUserConfigParamBlobInfo(int type, void* buf, int& size);
  // Stores or replaces the user's blob of `type`; 0 without a database or on bad input.
  BOOL SavUserConfigParamBlobInfo(int type, const void* data, int size);
  BOOL LoadDefaultConfigParamBlobInfo(int type, void* buf, int& size);

  BOOL LoadUserLayoutBlobInfo(int type, const CString& name, void* buf, int& size);
  // Stores the named blob; a name already in the type's list keeps its place and takes
  // the two ints, a new name is appended to the list.
  BOOL SavUserLayoutBlobInfo(int type, const CString& name, int order, int selected, const void* data, int size);
  // Removes the named blob and its list entries; a missing name is no error.
  BOOL DelUserLayoutBlobInfo(int type, const CString& name);
  // The type's list in its stored order (empty when there is none).
  BOOL LoadUserAllLayoutBlobInfo(int type, LayoutInfoList& list);
  // Replaces the type's list (order and ints); the blobs are left as they are.
  BOOL SaveUserAllLayoutBlobInfo(int type, const LayoutInfoList& list);
  BOOL LoadDefaultAllLayoutBlobInfo(int type, LayoutInfoList& list);
  BOOL LoadDefaultLayoutBlobInfo(int type, const CString& name, void* buf, int& size);

  // Selects the environment of the trade-information blobs by its server file. The key
  // is the path relative to the program folder, without regard to case.
  BOOL InitTradeInfo(const CString& serverIniPath);
  // By list type and group id: fills CRC, compressed flag, list id, version and size;
  // with a non-null pData of at least nDataSize bytes also copies the bytes (a smaller
  // buffer fails and is not written). 0 when missing or before InitTradeInfo.
  BOOL LoadTradeInfoBlobInfo1(tagTradeInfoDB* info);
  // Replaces the blob of {environment, list type, group id}; the CRC is kept as given.
  BOOL SaveTradeInfoBlobInfo1(const tagTradeInfoDB* info);

  // Keeps the user's two hand-information values.
  BOOL SaveUserHandInfo(const CString& user, int value1, int value2);

  CStorvik(const CStorvik&) = delete;
  CStorvik& operator=(const CStorvik&) = delete;

 private:
  CStorvik() = default;
  ~CStorvik() = default;
  bool OpenDefault();
  bool OpenTradeCache();

  std::mutex mutex_;
  BlobDatabase user_;
  BlobDatabase default_;
  TradeInfoCache trade_;
  std::string userDbPath_;
  std::string keptAside_;      // the damaged database the last OpenDb put aside     // the last opened account's database, for DelUserDb
  std::string tradeDbPath_;
  std::string environment_;    // empty until InitTradeInfo
};
