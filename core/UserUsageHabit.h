// CUserUsageHabit and the setting.ini accessors: how each user wants the terminal to look and behave
// (UserData/<account>/setting.ini). Windows of nearly every subsystem use them, on the UI thread.
#pragma once

#include "core/DataBase.h"
#include "platform/win/String.h"

// Every accessor builds the path from CConfig's current account anew, so after an account switch
// the same calls read and write the other user's file. With no valid account name (empty, or
// one that could escape UserData/) the readers answer their defaults and the writers write nothing.

class CUserUsageHabit : public CDataBase {
 public:
  // The notification kind posted (0x401, lParam 0) to the registered windows when the theme,
  // the chart mode or the up/down colour mode is set.
  static constexpr int kAppearanceChanged = 181;

  // The one object, created on first use with the initial values below; never deleted by the program.
  static CUserUsageHabit* GetInstance();
  // Deletes the object; the next GetInstance creates a fresh one. For tests.
  static void Release();

  // Store the value, write it to [DefaultMode] with LastTime (now, "%lld"), and post kind 181
  // to every registered window. Theme 0 dark, 1 light; chart mode 0, 1, 2 (1, 2 or 4 charts).
  void SetTheme(int theme);
  void SetChartMode(int mode);
  void SetUpDownColorMode(int mode);

  // First use = 1 when [MZSM] LastTime is missing or 0, else 0; then stamps LastTime ("%ld").
  void TouchDisclaimerTime();
  // The trade-notice-off field from and to [FXSM] NoShowAgain.
  void LoadFxNoticeFlag();
  void SaveFxNoticeFlag();

  // Raises the size to at least 1130 x 320 and writes each value that differs from its field.
  void SetIndentFloatSize(int width, int height);

  // The number of chart views of a page (1-4) of each chart kind, 1 to 5. A page outside 1-4
  // gives the kind's default (2, 1, 2) without reading; a stored count outside 1-5 loads as it.
  int LoadKLineViewCount(int page);
  int LoadFenshiViewCount(int page);
  int LoadTickViewCount(int page);
  // Stores and writes a count 1-5 of a page 1-4 when it differs from the stored one; else nothing.
  void SetKLineViewCount(int page, int count);
  void SetFenshiViewCount(int page, int count);
  void SetTickViewCount(int page, int count);

  // Fields that windows read on every paint. The windows that own the layout fields load and
  // store them themselves through the generic accessors.
  int m_nTheme = 0;            // 0 dark, 1 light
  int m_nChartMode = 0;        // 0 one chart, 1 two, 2 four
  int m_nUpDownColorMode = 0;  // not 0: a rising price is drawn red
  int m_nFirstUse = 1;
  int m_nTradeNoticeOff = 0;
  int m_nLeftFrameWidth = 400;
  int m_nIndentClosed = 0;
  int m_nIndentFloat = 0;
  int m_nIndentFloatWidth = 1130;
  int m_nIndentFloatHeight = 320;
  int m_nAccountHide = 0;
  // K-line pages 1-4, then intraday pages 1-4, then tick pages 1-4.
  int m_nViewCounts[12] = {2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2};

 private:
  CUserUsageHabit() = default;
  ~CUserUsageHabit() override = default;

  void SetAppearance(const char16_t* key, const char16_t* value);
  int LoadViewCount(int kind, int page);
  void SetViewCount(int kind, int page, int count);
};

// The generic accessors. Readers answer the default when the user's folder does not exist;
// writers create the folder (with its parents) first. Integers are written as "%d", texts
// read up to 259 characters.
int GetUserSettingInt(const CString& section, const CString& key, int def);
// A saved size, width or position read back, brought within [lowest, highest]: a damaged or
// hand-edited file must not give a window more than the screen holds, nor less than it needs.
// When the screen is smaller than the floor (highest below lowest), the floor wins: the window
// needs it to lay out what it shows.
int ClampSavedSize(int value, int lowest, int highest);
void SetUserSettingInt(const CString& section, const CString& key, int value);
CString GetUserSettingString(const CString& section, const CString& key, const CString& def);
void SetUserSettingString(const CString& section, const CString& key, const CString& value);

// The stored appearance: theme and up/down mode as 0/1, chart mode 0/1/2 from the stored
// 1/2/4 (anything else 0). All three 0 when the user has no folder.
void ReadDefaultModeSettings(int& theme, int& chartMode, int& upDownColorMode);
// True when [DefaultMode] ChartMode holds 0, 1 or 2. The setter writes 1, 2 or 4, so a value
// it wrote answers true only for "1" and "2".
bool HasStoredChartMode();
// False only when the user has a folder, [MZSM] NotShowAgain is present and [DefaultMode]
// LastTime is not empty: the login then skips the first-use appearance dialog.
bool IsDefaultModeUnset();

// The login disclaimer's "do not show again" choice, [MZSM] NotShowAgain.
void SetDisclaimerNotShowAgain(bool notShowAgain);
bool GetDisclaimerNotShowAgain();

// The user's time zone in hours: [GMT] TimeZone, else "gmt-timezone" of the client file, else 0.
int GetUserTimeZone();
void SetUserTimeZone(int hours);

// The mini window's optional columns. The reader answers false, leaving the outputs alone,
// when the user has no folder; the writer writes only into an existing folder.
bool ReadMiniGridTitleSettings(bool& highPrice, bool& lowPrice, bool& time, bool& saleRate, bool& buyRate,
                               bool& change);
void SaveMiniGridTitleSettings(bool highPrice, bool lowPrice, bool time, bool saleRate, bool buyRate, bool change);

// which 0: the quote list, 1: the tick-detail list of the main view; any other value writes nothing.
void SetMainGridShown(int which, bool shown);

// Chart kinds 0 K-line, 1 intraday, 2 tick: "klineChart", "fenshiChart", "tickChart"; "" otherwise.
CString GetChartSectionName(int chartKind);
// True when the kind and page (1-4) are valid and a count above 0 is stored for the page.
bool HasChartViewCount(int chartKind, int page);

// Indicator names per view (1-4) and sub-chart pane (1-4). A stored "Ostrel" means no choice.
// Out-of-range arguments give false or "" and write nothing.
bool IsMainIndicatorCustom(int view);
CString GetMainIndicatorName(int view);
bool IsSubIndicatorCustom(int chartKind, int view, int pane);
CString GetSubIndicatorName(int chartKind, int view, int pane);
void SetSubIndicatorName(int chartKind, int view, int pane, const CString& name);

// Switches and values of chart pages 1-4 ([Chart1] to [Chart4]); another page reads its
// default without touching the file and writes nothing.
bool GetChartFlag(int chart, const CString& key, bool def);
void SetChartFlag(int chart, const CString& key, bool value);
int GetChartInt(int chart, const CString& key, int def);
void SetChartInt(int chart, const CString& key, int value);
