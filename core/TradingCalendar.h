// CTradingCalendar: the product-group trading-day tables read from config\gamename*.xml at start-up.
// CConfig owns one and forwards to it; the market-data side asks it where a product's day begins.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/String.h"

class CXmlDocument;

// One day of a calendar list; fields the file does not give stay 0.
struct DayBoundary {
  std::uint8_t uptrendHour = 0;
  std::uint8_t uptrendMinute = 0;
  std::uint8_t uptrendSecond = 0;
  std::uint8_t uptrend2Hour = 0;
  std::uint8_t uptrend2Minute = 0;
  std::uint8_t uptrend2Second = 0;
  std::uint8_t week = 0;
  std::uint8_t openHour = 0;
  std::uint8_t openMinute = 0;
  std::uint8_t openSecond = 0;
  std::uint8_t closeHour = 0;
  std::uint8_t closeMinute = 0;
  std::uint8_t closeSecond = 0;

  bool operator==(const DayBoundary&) const = default;
};

class CTradingCalendar {
 public:
  // The product groups, in the order the file is read.
  enum Group { FX, Gold, CNH, USDX, USOIL, UKOIL, GoldX, CIF, HSI, SSI, ES, YM, NQ, kGroupCount };
  static const char16_t* GroupName(int group);

  // Reads config\gamename.xml, gamename1.xml or gamename2.xml for interface language 0, 1 or 2
  // (the text library's language type); any other language reads nothing. A missing or broken file
  // leaves the lists empty. Called once at start-up.
  void LoadTimeZones(int langType);

  // Replaces `list` by a copy of the list of the group the product code belongs to in that season;
  // leaves `list` as it was when no group fits.
  void MapSymbolAlias(const CString& code, std::vector<DayBoundary>& list, bool summer) const;

  // The uptrend and uptrend2 hour and minute of the first entry for `week` of the product's list;
  // 3:00 and 3:00 (summer) or 4:00 and 4:00 (winter) when there is none.
  void GetSummerDayBoundary(const CString& code, int week, int& uptrendHour, int& uptrendMinute,
                            int& uptrend2Hour, int& uptrend2Minute) const;
  void GetWinterDayBoundary(const CString& code, int week, int& uptrendHour, int& uptrendMinute,
                            int& uptrend2Hour, int& uptrend2Minute) const;

  const std::vector<DayBoundary>& GetList(bool summer, int group) const;
  // The code text of FX, Gold, CNH, USDX or GoldX; "" for the other groups.
  const CString& GetCodeText(bool summer, int group) const;
  // Seconds since 1970 before which every day begins at 21:00; 0 when the file gave none.
  int GetHistoryTime() const { return m_nHistoryTime; }

 private:
  const std::vector<DayBoundary>* FindList(const CString& code, bool summer) const;
  void LoadSeason(CXmlDocument& xml, bool summer);
  void DayBoundaryOf(const CString& code, int week, bool summer, int defaultHour, int& uptrendHour,
                     int& uptrendMinute, int& uptrend2Hour, int& uptrend2Minute) const;

  std::vector<DayBoundary> m_lists[2][kGroupCount];  // [winter, summer][group]
  CString m_codes[2][kGroupCount];                    // kept for FX, Gold, CNH, USDX and GoldX
  int m_nHistoryTime = 0;
};

// Reads the group element `group` of the current season: its code text and its day elements,
// appended to `list`. Nothing changes when the group is missing.
void LoadUptrendNode(CXmlDocument& xml, const char16_t* group, std::vector<DayBoundary>& list, CString& code);

// "HH:MM:SS": the digits are taken at fixed places (hour the first two characters, minute and
// second the first and last two behind the third). Texts shorter than 8 characters leave all three.
void ParseTimeText(const CString& text, std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second);

// Local midnight of the second Sunday of March and of the first Sunday of November of the local year
// of `t`. Outputs are left as they were when the year cannot be formed.
void GetDstWindow(__time64_t t, int& start, int& end);
