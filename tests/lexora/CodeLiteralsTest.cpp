// No Chinese word is written into the program's code as a text a user reads in every language:
// a shown word comes from the language tables or from a LanguageText triple. The check reads the
// sources; what may stay (log lines, font faces, dialog templates the dialogs replace, keys the
// broker, the web pages or stored files know the word by) is listed below with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramSources.h"
#include "support/ScriptKit.h"

namespace {


// Statements whose Chinese words are not interface text: log lines; font face names; the words of
// a dialog template (each dialog sets its labels from the tables when it opens); the account pages'
// keys (the web pages are found by their simplified name); the trade summary lines (the summary page
// parses their words); trade message lines (the message log writes their traditional and English
// twins when it takes them).
const std::regex kCodeLiteralsKeptStatement(
    R"(\b(WriteLog|WriteUpdateLog|OutputDebugStringW?|TraceAppCall|printf|CreateFont|CreateFontW|lfFaceName|)"
    R"(FaceName|t\.Add|t\.caption|OpenAccountMenuPage|FrameAccountPage|AppendSummaryLine|SetStatusText|)"
    R"(Quoted|m\.title\w*|m\.text\w*)\b)");

// Font faces: names, never drawn.
const std::set<std::string> kCodeLiteralsFontFaces = {"宋体", "微软雅黑"};

// Words that stay in Chinese, each named with its file: a literal is kept only where it is listed,
// exactly as it is written (escapes kept), so a new word in any of these files is found.
struct CodeLiteralsKept {
  const char* file;
  std::vector<std::string> words;
};
const CodeLiteralsKept kCodeLiteralsKept[] = {
    // Words chosen by language where shown: the other languages' twins beside them.
    {"trading/TradeMessageLog.cpp",  // the message lines' simplified words: the log writes their twins
     {"没有设置", "%.2f手", "市价开仓", "挂单开仓", "市价平仓", "止损平仓", "止盈平仓", "系统平仓", "部分平仓", "买入",
      "卖出", "  止损：", "  止盈：", "%d点", "  挂单价格：", "  手数：", " 取消", "止损", "止盈", " 止损： ",
      " 止盈： "}},
    {"marketdata/Dict.cpp", {"期货", "期貨", "认购期权", "认沽期权", "認購期權", "認沽期權"}},  // product names
    {"shell/bars/ZKStatusBar.cpp",  // stored page names, read back into the interface language
     {"系统页面（竖）", "系統頁面（豎）", "系统页面（横）", "系統頁面（橫）", "最新页面", "最新頁面"}},
    {"web/WebPageDlg1.cpp",  // notice categories: the Chinese branch, English answered first
     {"【重要公告】", "【交易時間安排】", "【交易时间安排】", "【系統維護公告】", "【系统维护公告】", "【最新優惠】",
      "【最新优惠】", "【存取款通知】", "【新聞早班車】", "【新闻早班车】", "【行情提醒】", "【服務提示】",
      "【服务提示】", "【直播間快訊】", "【直播间快讯】", "【我的消息】", "目前沒有公告或消息", "目前没有公告或消息"}},
    {"web/WebPageDlg.cpp",  // caption and skip box chosen by the notice list's language
     {"最新公告", "没有新消息时不再提示", "沒有新消息時不再提示", "关闭", "關閉"}},
    {"web/NewPopDlg.cpp", {"查看详情", "查看詳情"}},
    {"login/window/DlgLogin.cpp", {"简体", "繁體"}},  // each language named in its own script
    {"platform/win/qt/Font.cpp", {"新宋体", "黑体", "细明体", "新细明体"}},  // font faces
    {"formula/AutoRichEditCtrl.cpp",  // the edit menu's fallback copy; the menu tables hold all three
     {R"(popup\t编辑\n)", R"(item\t57643\t撤销(&U)\n)", R"(item\t57635\t剪切(&T)\n)", R"(item\t57634\t复制(&C)\n)",
      R"(item\t57632\t删除(&D)\n)", R"(item\t57637\t粘贴(&P)\n)", R"(item\t57642\t全选(&A)\n)"}},
    // Template words and samples replaced before anything is shown: the notice pop-up's title, the
    // formula editor's parameter headers and its hidden horizon box
    // (stored in the formula), the usable-period boxes, the formula test tip's sizing lines.
    {"web/NewPopDlg.cpp", {"最新公告2"}},
    {"formula/dialogs/KlineDlgEditScreenStock.cpp", {"参数名", "最大", "最小", "缺省", "画水平线", "长期", "中期", "短期"}},
    {"formula/dialogs/KlineDlgCanUsedPeriod.cpp",
     {"闪电图", "分时图", "1分钟线", "5分钟线", "15分钟线", "30分钟线", "1小时线", "2小时线", "4小时线", "日线", "周线",
      "月线", "任意分", "任意天"}},
    {"formula/TaiTestTipWin.cpp", {"了解", "力量", "上海"}},
    // Stored or exchanged words: the version notes page the updater writes; the trade summary lines
    // the summary page parses; the names of stored pages, blocks, hot keys, formula categories and
    // indicators, the backup folder, the account pages' keys; the crash record's first line; the
    // updater's retry notes (replaced by the failure text before any is shown); the product sheet's
    // own words (the rows name days anew).
    {"core/VersionNotesPage.cpp",
     {"<title>无标题文档</title>", "{font-family:宋体;", R"({font-family:\"@宋体\";)", "font-family:宋体;",
      "mso-bidi-font-family:宋体;", "<p>版本号：<span lang=EN-US>"}},
    {"trading/PellantDlgSummary.cpp",
     {"[%04d-%02d-%02d %02d:%02d:%02d] 交易简述：",
      R"(仓位动态-当日成交,交易账号=\"%s\",单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\",类别=\"%s\")",
      R"(仓位动态-实时动态,交易账号=\"%s\",时间=\"%s\",状态=\"%s\",信息=\"%s\")", "市价开仓成功", "平仓成功",
      "撤单成功"}},
    {"trading/TradeHelperFunctions.cpp", {"存款", "取款", "更改密码", "更改个人资料", "客户中心", "推荐好友", "在线客服"}},
    {"core/MarketData.h", {"自选板块", "持有品种"}},
    {"core/StartupConstants.h",  // the formula tree's command words, read by no window
     {"新建公式组", "新建公式", "修改公式", "显示常用指标", "显示所有指标", "显示分类指标", "条件选股", "条件选股测试",
      "条件选股指示", "显示指标", "K线组合指示"}},
    {"core/ConfigHotKeys.cpp", {"新订单"}},
    {"chartview/KLineViewIndicators.cpp", {"波段看盘", "波段预警", "股市黑洞", "天河彩虹", "天河飞龙", "天河江龙", "天河魔王"}},
    {"formula/FormulaSet.cpp", {"备份"}},
    {"shell/frame/MainFrame.cpp", {"最新页面"}},
    {"shell/dialogs/PageManage.cpp", {"最新页面"}},
    {"shell/view/MainView.cpp", {"最新页面", "最新頁面", "系统页面", "系統頁面"}},
    {"shell/view/MainViewMenus.cpp",
     {"压力支撑指标", "壓力支撐指標", "启用", "坐标反转", "啟用", "座標反轉", "系统页面", "系統頁面", "最新页面", "最新頁面"}},
    {"shell/view/MainViewCommands.cpp", {"自选板块", "持有品种", "存款", "取款", "更改密码", "更改个人资料", "在线客服"}},
    {"quoteboard/ReportView.cpp", {"持有品种"}},
    {"quoteboard/SpecificationRows.cpp", {"点"}},  // the product sheet's points word, replaced when shown
    {"trading/ProductSheet.cpp",
     {"不可交易", "可交易", "参考行情", "仅平仓", "找不到该产品信息", "产品逾期", "非交易时间段", "假期", "未知", "周日",
      "周一", "周二", "周三", "周四", "周五", "周六"}},
    {"trading/TradeDataSheet.cpp", {"点", "全部/取消", "所有"}},
    {"login/window/DlgLogin.cpp", {"自选板块"}},
    {"shell/app/CorvaneApp.cpp", {"错误报告"}},
    {"updater/UpdateWorker.cpp", {R"(\n继续尝试下一个升级地址)", R"(\n继续尝试下一个升级地址.)"}},
};

// Tables that hold each language's word side by side, the English twin last in the row
// ({u"简", u"繁", u"English"}, {id, u"简", u"English"}): a Chinese literal in such a row is chosen
// by language where it is shown. Only these files' rows count.
const std::set<std::string> kCodeLiteralsLanguageRowFiles = {
    "updater/UpdateTexts.cpp",           // the updater's own three-language table
    "trading/TradeMessageLog.cpp",       // the failure lines and the English phrases of the message log
    "shell/bars/ZKStatusBar.cpp",        // time-zone names in three languages
    "platform/win/qt/DataExchange.cpp",  // the input refusals in three languages
    "platform/win/qt/ToolkitLanguage.cpp",  // the file list's words Qt's catalogues lack
};

// The message log's simplified-to-traditional word tables ({u"简", u"繁"} rows).
const std::set<std::string> kCodeLiteralsTwinRowFiles = {"trading/TradeMessageLog.cpp"};

// Whole pages written as one literal: kept when the literal begins and ends as given.
struct CodeLiteralsKeptPage {
  const char* file;
  const char* head;
  const char* tail;
};
const CodeLiteralsKeptPage kCodeLiteralsKeptPages[] = {
    // The notice page; its caption and skip box are set by language.
    {"web/WebDlgResources.cpp", "<!DOCTYPE html>\n<html>\n", "</body>\n</html>\n"},
};

bool CodeLiteralsIsCjk(const std::string& s) {
  for (char32_t c : scriptkit::CodePoints(s))
    if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  return false;
}

struct CodeLiteral {
  std::size_t at;     // where the literal starts
  std::string words;  // its text as written (escapes kept)
};

// Walks C++ source: calls `literal` for each string literal (plain, u, u8, L and raw) and returns the
// source with its comments blanked out (newlines kept, so lines still count). Character literals
// are skipped whole, so a quote character never opens a string.
template <typename OnLiteral>
std::string CodeLiteralsWalk(const std::string& s, OnLiteral literal) {
  std::string out = s;
  for (std::size_t i = 0; i < s.size();) {
    const bool word = i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_');
    if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !word || s[i - 1] == 'u' || s[i - 1] == '8' ||
                                                               s[i - 1] == 'L')) {
      const std::size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = s.find(close, open);
      const std::size_t stop = end == std::string::npos ? s.size() : end + close.size();
      literal(CodeLiteral{i, s.substr(open + 1, (end == std::string::npos ? s.size() : end) - open - 1)});
      i = stop;
    } else if (s[i] == '"' || (s[i] == '\'' && !(word && std::isdigit(static_cast<unsigned char>(s[i - 1]))))) {
      const char quote = s[i];
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      if (quote == '"') literal(CodeLiteral{i, s.substr(i + 1, std::min(k, s.size()) - i - 1)});
      i = k + 1;
    } else if (s.compare(i, 2, "//") == 0) {
      for (; i < s.size() && s[i] != '\n'; ++i) out[i] = ' ';
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
    } else {
      ++i;
    }
  }
  return out;
}

