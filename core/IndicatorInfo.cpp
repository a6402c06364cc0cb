/*
 * A constant table of indicator rows built by two small helpers, and a lookup that walks it from
 * the top. A caller gets a pointer to a row of the table itself, not a copy, so it stays valid for
 * the whole run and must not be deleted.
 */
#include "core/IndicatorInfo.h"

namespace {
// Rows made here have no fixed scale: level count 0 goes with a null level pointer, so test the
// count before reading levels.
constexpr IndicatorInfo Row(const char16_t* name, int a, int b) { return {name, a, b, 0, nullptr}; }
constexpr IndicatorInfo Levelled(const char16_t* name) { return {name, 0, 2, 5, IndicatorLevels}; }
}  // namespace

// The row count must match kIndicatorInfoCount: one row too many does not compile, but a missing
// one leaves a zeroed entry at the end with a null name, which the lookup would then compare
// against.
const std::array<IndicatorInfo, kIndicatorInfoCount> IndicatorInfoTable = {
    Row(u"DDI", 2, 4),     Row(u"DMI", 0, 2),      Row(u"DMA", -1, -1),   Row(u"MACD", -1, -1),
    Row(u"MTM", -1, -1),   Row(u"PRICEOSC", 1, 2), Row(u"STD", 2, 4),     Row(u"TRIX", 2, 4),
    Row(u"VMACD", 0, 2),   Row(u"BIAS", 1, 2),     Row(u"B3612", -1, -1), Row(u"CCI", 0, 2),
    Row(u"DBCD", 3, 4),    Row(u"DPO", 2, 4),      Levelled(u"KD"),       Levelled(u"KDJ"),
    Levelled(u"LW&R"),     Row(u"SI", 0, 2),       Row(u"ROC", 0, 2),     Levelled(u"RSI"),
    Levelled(u"SLOWKD"),   Row(u"SRDM", 2, 4),     Row(u"VROC", 0, 2),    Levelled(u"VRSI"),
    Levelled(u"W&R"),      Row(u"ARBR", 0, 2),     Row(u"CR", 0, 2),      Row(u"PSY", 2, 2),
    Row(u"VR", 0, 2),      Row(u"ASI", -1, -1),    Row(u"OBV", 0, 2),     Row(u"PVT", 0, 2),
    Row(u"SOBV", 0, 2),    Row(u"WVAD", 0, 2),     Row(u"AMOUNT", 0, 2),  Levelled(u"MFI"),
    Row(u"OI", 0, 2),      Row(u"VOL", 0, 2),      Row(u"ATR", -1, -1),   Row(u"AD", 0, 2),
    Row(u"MI", -1, -1),    Row(u"MICD", -1, -1),   Row(u"RC", 1, 2),      Row(u"RCCD", 2, 4),
    Row(u"SRMI", 2, 4),    Row(u"ZDZB", 2, 4),     Row(u"QHLSR", 1, 2),   Row(u"QSS", 3, 4),
    Row(u"SHORT", 0, 2),   Row(u"LONG", 0, 2),     Row(u"BDDTQ", 2, 3),
};

const IndicatorInfo* FindIndicatorInfo(const CString& name) {
  for (const IndicatorInfo& row : IndicatorInfoTable)
    if (name == row.name) return &row;
  return nullptr;
}
