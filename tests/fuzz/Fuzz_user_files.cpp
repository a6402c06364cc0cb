// Fuzz target: the user's ini files as the terminal reads them at its start and login. The first
// byte picks the file, the rest is its text: UserData/User.ini (the remembered accounts, the legacy
// names, the one-time move of the old lists) or UserData/<account>/setting.ini (the usage settings,
// the chart counts and indicators, the saved sizes). Every read ends at once, an account list holds
// at most kMaxRememberedAccounts named accounts, and every count and size comes back in range.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/AccountRecord.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/UserUsageHabit.h"
#include "fuzz/FuzzKit.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void ReadUserIni() {
  AccountList list;
  LoadAccountList(list);
  Check(list.size() <= std::size_t(kMaxRememberedAccounts));
  for (const AccountRecord& r : list) Check(!r.name.IsEmpty());
  const StoredAccountList stored = ReadStoredAccounts(GetUserIniPath(), u"account");
  Check(stored.accounts.size() <= std::size_t(kMaxRememberedAccounts));
  for (std::size_t i = 0; i < stored.accounts.size(); ++i)
    Check(stored.accounts[i].index > 0 && stored.accounts[i].index <= stored.highest &&
          (i == 0 || stored.accounts[i - 1].index < stored.accounts[i].index));
  CConfig* config = CConfig::GetInstance();
  config->LoadUserIniInfo();
  config->Load();  // moves the old lists into [account] when it is missing
  LoadAccountList(list);
  Check(list.size() <= std::size_t(kMaxRememberedAccounts));
}

void ReadSettingIni() {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  habit->LoadFxNoticeFlag();
  habit->TouchDisclaimerTime();
  for (int page = 1; page <= 4; ++page) {
    for (int n : {habit->LoadKLineViewCount(page), habit->LoadFenshiViewCount(page), habit->LoadTickViewCount(page)})
      Check(n >= 1 && n <= 5);
    GetMainIndicatorName(page);
    for (int pane = 1; pane <= 4; ++pane) GetSubIndicatorName(0, page, pane);
    GetChartInt(page, u"MinuteType", -1);
    GetChartInt(page, u"KlineType", 0);
    GetChartFlag(page, u"ShowTitle", true);
  }
  int theme = 0, chartMode = 0, colours = 0;
  ReadDefaultModeSettings(theme, chartMode, colours);
  Check(theme >= 0 && theme <= 1 && chartMode >= 0 && chartMode <= 2 && colours >= 0 && colours <= 1);
  HasStoredChartMode();
  IsDefaultModeUnset();
  GetDisclaimerNotShowAgain();
  GetUserTimeZone();
  bool flags[6] = {};
  ReadMiniGridTitleSettings(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
  IsIndentExpanded();
  IsIndentSectionMissing();
  // The saved sizes as their windows take them: within the screen and above their floors.
  const int width = ClampSavedSize(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 400), 400, 1900);
  Check(width >= 400 && width <= 1900);
  // A screen narrower than the floor: the floor.
  const int floatWidth = ClampSavedSize(GetUserSettingInt(u"IndentInfo", u"FloatWidth", 1130), 1130, 1000);
  Check(floatWidth == 1130);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = fuzzkit::Home::Path();
  static const bool ready = [] {
    CConfig::GetInstance()->SetLoginAccount(u"trader", u"", 0);
    return true;
  }();
  (void)ready;
  fuzzkit::Selected in;
  if (!fuzzkit::Select(data, size, 2, &in)) return 0;
  std::error_code ec;
  std::filesystem::remove_all(home + "/UserData", ec);
  std::filesystem::create_directories(home + "/UserData/trader");
  const std::string file = in.which == 0 ? home + "/UserData/User.ini" : home + "/UserData/trader/setting.ini";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << in.text;
  if (in.which == 0) ReadUserIni();
  else ReadSettingIni();
  return 0;
}
