// Shared pieces of the formula run tests: hex fixtures, a bar fixture, a hand-built record, a set
// file assembled from records, and the fake services (texts by id, account, language).
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaServices.h"
#include "formula/FormulaTexts.h"
#include "formula/FormularContent.h"
#include "marketdata/KLineBar.h"
#include "platform/win/Archive.h"

using Bytes = std::vector<std::uint8_t>;

// The bytes of tests/fixtures/<name>: hex pairs, "#" comments to the end of the line.
inline Bytes ReadHexFixture(const std::string& name) {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/" + name);
  Bytes bytes;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::string digits;
    for (char ch : line)
      if (std::isxdigit(static_cast<unsigned char>(ch))) digits += ch;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      bytes.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Texts by id name their id ("text 5108"); the account is "trader", the language settable.
inline int g_testLanguage = 0;
inline CString TestText(UINT id) { return FormatString(u"text %u", id); }
inline void UseTestServices() {
  SetFormulaTextLoader(&TestText);
  g_testLanguage = 0;
  SetFormulaServices({[] { return CString(u"trader"); }, [] { return g_testLanguage; }});
}

// A plain record with a name, a body and the three language copies of its texts.
inline std::unique_ptr<CFormularContent> MakeRecord(const CString& name, const CString& body = u"A:C;") {
  auto r = std::make_unique<CFormularContent>();
  r->name = name;
  r->body = body;
  for (int l = 0; l < 3; ++l) {
    r->descriptionByLang[std::size_t(l)] = FormatString(u"%s desc %d", name, l);
    r->categoryByLang[std::size_t(l)] = FormatString(u"cat %d", l);
  }
  return r;
}

// A set file: version, the layout marker (when `marked`), the count and the records as given.
inline Bytes SetFile(const std::vector<const CFormularContent*>& records, bool marked = true,
                     std::int32_t version = 0) {
  SetFormulaLayoutCurrent(marked);
  CArchive ar;
  ar << version;
  if (marked) ar << std::int32_t(-1);
  ar << std::int32_t(records.size());
  for (const CFormularContent* r : records) ar.WriteObject(r);
  SetFormulaLayoutCurrent(false);
  return ar.Data();
}

// 40 bars, one a minute from 2024-03-05 00:00 UTC: rising opens, closes above, below and equal to
// the open in turn, integer volume -1 on every fifth bar.
inline std::vector<KLineBar> FortyBars() {
  std::vector<KLineBar> bars(40);
  for (int i = 0; i < 40; ++i) {
    KLineBar& b = bars[std::size_t(i)];
    b.time = 1709596800u + std::uint32_t(i) * 60;
    b.open = 10.0f + float(i);
    b.close = b.open + 0.5f * float(i % 3 - 1);
    b.high = std::max(b.open, b.close) + 1.0f;
    b.low = std::min(b.open, b.close) - 1.0f;
    b.volume = 100.0f + float(i);
    b.amount = 1000.0f + 10.0f * float(i);
    b.intVolume = i % 5 == 0 ? -1 : 100 + i;
  }
  return bars;
}
