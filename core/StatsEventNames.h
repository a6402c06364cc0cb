// The names of the usage-statistics events: categories, actions and values that the shell, the
// login, trading and the web windows hand by address to the statistics reporter, which compares
// them as strings.
#pragma once

#include <string>

namespace statsevent {

inline const std::string kMain = "Main";
inline const std::string kTrade = "Trade";
inline const std::string kAdvisory = "Advisory";
inline const std::string kStart = "Start";
inline const std::string kClickPush = "ClickPush";
inline const std::string kQuit = "Quit";
inline const std::string kLogin = "Login";
inline const std::string kBuy = "Buy";
inline const std::string kSell = "Sell";
inline const std::string kBegin = "Begin";
inline const std::string kRiskControl = "RiskControl";
inline const std::string kClickTradeReport = "ClickTradeReport";
inline const std::string kClickIncomeMoney = "ClickIncomeMoney";
inline const std::string kQQ = "QQ";
inline const std::string kLive800 = "Live800";

}  // namespace statsevent
