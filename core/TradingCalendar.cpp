/*
 * Loads the day tables of the product groups for winter and summer and answers which table a
 * product code falls under. LoadTimeZones walks the XML season by season and LoadSeason group by
 * group, with LoadUptrendNode appending the day entries. Afterwards every lookup by code goes
 * through FindList, and DayBoundaryOf adds the fixed default hours. Loading must come before the
 * lookups, which otherwise find empty tables. GetDstWindow stands apart: it works from the C
 * library's local time and uses no table.
 */
#include "core/TradingCalendar.h"

#include <ctime>
#include <string_view>

#include "core/XmlDocument.h"
#include "platform/win/Clock.h"
#include "platform/win/CrtNumbers.h"

namespace {

// These are the element names in the XML and are indexed by Group, so the order must match the
// enum.
const char16_t* const kGroupNames[CTradingCalendar::kGroupCount] = {
    u"FX", u"Gold", u"CNH", u"USDX", u"USOIL", u"UKOIL", u"GoldX", u"CIF", u"HSI", u"SSI", u"ES", u"YM", u"NQ"};

// Groups whose code text is kept: the product codes are listed in it.
bool KeepsCodeText(int group) {
  // FindList searches the code texts of the same five groups; change both sets together.
  return group == CTradingCalendar::FX || group == CTradingCalendar::Gold || group == CTradingCalendar::CNH ||
         group == CTradingCalendar::USDX || group == CTradingCalendar::GoldX;
}

bool StartsWith(const CString& s, std::u16string_view prefix) {
  // substr stops at the end of the text, so a code shorter than the prefix simply compares
  // unequal.
  return std::u16string_view(s.Str()).substr(0, prefix.size()) == prefix;
}

// GetList and GetCodeText return references, so an index out of range needs an object that
// outlives the call.
const std::vector<DayBoundary> kNoList;
const CString kNoCode;

}  // namespace

const char16_t* CTradingCalendar::GroupName(int group) {
  return group >= 0 && group < kGroupCount ? kGroupNames[group] : u"";
}

void ParseTimeText(const CString& text, std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second) {
  if (text.GetLength() < 8) return;
  // For "21:30:05" the rest is "30:05", which gives minute 30 and second 5. The numbers are not
  // range-checked: "99:00:00" gives hour 99.
  CString rest = text.Mid(3);
  hour = std::uint8_t(_wtoi(text.Left(2)));
  minute = std::uint8_t(_wtoi(rest.Left(2)));
  second = std::uint8_t(_wtoi(rest.Right(2)));
}

void LoadUptrendNode(CXmlDocument& xml, const char16_t* group, std::vector<DayBoundary>& list, CString& code) {
  if (!xml.FindElement(group)) return;
  code = xml.GetAttribute(u"code");
  xml.IntoElement();
  // The search is tied to this parent, so day elements of the following groups are not picked up.
  // Each step continues behind the previous day, and 0 ends the loop.
  const int parent = xml.GetParentPos();
  for (int day = xml.FindElementUnder(parent, 0, u"day"); day; day = xml.FindElementUnder(parent, day, u"day")) {
    DayBoundary d;
    ParseTimeText(xml.GetAttribute(u"UPTREND"), d.uptrendHour, d.uptrendMinute, d.uptrendSecond);
    d.week = std::uint8_t(_wtoi(xml.GetAttribute(u"week")));
    ParseTimeText(xml.GetAttribute(u"open"), d.openHour, d.openMinute, d.openSecond);
    ParseTimeText(xml.GetAttribute(u"close"), d.closeHour, d.closeMinute, d.closeSecond);
    ParseTimeText(xml.GetAttribute(u"UPTREND2"), d.uptrend2Hour, d.uptrend2Minute, d.uptrend2Second);
    list.push_back(d);
  }
  // Back to the level of the group elements, where LoadSeason looks for the next group.
  xml.OutOfElement();
}

void CTradingCalendar::LoadSeason(CXmlDocument& xml, bool summer) {
  for (int g = 0; g < kGroupCount; ++g) {
    // Fresh for each group, so a missing group stores an empty code text and not that of the group
    // before. The lists are appended to, so a second load would double their entries.
    CString code;
    LoadUptrendNode(xml, kGroupNames[g], m_lists[summer][g], code);
    if (KeepsCodeText(g)) m_codes[summer][g] = code;
  }
}

void CTradingCalendar::LoadTimeZones(int langType) {
  static const char16_t* const kFiles[] = {u"config\\gamename.xml", u"config\\gamename1.xml",
                                           u"config\\gamename2.xml"};
  if (langType < 0 || langType > 2) return;
  CXmlDocument xml;
  if (!CXmlDocument::LoadFile(kFiles[langType], xml.DocText(), &xml.ResultText())) return;
  xml.Parse();
  // Each FindElement searches forward only: WINTER, SUMMER and HISTORY must stand in this order.
  if (!xml.FindElement(u"TIMEZONE")) return;
  xml.IntoElement();
  if (xml.FindElement(u"WINTER")) {
    xml.IntoElement();
    LoadSeason(xml, false);
    xml.OutOfElement();
  }
  if (xml.FindElement(u"SUMMER")) {
    xml.IntoElement();
    LoadSeason(xml, true);
    xml.OutOfElement();
  }
  if (xml.FindElement(u"HISTORY")) {
    // Only the low 32 bits are kept: 2147483648 becomes -2147483648.
    m_nHistoryTime = int(std::uint32_t(std::uint64_t(_wtoi64(xml.GetAttribute(u"time")))));
  }
}

