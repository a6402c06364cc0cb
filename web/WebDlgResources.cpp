#include "web/WebDlgResources.h"

namespace {

// The latest-notice page: dark, a notice block on the right and a bar with the "do not prompt
// again" box and the close link at the bottom. The script keeps the browser's own menus and
// middle clicks away.
constexpr char kLatestNoticePage[] = "\xEF\xBB\xBF" R"PAGE(<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>最新公告</title>
<style>
body { margin: 0; font-family: "Microsoft YaHei", "微软雅黑", sans-serif; font-size: 12px; color: #d7d7d7; background: #1A1A1A; }
a { color: #13A9DA; text-decoration: none; }
a:hover { color: #FFFF00; }
#zk_msg_list { padding: 12px 16px; height: 470px; overflow: auto; }
.zk_right { margin-left: 8px; }
.zk_title { font-size: 16px; font-weight: bold; color: #ffffff; margin: 4px 0 6px 0; }
.zk_source { color: #999999; margin-bottom: 10px; }
.zk_bar { position: absolute; bottom: 0; left: 0; right: 0; height: 36px; line-height: 36px; padding: 0 16px; background: #242424; }
#zk_text1 { float: left; }
#zk_text2 { float: right; }
.vcen { vertical-align: middle; }
</style>
<script type="text/javascript">
document.oncontextmenu = function () { return false; };
document.onmousedown = function (e) {
  e = e || window.event;
  if (e.button === 2 || e.button === 1) { if (e.preventDefault) e.preventDefault(); return false; }
  return true;
};
</script>
</head>
<body id="CWebPageDlg" bgcolor="#1A1A1A" text="#d7d7d7">
<div id="zk_msg_list">
 <div class="zk_right">
  <div class="zk_title">交易时间调整通知</div>
  <div class="zk_source">来源：客户服务部　2026-12-01 09:00</div>
  <p>尊敬的客户：受节假日影响，部分品种的交易时间将有所调整，具体安排以交易软件内公布的交易时间为准。</p>
  <p>如有疑问，请联系客户服务部。感谢您的支持！</p>
 </div>
</div>
<div class="zk_bar">
 <div id="zk_text1"><div> <input type="checkbox" class="vcen" />没有新消息时不再提示</div></div>
 <div id="zk_text2"><a href="http://zkclose">关闭</a></div>
</div>
</body>
</html>
)PAGE";



}  // namespace

// The message centre, made at build time from the page file both themes install
// (resources/webdlg/WebPageDlg1.htm.in), dark.
extern const char kMessageCentrePageText[];

std::string HtmlResourceBytes(UINT id) {
  if (id == kLatestNoticePageResource) return kLatestNoticePage;
  if (id == kMessageCentrePageResource) return kMessageCentrePageText;
  return std::string();
}

CString LoadHtmlResource(UINT id) {
  std::string bytes = HtmlResourceBytes(id);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return CString::FromUtf8(bytes);
}
