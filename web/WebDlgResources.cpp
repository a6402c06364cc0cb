/*
 * Supplies the markup of the two web dialogs from constants compiled into the program.
 * HtmlResourceBytes picks a page by id and LoadHtmlResource turns it into text; CWebPageDlg passes
 * that text to its base class when it is built. The element ids in the markup are a contract with
 * the dialog code: UpdateSkipCheckBox replaces the contents of zk_text1 and zk_text2, so renaming
 * either here cuts off the language change. The address of the close link likewise has to contain
 * kWebCloseMarker, by which NoticeLinkPolicy knows it.
 */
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

// The message centre: the list on the left (a placeholder row until the lists arrive), the
// selected message's frame on the right. The same page is installed as webdlg/WebPageDlg1.htm.
constexpr char kMessageCentrePage[] = "\xEF\xBB\xBF" R"PAGE(<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>消息中心</title>
<style>
body { margin: 0; font-family: "Microsoft YaHei", "微软雅黑", sans-serif; font-size: 12px; color: #d7d7d7; background: #1A1A1A; }
a { color: #d7d7d7; text-decoration: none; }
a:hover { color: #13A9DA; }
#content-i3 { float: left; width: 35%; min-height: 570px; overflow-y: auto; background: #222222; }
#content-i3 ul { list-style: none; margin: 0; padding: 0; }
#content-i3 li { border-bottom: 1px solid #333333; padding: 8px 10px; }
.biaot { line-height: 20px; }
.biaot img { display: inline; vertical-align: middle; margin-left: 4px; }
.time { float: right; color: #5a5a5a; }
#zk_right { float: left; width: 57.8%; margin-left: 10px; background: #222222; }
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
<body id="CWebPageDlg1" bgcolor="#1A1A1A" text="#d7d7d7">
<div id="content-i3"><ul><li><a href="#"><div class="n-con"><p><div class="biaot">正在加载消息，请稍后...</div></p></div></a></li></ul></div>
<div id="zk_right"><iframe id="mainiframe" name="mainiframe" src="right.html" width="100%" height="600" frameborder="0"></iframe></div>
</body>
</html>
)PAGE";

}  // namespace

// Builds a new string at each call, so the caller may change its copy, as LoadHtmlResource does.
// The conversion from the character array stops at the first zero byte, so a page must not contain
// one. The mark at the front is still there.
std::string HtmlResourceBytes(UINT id) {
  if (id == kLatestNoticePageResource) return kLatestNoticePage;
  if (id == kMessageCentrePageResource) return kMessageCentrePage;
  // An unknown id is not reported as an error; LoadHtmlResource passes the empty string on as
  // empty text.
  return std::string();
}

CString LoadHtmlResource(UINT id) {
  std::string bytes = HtmlResourceBytes(id);
  // rfind with position 0 compares only at the start and does not search the page. The mark is
  // three bytes in UTF-8: EF BB BF 3C 21 becomes 3C 21, the start of the doctype. Left in, it
  // would come out as one invisible character ahead of it.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return CString::FromUtf8(bytes);
}