// Returns a pointer into m_lists, or null when no rule fits; a group without entries gives a
// non-null, empty list. MapSymbolAlias therefore empties the caller's list in that case, while
// DayBoundaryOf falls back to its defaults.
const std::vector<DayBoundary>* CTradingCalendar::FindList(const CString& code, bool summer) const {
  // An empty code would be found in every code text; it belongs to no group.
  if (code.IsEmpty()) return nullptr;
  const std::vector<DayBoundary>* found = nullptr;
  // Later rules override earlier ones.
  for (int g : {FX, Gold, CNH, USDX, GoldX}) {
    // The code counts as listed wherever it occurs in the text, also as part of a longer code.
    if (m_codes[summer][g].Find(code.GetString()) >= 0) found = &m_lists[summer][g];
  }
  // A code containing "CLWTI" skips both oil rules and keeps the group its code text gave. "CLZ5"
  // goes to USOIL, whatever was found before.
  if (code.Find(u"CLWTI") < 0) {
    if (StartsWith(code, u"CL") || StartsWith(code, u"USOil")) found = &m_lists[summer][USOIL];
    else if (StartsWith(code, u"B") || StartsWith(code, u"UKOil")) found = &m_lists[summer][UKOIL];
  }
  static const struct {
    std::u16string_view prefix;
    Group group;
  } kIndices[] = {{u"CHINA300", CIF}, {u"HK50", HSI}, {u"JPN225", SSI}, {u"SP500", ES}, {u"DJ30", YM}, {u"Tech100", NQ}};
  for (const auto& index : kIndices) {
    if (StartsWith(code, index.prefix)) {
      found = &m_lists[summer][index.group];
      break;
    }
  }
  return found;
}

void CTradingCalendar::MapSymbolAlias(const CString& code, std::vector<DayBoundary>& list, bool summer) const {
  if (const auto* found = FindList(code, summer)) list = *found;
}

void CTradingCalendar::DayBoundaryOf(const CString& code, int week, bool summer, int defaultHour, int& uptrendHour,
                                     int& uptrendMinute, int& uptrend2Hour, int& uptrend2Minute) const {
  if (const auto* list = FindList(code, summer)) {
    // The first entry for the week wins. Without a list, or without that week in it, control falls
    // through to the defaults.
    for (const DayBoundary& d : *list) {
      if (d.week == week) {
        uptrendHour = d.uptrendHour;
        uptrendMinute = d.uptrendMinute;
        uptrend2Hour = d.uptrend2Hour;
        uptrend2Minute = d.uptrend2Minute;
        return;
      }
    }
  }
  uptrendHour = uptrend2Hour = defaultHour;
  uptrendMinute = uptrend2Minute = 0;
}

void CTradingCalendar::GetSummerDayBoundary(const CString& code, int week, int& uptrendHour, int& uptrendMinute,
                                            int& uptrend2Hour, int& uptrend2Minute) const {
  DayBoundaryOf(code, week, true, 3, uptrendHour, uptrendMinute, uptrend2Hour, uptrend2Minute);
}

void CTradingCalendar::GetWinterDayBoundary(const CString& code, int week, int& uptrendHour, int& uptrendMinute,
                                            int& uptrend2Hour, int& uptrend2Minute) const {
  DayBoundaryOf(code, week, false, 4, uptrendHour, uptrendMinute, uptrend2Hour, uptrend2Minute);
}

const std::vector<DayBoundary>& CTradingCalendar::GetList(bool summer, int group) const {
  return group >= 0 && group < kGroupCount ? m_lists[summer][group] : kNoList;
}

const CString& CTradingCalendar::GetCodeText(bool summer, int group) const {
  return group >= 0 && group < kGroupCount ? m_codes[summer][group] : kNoCode;
}

void GetDstWindow(__time64_t t, int& start, int& end) {
  std::tm local{};
  if (_localtime64_s(&local, &t) != 0) return;
  // The local midnight of the `nth` Sunday among days 1-28 of `month`, or -1.
  auto nthSunday = [&](int month, int nth) -> __time64_t {
    // _mktime64 fills in tm_wday; without the call every day would look like a Sunday. nth is
    // counted down on Sundays only. In March 2024 the Sundays begin on the 3rd, so nth = 2 stops
    // at the 10th.
    for (int day = 1; day <= 28; ++day) {
      std::tm tm{};
      tm.tm_year = local.tm_year;
      tm.tm_mon = month;
      tm.tm_mday = day;
      tm.tm_isdst = -1;  // left to the library
      __time64_t midnight = _mktime64(&tm);
      if (midnight != -1 && tm.tm_wday == 0 && --nth == 0) return midnight;
    }
    return -1;
  };
  // tm_mon counts from 0: 2 is March and 10 is November. The results are narrowed to int, which
  // holds times up to January 2038.
  __time64_t s = nthSunday(2, 2), e = nthSunday(10, 1);
  if (s != -1) start = int(s);
  if (e != -1) end = int(e);
}
