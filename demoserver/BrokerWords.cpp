/*
 * Chooses the language of an answer and looks up its fixed texts. AskedLanguage reduces a request
 * to one of three language numbers, using LanguageOfName on the header's tags and then on the
 * fallback name. The caller passes that number to BrokerWord, which searches a constant table
 * keyed by the English text. Neither step fails: an unknown language ends as English and an
 * unknown text comes back unchanged.
 */
#include "demoserver/BrokerWords.h"

#include <algorithm>
#include <cctype>

namespace demo {

namespace {

// The English text is the lookup key. All three pointers must be set, since a std::string is built
// from whichever one is chosen.
struct BrokerWordRow {
  const char* english;
  const char* simplified;
  const char* traditional;
};

// Keys are compared byte for byte, so changing an English text here means changing it at its
// callers too. A "%s" is returned as it stands for the caller to fill, and has to survive in each
// translation.
const BrokerWordRow kBrokerWords[] = {
    // The report pages.
    {"Trade record", "交易记录", "交易記錄"},
    {"Account report", "账户报表", "賬戶報表"},
    {"Sign-on refused", "登录被拒绝", "登錄被拒絕"},
    {"Signed on", "已登录", "已登錄"},
    {"No session.", "没有会话。", "沒有會話。"},
    {"The session is unknown.", "会话无效。", "會話無效。"},
    {"The ticket is unknown or has expired.", "票据无效或已过期。", "票據無效或已過期。"},
    {"The page asked for is not one of this site.", "所请求的页面不属于本站。", "所請求的頁面不屬於本站。"},
    {"Deal", "成交单号", "成交單號"},
    {"Position", "持仓单号", "持倉單號"},
    {"Symbol", "商品", "商品"},
    {"Side", "方向", "方向"},
    {"Lots", "手数", "手數"},
    {"Price", "价格", "價格"},
    {"Open price", "开仓价", "開倉價"},
    {"buy", "买入", "買入"},
    {"sell", "卖出", "賣出"},
    {"Balance", "余额", "餘額"},
    {"Equity", "净值", "淨值"},
    {"Margin", "保证金", "保證金"},
    {"Free margin", "可用保证金", "可用保證金"},
    {"Floating profit", "浮动盈亏", "浮動盈虧"},
    // The news pages; "%s" is the page's title.
    {"Instant news", "即时资讯", "即時資訊"},
    {"News", "新闻", "新聞"},
    {"Economic calendar", "财经日历", "財經日曆"},
    {"Market comment", "市场评论", "市場評論"},
    {"Live video", "直播视频", "直播視頻"},
    {"%s of the demo broker.", "模拟经纪商的%s。", "模擬經紀商的%s。"},
    // The site and account pages.
    {"Deposit", "存款", "存款"},
    {"Withdrawal", "取款", "取款"},
    {"Change password", "修改密码", "修改密碼"},
    {"Personal details", "个人资料", "個人資料"},
    {"Recommend a friend", "推荐好友", "推薦好友"},
    {"Customer centre", "客户中心", "客戶中心"},
    {"Open a real account", "开立真实账户", "開立真實賬戶"},
    {"Open a demo account", "开立模拟账户", "開立模擬賬戶"},
    {"Forgotten password", "忘记密码", "忘記密碼"},
    {"Common questions", "常见问题", "常見問題"},
    {"Live room", "直播室", "直播室"},
    {"Online service", "在线客服", "線上客服"},
    {"Messenger service", "即时通讯客服", "即時通訊客服"},
    {"Promotion", "优惠活动", "優惠活動"},
    {"The %s page of the demo broker.", "模拟经纪商的%s页面。", "模擬經紀商的%s頁面。"},
    // The login configuration's pictures.
    {"Demo broker", "模拟经纪商", "模擬經紀商"},
    {"Real accounts", "真实账户", "真實賬戶"},
    {"Demo accounts", "模拟账户", "模擬賬戶"},
    // The web sign-on's refusals.
    {"the parameter cannot be read", "参数无法读取", "參數無法讀取"},
    {"bad timeStamp", "时间戳无效", "時間戳無效"},
    {"wrong account or password", "账号或密码错误", "賬號或密碼錯誤"},
    {"no real account", "没有真实账户", "沒有真實賬戶"},
    {"no demo account", "没有模拟账户", "沒有模擬賬戶"},
    {"the sid is unknown or has expired", "会话标识无效或已过期", "會話標識無效或已過期"},
};

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which UTF-8
  // bytes can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Without this return a blank text would pass npos to substr, which throws.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int LanguageOfName(const std::string& name) {
  const std::string n = Lower(Trimmed(name));
  // rfind from position 0 can match nowhere but at the start. The separator in the prefixes keeps
  // a word such as "english" from counting as "en".
  const auto starts = [&n](const char* prefix) { return n.rfind(prefix, 0) == 0; };
  if (n == "en" || starts("en-") || starts("en_")) return kEnglish;
  if (n != "zh" && !starts("zh-") && !starts("zh_")) return -1;
  // The search starts behind "zh-", so "zh-Hant" gives traditional. For a bare "zh" the start lies
  // past the end, find returns npos and the result is simplified.
  for (const char* traditional : {"tw", "hk", "mo", "hant"})
    if (n.find(traditional, 3) != std::string::npos) return kTraditionalChinese;
  return kSimplifiedChinese;
}

int AskedLanguage(const HttpRequest& request, const std::string& named) {
  for (const auto& [name, value] : request.headers) {
    if (Lower(name) != "accept-language") continue;
    // The tags in the order given; a tag's weight (";q=") is not weighed.
    std::size_t at = 0;
    // For "fr-FR, zh-TW;q=0.8" the first tag gives -1 and the second, trimmed and cut at ';',
    // gives 1. The last tag has no comma, so comma becomes the size and the next at ends the loop.
    while (at <= value.size()) {
      const std::size_t comma = std::min(value.find(',', at), value.size());
      const std::string tag = value.substr(at, comma - at);
      const int language = LanguageOfName(tag.substr(0, tag.find(';')));
      if (language >= 0) return language;
      at = comma + 1;
    }
  }
  // Also reached when the header is present but names no language of the table.
  const int language = LanguageOfName(named);
  return language >= 0 ? language : kEnglish;
}

std::string BrokerWord(const std::string& english, int language) {
  if (language != kSimplifiedChinese && language != kTraditionalChinese) return english;
  for (const BrokerWordRow& row : kBrokerWords)
    if (english == row.english) return language == kSimplifiedChinese ? row.simplified : row.traditional;
  return english;
}

}  // namespace demo