// Blanks out every match of `pattern` in `code` that `blank` accepts, keeping the newlines (the
// report counts lines).
template <typename Accept>
void CodeLiteralsBlank(std::string& code, const std::regex& pattern, Accept blank) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (auto m = std::sregex_iterator(code.begin(), code.end(), pattern); m != std::sregex_iterator(); ++m)
    if (blank(*m)) spans.push_back({std::size_t(m->position()), std::size_t(m->length())});
  for (const auto& [from, length] : spans)
    for (std::size_t i = from; i < from + length; ++i)
      if (code[i] != '\n') code[i] = ' ';
}

// "file:line words" for every Chinese literal of `source` that is shown as it is written.
std::vector<std::string> CodeLiteralsShownAsWritten(const std::string& file, const std::string& source) {
  const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
  const std::string bare = R"re(u"(?:[^"\\]|\\.)*")re";
  // A LanguageText call holds each language's word; a call over several lines is cut whole.
  static const std::regex triple("LanguageText\\(\\s*" + literal + "\\s*,\\s*" + literal + "\\s*,\\s*" + literal +
                                 "\\s*\\)");
  // A table row whose last fields are literals, the last of them English: {…, u"简", u"繁", u"English"}.
  static const std::regex languageRow("\\{[^{}\"]*?(?:" + bare + "\\s*,\\s*){1,4}" + literal + "\\s*\\}");
  static const std::regex twinRow("\\{\\s*" + bare + "\\s*,\\s*" + bare + "\\s*\\}");
  std::set<std::string> keptWords;
  for (const CodeLiteralsKept& k : kCodeLiteralsKept)
    if (file == k.file) keptWords.insert(k.words.begin(), k.words.end());
  std::string code = CodeLiteralsWalk(source, [](const CodeLiteral&) {});
  CodeLiteralsBlank(code, triple, [](const std::smatch&) { return true; });
  if (kCodeLiteralsLanguageRowFiles.count(file))
    CodeLiteralsBlank(code, languageRow, [](const std::smatch& m) { return !CodeLiteralsIsCjk(m[1].str()); });
  if (kCodeLiteralsTwinRowFiles.count(file)) CodeLiteralsBlank(code, twinRow, [](const std::smatch&) { return true; });
  const auto keptPage = [&](const std::string& words) {
    for (const CodeLiteralsKeptPage& k : kCodeLiteralsKeptPages) {
      const std::string head = k.head, tail = k.tail;
      if (file == k.file && words.size() >= head.size() + tail.size() && words.compare(0, head.size(), head) == 0 &&
          words.compare(words.size() - tail.size(), tail.size(), tail) == 0)
        return true;
    }
    return false;
  };
  std::vector<CodeLiteral> literals;
  CodeLiteralsWalk(code, [&](const CodeLiteral& l) { literals.push_back(l); });
  std::vector<std::string> found;
  for (const CodeLiteral& l : literals) {
    const std::string& words = l.words;
    if (!CodeLiteralsIsCjk(words) || keptWords.count(words) || kCodeLiteralsFontFaces.count(words) || keptPage(words))
      continue;
    const std::size_t at = l.at;
    const std::size_t from = code.find_last_of(";{}", at);
    const std::size_t to = code.find(';', at);
    const std::string statement = code.substr(from == std::string::npos ? 0 : from + 1,
                                              (to == std::string::npos ? code.size() : to) - (from == std::string::npos ? 0 : from + 1));
    if (std::regex_search(statement, kCodeLiteralsKeptStatement)) continue;
    const auto line = std::count(code.begin(), code.begin() + std::ptrdiff_t(at), '\n') + 1;
    found.push_back(file + ":" + std::to_string(line) + " " + words);
  }
  return found;
}

TEST(CodeLiterals, TheScanFindsShownWordsAndSkipsTheKeptOnes) {
  struct Case {
    const char* source;
    const char* found;  // the findings, one a line
    const char* file = "a.cpp";
  } cases[] = {
      {"DrawTextInRect(u\"方    向:\", rc);", "a.cpp:1 方    向:"},
      {"x = 1;\n  label = FormatString(u\" %s 手  \", lots);", "a.cpp:2  %s 手  "},
      {"DrawTextInRect(LanguageText(u\"方    向:\", u\"方    向:\", u\"Side:\"), rc);", ""},
      {"s = LanguageText(u\"提交中\",\n    u\"提交中\", u\"Submitting\");", ""},
      {"WriteLog(FormatString(u\"【市价下单】%d\", n));", ""},
      {"f.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 2, 0x20, u\"宋体\");", ""},
      {"t.Add(u\"Button\", u\"确定\", IDOK, 1, 2, 3, 4, 0);", ""},
      {"// DrawTextInRect(u\"方向\")\n/* u\"止盈\" */ x = u\"Buy\";", ""},
      {"const char16_t* k = u\"存款\"; // the page's key", "a.cpp:1 存款"},
      // Narrow and raw literals count too; a quote character opens no string.
      {"char q = '\"'; std::string s = std::string(buf) + \"点\";", "a.cpp:1 点"},
      {"const char p[] = R\"P(<b>\"公告\"</b>)P\"; int x = 1'000;", "a.cpp:1 <b>\"公告\"</b>"},
      // A file keeps the words listed for it, wherever they move in it; a new word there is found,
      // and a listed word in another file too.
      {"x = 1;\nif (name == u\"最新页面\") name = LoadLangString(7);", "", "shell/view/MainView.cpp"},
      {"if (name == u\"最新页面\") SetWindowText(u\"新窗口\");", "shell/view/MainView.cpp:1 新窗口",
       "shell/view/MainView.cpp"},
      {"if (name == u\"最新页面\") x = 1;", "shell/view/MainViewStrip.cpp:1 最新页面", "shell/view/MainViewStrip.cpp"},
      // A language table's row, its English twin last, in a file of such tables; not elsewhere,
      // nor a row without the English twin.
      {"{102, u\"出错\", u\"出錯\",\n u\"Error\"},\nShow(u\"升级\");", "updater/UpdateTexts.cpp:3 升级",
       "updater/UpdateTexts.cpp"},
      {"{u\"出错\", u\"出錯\"},", "updater/UpdateTexts.cpp:1 出错\nupdater/UpdateTexts.cpp:1 出錯",
       "updater/UpdateTexts.cpp"},
      {"{u\"出错\", u\"Error\"},", "a.cpp:1 出错"},
      // A twin row of the message log's tables; its other words stay listed one by one.
      {"{u\"买入\", u\"買入\"},\nt += u\"买入\" + u\"新词\";", "trading/TradeMessageLog.cpp:2 新词",
       "trading/TradeMessageLog.cpp"},
      // The notice page, whole; a word outside it is found.
      {"const char16_t* p = uR\"P(<!DOCTYPE html>\n<html>\n<p>公告</p>\n</body>\n</html>\n)P\";\nx = u\"公告\";",
       "web/WebDlgResources.cpp:7 公告", "web/WebDlgResources.cpp"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& f : CodeLiteralsShownAsWritten(c.file, c.source)) all += (all.empty() ? "" : "\n") + f;
    EXPECT_EQ(all, c.found) << c.file << ": " << c.source;
  }
}

TEST(CodeLiterals, NoChineseWordIsShownAsItIsWrittenInTheCode) {
  std::vector<std::string> found;
  const int files = ForEachProgramSource([&](const std::string& file, const std::string& text) {
    for (std::string& f : CodeLiteralsShownAsWritten(file, text)) found.push_back(std::move(f));
  });
  ASSERT_GT(files, 100) << "the sources were not found under " << VRM2_SOURCE_DIR;
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " Chinese words shown as written:\n" << list;
}

}  // namespace
