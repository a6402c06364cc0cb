/*
 * Pins how a formula record is stored and read back, in the current layout and in the legacy one,
 * and the rules for copying it and looking up parameter values. Serialize handles both layouts and
 * picks one by a process-wide flag, which must be set before the call. WriteCurrent and
 * ReadCurrent switch the flag on for one call and off again afterwards, and the current-layout
 * tests go through them. GoldenRecord supplies a filled record that other tests alter before
 * writing it.
 */
#include <gtest/gtest.h>

#include "FormulaTestSupport.h"

namespace {

// The record of tests/fixtures/formula-record-current.hex: a distinct value in every field.
std::unique_ptr<CFormularContent> GoldenRecord() {
  auto r = std::make_unique<CFormularContent>();
  for (int i = 0; i < 8; ++i) {
    const auto k = std::size_t(i);
    r->paramMax[k] = 100.0f + float(i);
    r->paramMin[k] = -1.0f - float(i);
    r->paramDefault[k] = 10.0f + float(i);
    r->spareValues[k] = 0.5f + float(i);
    // The fractions used for the floats here are exact in binary, so comparing bytes or values
    // needs no tolerance.
    r->hLines[k] = 20.0f * float(i) + 1.25f;
  }
  // Reserved bytes hold their own offset in the numeric block: 0xA0 is 160, as in the field's
  // name, and 0xC8 below is 200. A shifted field then shows in the bytes. userTabFlag follows
  // suit, its lowest byte 0xD8 being 216.
  for (int k = 0; k < 8; ++k) r->reserved160[std::size_t(k)] = std::uint8_t(0xA0 + k);
  for (int j = 0; j < 16; ++j) r->periodEnabled[std::size_t(j)] = std::uint8_t(0x10 + j);
  // Four different bytes per integer, so a wrong byte order or two swapped neighbours can't go
  // unnoticed.
  r->isSystem = 0x11223344;
  r->isCommon = 0x55667788;
  r->hasPassword = 0x0A0B0C0D;
  r->onMainChart = 0xC4;
  r->paramCount = 3;
  r->reserved198 = 0xC6;
  r->hasStyleBlock = 1;
  for (int k = 0; k < 8; ++k) r->reserved200[std::size_t(k)] = std::uint8_t(0xC8 + k);
  r->useOverride = 0xD0;
  r->usesDeploy = 0xD1;
  r->reserved210 = {0xD2, 0xD3};
  r->saveMarker = 0x7A6B5C4D;
  r->userTabFlag = std::int32_t(0xDBDAD9D8u);
  for (int k = 0; k < 20; ++k) r->reserved220[std::size_t(k)] = std::uint8_t(0xDC + k);
  r->styleBlock = std::make_unique<FormulaStyleBlock>();
  for (int k = 0; k < 72; ++k) r->styleBlock->bytes[std::size_t(k)] = std::uint8_t(0x80 + k);
  // One row per parameter, to match paramCount = 3; with another number of rows none would be
  // written. Row 2, slot 5 holds 205.5.
  for (int row = 0; row < 3; ++row) {
    FormulaPeriodRow values;
    for (int j = 0; j < 16; ++j) values[std::size_t(j)] = float(row * 100 + j) + 0.5f;
    r->periodParams.push_back(values);
  }
  r->name = u"均线MA";
  r->password = u"pw";
  r->description = u"desc";
  r->paramGuide = u"guide";
  for (int i = 0; i < 8; ++i) r->paramName[std::size_t(i)] = FormatString(u"p%d", i);
  r->body = u"A:(H+L)/2;";
  r->explanation = u"expl";
  r->foreignText = u"fgn";
  r->lockedText = u"lck";
  r->spareText1 = u"s1";
  r->spareText2 = u"s2";
  r->category = u"cat";
  r->horizon = u"中期";
  r->spareText3 = u"s3";
  for (int l = 0; l < 3; ++l) {
    const auto k = std::size_t(l);
    r->descriptionByLang[k] = FormatString(u"d%d", l);
    r->paramGuideByLang[k] = FormatString(u"g%d", l);
    r->explanationByLang[k] = FormatString(u"e%d", l);
    r->categoryByLang[k] = FormatString(u"c%d", l);
  }
  return r;
}

// An archive made without a buffer stores, so Serialize writes here.
Bytes WriteCurrent(CFormularContent& r) {
  SetFormulaLayoutCurrent(true);
  CArchive ar;
  r.Serialize(ar);
  SetFormulaLayoutCurrent(false);
  return ar.Data();
}

// With `into`, the bytes are read over that object, which keeps what the caller set beforehand
// where the record has no say; the returned record is then a blank one.
std::unique_ptr<CFormularContent> ReadCurrent(const Bytes& bytes, CFormularContent* into = nullptr) {
  auto r = std::make_unique<CFormularContent>();
  SetFormulaLayoutCurrent(true);
  CArchive ar(bytes.data(), bytes.size());
  (into ? *into : *r).Serialize(ar);
  SetFormulaLayoutCurrent(false);
  return r;
}

TEST(FormularContent, CurrentLayoutMatchesTheGoldenBytes) {
  const Bytes golden = ReadHexFixture("formula-record-current.hex");
  ASSERT_EQ(golden.size(), 834u);
  auto record = GoldenRecord();
  EXPECT_EQ(WriteCurrent(*record), golden);

  // Reads the fixture, not the bytes just written, so an error made alike in writing and reading
  // can't cancel out.
  auto back = ReadCurrent(golden);
  EXPECT_TRUE(*back == *record);
  // Compared one by one, so these fields are covered whatever operator== looks at.
  EXPECT_EQ(back->userTabFlag, record->userTabFlag);
  EXPECT_EQ(back->reserved220, record->reserved220);
  EXPECT_EQ(back->styleBlock->bytes, record->styleBlock->bytes);
}

// The strip's user-tab flag has a field of its own: it round-trips without touching the first
// parameter's upper bound, and a record written before it existed reads as not flagged.
TEST(FormularContent, UserTabFlagIsAFieldOfItsOwn) {
  const struct {
    bool flagged;
    float firstBound;
  } cases[] = {{true, 100.0f}, {false, 100.0f}, {true, 0.0f}};
  for (const auto& c : cases) {
    auto record = GoldenRecord();
    // GoldenRecord leaves a non-zero pattern here, so it is cleared before the flag is set.
    record->userTabFlag = 0;
    record->paramMax[0] = c.firstBound;
    record->SetOnUserTab(c.flagged);
    auto back = ReadCurrent(WriteCurrent(*record));
    EXPECT_EQ(back->IsOnUserTab(), c.flagged) << c.flagged << " " << c.firstBound;
    EXPECT_EQ(back->paramMax[0], c.firstBound);
  }
  // Bytes 216-219 of the numeric block are zero in records written before the flag.
  auto old = GoldenRecord();
  old->userTabFlag = 0;
  old->paramMax[0] = 7.0f;  // a bound the old rule would have taken for the flag
  EXPECT_FALSE(ReadCurrent(WriteCurrent(*old))->IsOnUserTab());
}

TEST(FormularContent, PeriodRowsThatDoNotMatchTheCountAreRebuiltFromTheDefaults) {
  auto r = MakeRecord(u"X");
  r->paramCount = 3;
  r->paramDefault = {4, 5, 6};
  // Two rows for three parameters: the mismatch that makes the writer drop the rows.
  r->periodParams.assign(2, FormulaPeriodRow{});
  const Bytes bytes = WriteCurrent(*r);
  // After the numeric block, the stamp and the style flag (no block): n = 0 and no rows.
  EXPECT_EQ(bytes[240 + 4 + 1], 0);
  EXPECT_EQ(bytes[240 + 4 + 1 + 1], 0xFF);  // the name's tag follows at once

  auto back = ReadCurrent(bytes);
  ASSERT_EQ(back->periodParams.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each slot of a rebuilt row gets that parameter's default, so row 1 is 5 throughout.
    for (float v : back->periodParams[std::size_t(i)]) EXPECT_EQ(v, r->paramDefault[std::size_t(i)]);
  }
}

TEST(FormularContent, OverrideValuesOutsideTheBoundsFallBackToTheDefault) {
  auto r = MakeRecord(u"X");
  r->paramCount = 2;
  r->paramMin = {1, 1};
  r->paramMax = {10, 10};
  r->paramDefault = {5, 6};
  const Bytes bytes = WriteCurrent(*r);

  CFormularContent into;
  // Set before reading, since the check runs during the load against the bounds just read: 7 lies
  // within 1 to 10 and stays, 99 does not and becomes the default 6.
  into.overrideValue = {7, 99};  // inside, above the maximum
  ReadCurrent(bytes, &into);
  EXPECT_EQ(into.overrideValue[0], 7);
  EXPECT_EQ(into.overrideValue[1], 6);
}

TEST(FormularContent, LegacyLayoutReadsItsOwnFieldOrder) {
  CArchive ar;
  // Writes bare floats with no count, so the length of each list is part of the layout: four per
  // parameter array, seven for hLines. One value more or less would shift all that follows.
  auto f = [&](std::initializer_list<float> values) {
    for (float v : values) ar << v;
  };
  ar << CString(u"foreign");
  f({1, 2, 3, 4});  // paramDefault
  ar << CString(u"legacy description") << CString(u"A:C;") << CString(u"notes");
  ar << BYTE(1) << std::int32_t(1) << std::int32_t(0) << std::int32_t(1);  // main chart, common, password, system
  f({10, 20, 30, 40});  // paramMax
  f({0, 0, 0, -1});     // paramMin
  // The record's name, then four parameter names, the last two empty.
  ar << CString(u"OLD") << CString(u"n") << CString(u"m") << CString(u"") << CString(u"");
  ar << BYTE(2) << CString(u"secret") << BYTE(0x5A);
  f({20, 50, 80, -1.0e21f, 0, 0, 0});  // hLines
  ar << CString(u"locked");
  f({9, 8, 7, 6});  // spareValues
  const Bytes bytes = ar.Data();

  CFormularContent r;
  SetFormulaLayoutCurrent(false);
  CArchive in(bytes.data(), bytes.size());
  r.Serialize(in);
  // Nothing left over shows that the reader took exactly the fields written above.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(r.name, CString(u"OLD"));
  EXPECT_EQ(r.foreignText, CString(u"foreign"));
  EXPECT_EQ(r.description, CString(u"legacy description"));
  EXPECT_EQ(r.body, CString(u"A:C;"));
  EXPECT_EQ(r.explanation, CString(u"notes"));
  EXPECT_EQ(r.onMainChart, 1);
  EXPECT_EQ(r.isCommon, 1);
  EXPECT_EQ(r.hasPassword, 0);
  EXPECT_EQ(r.paramDefault[3], 4);
  EXPECT_EQ(r.paramMax[2], 30);
  EXPECT_EQ(r.paramMin[3], -1);
  EXPECT_EQ(r.paramName[1], CString(u"m"));
  EXPECT_EQ(r.paramCount, 2);
  EXPECT_EQ(r.password, CString(u"secret"));
  EXPECT_EQ(r.reserved198, 0x5A);
  EXPECT_EQ(r.hLines[2], 80);
  EXPECT_EQ(r.lockedText, CString(u"locked"));
  EXPECT_EQ(r.spareValues[0], 9);
  // This layout carries no period rows, and loading doesn't build them from paramCount = 2.
  EXPECT_TRUE(r.periodParams.empty());
}

TEST(FormularContent, CopyLeavesThePerLanguageTextsBehind) {
  auto source = GoldenRecord();
  CFormularContent copy;
  copy.CopyFrom(source.get());
  EXPECT_EQ(copy.name, source->name);
  EXPECT_EQ(copy.periodParams.size(), 3u);
  EXPECT_EQ(copy.styleBlock->bytes, source->styleBlock->bytes);
  EXPECT_EQ(copy.userTabFlag, source->userTabFlag);
  EXPECT_EQ(copy.reserved220, source->reserved220);
  EXPECT_EQ(copy.category, source->category);
  // CopyFrom is no full clone: code that needs the per-language texts must carry them over itself.
  EXPECT_TRUE(copy.categoryByLang[0].IsEmpty());
  EXPECT_FALSE(copy == *source);
}

TEST(FormularContent, ParameterValueByOverridePeriodRowOrDefault) {
  CFormularContent r;
  r.paramCount = 2;
  r.paramDefault = {5, 6};
  r.overrideValue = {50, 60};
  FormulaPeriodRow row;
  // Each slot holds 100 plus its index, so an expected value names the slot: 106 for period kind
  // 37 means slot 6.
  for (int j = 0; j < 16; ++j) row[std::size_t(j)] = float(100 + j);
  r.periodParams = {row};  // a row for parameter 0 only

  struct Case {
    BYTE useOverride;
    int index;
    int periodKind;
    float value;
  };
  const Case cases[] = {
      {1, 1, 5, 60},   // override
      {0, 0, 35, 100},  // slot 0
      {0, 0, 36, 101},
      {0, 0, 37, 106},
      {0, 0, 5, 108},
      {0, 0, 15, 113},
      {0, 0, 8, 114},
      {0, 0, 0, 100},   // ticks: not in the table, slot 0
      {0, 0, 99, 100},
      {0, 1, 5, 6},     // no row: the default
      {0, 8, 5, 0},     // no such parameter
  };
  // The order tried is override, period row, default. Index 8 is past the eight parameters and
  // gives 0.
  for (const Case& c : cases) {
    r.useOverride = c.useOverride;
    EXPECT_EQ(GetFormulaParamValue(c.index, c.periodKind, &r), c.value) << c.index << " " << c.periodKind;
  }
}

TEST(FormularContent, NamesThatOtherSubsystemsRead) {
  CFormularContent r;
  r.explanation = u"notes";
  r.description = u"second";
  EXPECT_TRUE(r.IsEnabled());
  EXPECT_FALSE(r.IsHidden());
  EXPECT_EQ(r.GetType(), 0);
  EXPECT_EQ(r.GetNotes(), CString(u"notes"));
  EXPECT_EQ(r.GetSecondText(), CString(u"second"));
  // A new record counts as enabled. With only slot 14 on it does not, and slot 2 brings it back;
  // GetType has by then gone from 0 to 1.
  r.periodEnabled.fill(0);
  r.periodEnabled[14] = 1;  // a slot no dialog shows
  EXPECT_FALSE(r.IsEnabled());
  r.periodEnabled[2] = 1;
  EXPECT_TRUE(r.IsEnabled());
  EXPECT_EQ(r.GetType(), 1);
}

TEST(FormularContent, DeployFlagFollowsTheBody) {
  CFormularContent r;
  r.body = u"X:DEPLOYSUM(C,1);";
  EXPECT_EQ(r.UpdateDeployFlag(), 1);
  // The flag is worked out anew from the body at each call, so it also goes back to 0 once the
  // DEPLOY function is gone.
  r.body = u"X:MA(C,5);";
  EXPECT_EQ(r.UpdateDeployFlag(), 0);
}

}  // namespace
