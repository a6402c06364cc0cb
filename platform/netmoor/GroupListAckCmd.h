// CGroupSymbolListAckCmd and CGroupTradeTimeListAckCmd: the pages of a group's symbol list and
// trade-time list. Besides the page itself, each class gathers the whole list in its statics
// (m_s_pList and its counts) when the dispatcher calls Depack, and decodes a gathered list back
// from the client store with DecodeEx. The statics belong to the user-interface thread: only
// Depack, DecodeEx, ResetList and the dispatcher touch them, all on that thread.
#pragma once

#include <vector>

#include "platform/netmoor/AckCmdBase.h"
#include "platform/wire/SessionCommands.h"
#include "platform/wire/SessionListBuffer.h"

namespace vrm2 {

template <WORD Cmd, class T, class Buffer>
class CGroupListAckCmd : public CAckCmdBase {
 public:
  static constexpr WORD kCmd = Cmd;

  // A fresh object for DecodeEx.
  CGroupListAckCmd() : CAckCmdBase(Cmd, 0) {}
  // A page as the server sent it.
  CGroupListAckCmd(DWORD seq, wire::ListPage<T> page) : CAckCmdBase(Cmd, seq), page_(std::move(page)) {}

  // User-interface thread: appends this page to m_s_pList (created on the first page), adds its
  // records to m_s_uRevSize and sets m_s_uOffset to the page's next offset. False, nothing changed,
  // when this page was gathered already or the list cannot grow.
  bool Depack() {
    if (depacked_) return false;
    Buffer* list = m_s_pList ? m_s_pList : new Buffer();
    if (!list->Append(page_.list, page_.total)) {
      if (list != m_s_pList) delete list;
      return false;
    }
    m_s_pList = list;
    m_s_uRevSize += DWORD(page_.list.size());
    m_s_uOffset = page_.offset;
    depacked_ = true;
    return true;
  }

  // User-interface thread: takes the records of a gathered list (the bytes of a Buffer, read back
  // from the client store) as this object's list and sets m_s_uAllSize to the list's total. False
  // for a corrupted, truncated, foreign or older buffer; the statics are then untouched.
  bool DecodeEx(const BYTE* data, DWORD size) {
    std::vector<T> records;
    DWORD total = 0;
    if (!data || !Buffer::Parse(data, size, &records, &total)) return false;
    page_.list = std::move(records);
    page_.total = total;
    page_.finished = 1;
    page_.offset = 0;
    m_s_uAllSize = total;
    return true;
  }

  // The page's records (after DecodeEx: the whole list). Always true.
  bool GetList(std::vector<T>& out) const {
    out = page_.list;
    return true;
  }
  BYTE IsFinish() const { return page_.finished; }
  DWORD GetOffset() const { return page_.offset; }
  DWORD GetTotal() const { return page_.total; }

  // Frees the gathered list and zeroes the counts (a new login starts the list again).
  static void ResetList() {
    delete m_s_pList;
    m_s_pList = nullptr;
    m_s_uOffset = 0;
    m_s_uRevSize = 0;
    m_s_uAllSize = 0;
  }

  static inline Buffer* m_s_pList = nullptr;  // the list gathered so far, null before the first page
  static inline DWORD m_s_uOffset = 0;        // where the next page starts
  static inline DWORD m_s_uRevSize = 0;       // records gathered
  static inline DWORD m_s_uAllSize = 0;       // the total of the last list DecodeEx read

 private:
  wire::ListPage<T> page_;
  bool depacked_ = false;
};

class CGroupSymbolListAckCmd
    : public CGroupListAckCmd<wire::CMD_GROUP_SYMBOL_LIST, VRM2_DATA_SYMBOL, ProtocolGroupSymbolList> {
 public:
  using CGroupListAckCmd::CGroupListAckCmd;
};

class CGroupTradeTimeListAckCmd
    : public CGroupListAckCmd<wire::CMD_GROUP_TRADETIME_LIST, VRM2_TRADETIME_INFO, ProtocolGroupTradeTimeList> {
 public:
  using CGroupListAckCmd::CGroupListAckCmd;
};

}  // namespace vrm2
