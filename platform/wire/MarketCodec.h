// The field lists of every record and payload of the market-data protocol, in wire order. With
// Codec.h they give Encode/Decode for each of them; the market-data libraries decode the servers'
// frames with them and the demo broker the libraries' requests.
#pragma once

#include "platform/wire/Codec.h"
#include "platform/wire/MarketMessages.h"

namespace wire {

// --- records of the callbacks

template <class IO, Is<MarketQuoteRecord> R>
void Fields(IO& io, R& r) {
  // The order of these calls is the wire format. Values go out one at a time, so padding in the
  // struct never travels, but moving, adding or dropping a call changes the bytes for both
  // directions and needs the other end to change too.
  io(r.prevClose); io(r.open); io(r.high); io(r.low); io(r.last); io(r.curVolume); io(r.volume);
  io(r.amount); io(r.change); io(r.buyPrice); io(r.sellPrice); io(r.valueA); io(r.valueB); io(r.time);
  io(r.precedence); io(r.reserved60); io(r.extra1); io(r.extra2); io(r.extra3); io(r.extra4);
  io(r.extra5); io(r.reserved84); io(r.kind2Status); io(r.typeKey); io(r.codeId); io(r.tail);
}

// Is<> admits exactly this type, const when writing and mutable when reading. A record derived
// from it would not match and needs a Fields overload of its own.
template <class IO, Is<KLinePacketBar> R>
void Fields(IO& io, R& r) {
  io(r.time); io(r.open); io(r.high); io(r.low); io(r.close); io(r.volume); io(r.amount);
}

template <class IO, Is<TickRecord> R>
void Fields(IO& io, R& r) {
  io(r.time); io(r.price); io(r.volume);
  // The loop variable has to be a reference: the reader stores into the array through it. No count
  // is sent, so the array's size is part of the format.
  for (auto& b : r.kept) io(b);
  io(r.index);
}

template <class IO, Is<UptrendPacketPoint> R>
void Fields(IO& io, R& r) {
  io(r.time); io(r.price); io(r.average); io(r.volume);
}

template <class IO, Is<DictRecord> R>
void Fields(IO& io, R& r) {
  io(r.codeId);
  for (auto& b : r.typeKey) io(b);
  io(r.reserved7); io(r.priceDigits); io(r.attributeWord); io(r.reserved14); io(r.attributeA);
  // FixedWide takes the width from the array's type, so resizing one of these arrays changes which
  // texts a reader accepts. The record's length varies with its texts: an empty one takes 2 bytes,
  // a three-letter one 8.
  io(r.attributeB); io(FixedWide(r.code)); io(FixedWide(r.nameSc)); io(FixedWide(r.nameTc));
  io(FixedWide(r.nameEn)); io(r.visibilityMask);
}

template <class IO, Is<SpreadEntry> R>
void Fields(IO& io, R& r) {
  for (auto& b : r.data) io(b);
}

// Only the counted entries of each group travel; the rest of a group reads as zeros.
template <class IO, Is<SpreadInfoMessage> R>
void Fields(IO& io, R& r) {
  for (auto& key : r.groupKeys) io(key);
  io(r.reserved6);
  // The counts travel ahead of the entries because the reader needs them as loop bounds below.
  for (auto& count : r.counts) io(count);
  io(r.reserved14);
  for (int g = 0; g < SpreadInfoMessage::kGroups; ++g) {
    // When reading, this count has just come off the wire and is about to index a fixed array, so
    // it is checked before the group's first entry. The writer runs the same test and fails
    // instead of reading past the array.
    if (r.counts[g] > SpreadInfoMessage::kEntriesPerGroup) {
      io.Fail();
      return;
    }
    for (int i = 0; i < r.counts[g]; ++i) io(r.entries[g][i]);
  }
}

template <class IO, Is<FinanceEntry> R>
void Fields(IO& io, R& r) {
  // The nested block is written out inline with no prefix of its own, so its fields are part of
  // this record's order.
  for (auto& v : r.block.values) io(v);
  io(r.block.turnoverDivisor); io(r.block.peDivisor); io(r.block.reserved36); io(r.reserved40);
  io(r.codeId);
}

template <class IO, Is<BourseInfoEntry> R>
void Fields(IO& io, R& r) {
  for (auto& b : r.record.data) io(b);
  io(r.key);
}

// Both halves travel at full array length without a count, so unused places are sent as well.
template <class IO, Is<BuySellRecord> R>
void Fields(IO& io, R& r) {
  io(r.codeId); io(r.flags);
  for (auto& b : r.firstHalf) io(b);
  for (auto& b : r.secondHalf) io(b);
}

template <class IO, Is<CodeRecord> R>
void Fields(IO& io, R& r) {
  io(r.codeId);
  for (auto& b : r.reserved4) io(b);
  io(r.dayStartMinutes);
  for (auto& b : r.reserved22) io(b);
}

// Three commands share this layout: the nominal, fair and jiesuan price pushes. A change here
// alters them all.
template <class IO, Is<PriceNotifyRecord> R>
void Fields(IO& io, R& r) { io(r.codeId); io(r.value1); io(r.value2); }

template <class IO, Is<MarketStateRecord> R>
void Fields(IO& io, R& r) { io(r.kind); io(r.state); }

template <class IO, Is<NetFlowRecord> R>
void Fields(IO& io, R& r) { io(r.total); io(r.current); }

// Five pushes carry this record, among them the server time and the package number, so the frame's
// command alone tells what the value means.
template <class IO, Is<ValueRecord> R>
void Fields(IO& io, R& r) { io(r.value); }

// --- requests

template <class IO, Is<MarketPageRequest> R>
void Fields(IO& io, R& r) {
  io(r.requestId); io(r.typeKey); io(r.sortKey); io(r.order); io(r.firstRow); io(r.count);
}

template <class IO, Is<ZiXuanEntry> R>
void Fields(IO& io, R& r) { io(r.codeId); io(r.typeKey); }

template <class IO, Is<UptrendRequest> R>
void Fields(IO& io, R& r) {
  io(r.requestId); io(r.typeKey); io(r.codeId); io(r.dayKey); io(r.days); io(r.reserved18);
}

template <class IO, Is<KLineRequest> R>
void Fields(IO& io, R& r) {
  io(r.requestId); io(r.typeKey); io(r.codeId); io(r.startTime); io(r.count); io(r.reserved18);
  io(r.klineType); io(r.newestTime);
}

template <class IO, Is<TickRequest> R>
void Fields(IO& io, R& r) {
  io(r.requestId); io(r.typeKey); io(r.codeId); io(r.position); io(r.count); io(r.newestIndex);
  io(r.firstIndex);
}

// The id to cancel is also the frame's sequence, so a sender has to keep the two equal.
template <class IO, Is<CancelRecord> R>
void Fields(IO& io, R& r) { io(r.cancelWord); io(r.codeId); io(r.requestId); }

template <class IO, Is<ClearDataRequest> R>
void Fields(IO& io, R& r) { io(r.dataKind); io(r.klineType); io(r.codeId); }

template <class IO, Is<MarketLoginRequest> R>
void Fields(IO& io, R& r) { io(r.userName); }

// The cap limits how many entries are accepted, not how the count is sent, which is still 4 bytes.
// Capped binds a const list for the writer and a mutable one for the reader, so one line serves
// both.
template <class IO, Is<ZiXuanMessage> R>
void Fields(IO& io, R& r) { io(r.requestId); io(Capped(r.entries, kMaxWordCount)); }

// A list above the cap fails the whole record; it is not cut to fit.
template <class IO, Is<SubscribeMessage> R>
void Fields(IO& io, R& r) { io(r.reserved); io(Capped(r.codes, std::size_t(SubscribeList::kMaxCodes))); }

// --- answers and pushes with lists

template <class IO, Is<MarketLoginResult> R>
void Fields(IO& io, R& r) { io(r.state); io(r.userType); }

template <class IO, Is<MarketPageMessage> R>
void Fields(IO& io, R& r) {
  io(r.typeKey); io(r.sortKey); io(r.order); io(r.firstRow); io(r.notify); io(Capped(r.rows, kMaxWordCount));
}

// The bars have no cap of their own here. A reader is held by the bytes left in the payload, and
// in a frame those are at most 4 MiB.
template <class IO, Is<KLineMessage> R>
void Fields(IO& io, R& r) { io(r.codeId); io(r.klineType); io(r.order); io(r.bars); }

template <class IO, Is<TickMessage> R>
void Fields(IO& io, R& r) { io(r.codeId); io(r.reserved); io(r.ticks); }

// The kept values sit between the head and the points with no count, so the point count is found
// only after the whole array has been read.
template <class IO, Is<UptrendMessage> R>
void Fields(IO& io, R& r) {
  io(r.codeId); io(r.dayKey); io(r.prevClose);
  for (auto& v : r.kept) io(v);
  io(r.points);
}

template <class IO, Is<DictMessageData> R>
void Fields(IO& io, R& r) { io(r.records); }

template <class IO, Is<FinanceMessageData> R>
void Fields(IO& io, R& r) { io(Capped(r.entries, kMaxWordCount)); }

template <class IO, Is<BourseMessage> R>
void Fields(IO& io, R& r) { io(Capped(r.entries, kMaxWordCount)); }

}  // namespace wire
