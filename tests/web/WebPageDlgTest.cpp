// The version answer: reading and deleting the reply file, the version notes page, and the query
// the version service receives.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/qt/Wnd.h"

#include "core/Config.h"
#include "platform/win/PrivateProfile.h"
#include "support/HttpTestServer.h"
#include "support/MessageLoop.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "web/WebPageDlg.h"

namespace {

// The page of version 2.4.0 and the comment "a<p/>b", line by line (CR LF after each).
std::string ExpectedPage(const std::string& version, const std::string& comment) {
  // The page is spelled out as literals, so any changed byte in the page's template shows up as a
  // mismatch. Both lists are kept one entry per line of the page, because the line count at the
  // end relies on it: 13 entries here and 53 in the style list.
  const char* head[] = {
      "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"", "xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
      "xmlns:w=\"urn:schemas-microsoft-com:office:word\"", "xmlns=\"http://www.w3.org/TR/REC-html40\">", "<head>",
      "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">", "<meta name=ProgId content=Word.Document>",
      "<meta name=Generator content=\"Microsoft Word 11\">", "<meta name=Originator content=\"Microsoft Word 11\">",
      "<link rel=File-List href=\"readme_cn.files/filelist.xml\">", "<title>无标题文档</title>", "<style>", "<!--body"};
  const char* style[] = {"{SCROLLBAR-FACE-COLOR:#cfb35d;", "SCROLLBAR-HIGHLIGHT-COLOR:#cfb35d;",
                         "SCROLLBAR-SHADOW-COLOR:#cfb35d;", "SCROLLBAR-3DLIGHT-COLOR:#e7cd7c;",
                         "SCROLLBAR-ARROW-COLOR:black;", "SCROLLBAR-TRACK-COLOR:#e7cd7c;",
                         "SCROLLBAR-DARKSHADOW-COLOR:#e7cd7c;", "SCROLLBAR-BASE-COLOR:#cfb35d;",
                         "oncontextmenu:return false;", "onselectstart:return false;", "overflow:auto;}",
                         "/* Font Definitions */", "@font-face", "{font-family:宋体;", "panose-1:2 1 6 0 3 1 1 1 1 1;",
                         "mso-font-alt:SimSun;", "mso-font-charset:134;", "mso-generic-font-family:auto;",
                         "mso-font-pitch:variable;", "mso-font-signature:3 135135232 16 0 262145 0;}", "@font-face",
                         "{font-family:\"@宋体\";", "panose-1:2 1 6 0 3 1 1 1 1 1;", "mso-font-charset:134;",
                         "mso-generic-font-family:auto;", "mso-font-pitch:variable;",
                         "mso-font-signature:3 135135232 16 0 262145 0;}", "/* Style Definitions */",
                         "p.MsoNormal, li.MsoNormal, div.MsoNormal", "{mso-style-parent:\"\";", "margin:0cm;",
                         "margin-bottom:.0001pt;", "mso-pagination:widow-orphan;", "font-size:12.0pt;",
                         "font-family:宋体;", "mso-bidi-font-family:宋体;", "color:windowtext;}", "p",
                         "{margin:3.75pt;", "mso-pagination:widow-orphan;", "font-size:9.0pt;", "font-family:宋体;",
                         "mso-bidi-font-family:宋体;", "color:#74581C;}", "@page Section1", "{size:595.3pt 841.10pt;",
                         "margin:72.0pt 90.0pt 72.0pt 90.0pt;", "mso-header-margin:42.55pt;",
                         "mso-footer-margin:49.6pt;", "mso-paper-source:0;}", "div.Section1", "{page:Section1;}", "-->"};
  std::string page;
  int lines = 0;
  for (const char* l : head) page += std::string(l) + "\r\n", ++lines;
  // Style lines carry four tabs and a blank in front, unlike the head lines. The comparison is
  // byte for byte, so this indent is part of what is checked.
  for (const char* l : style) page += "\t\t\t\t " + std::string(l) + "\r\n", ++lines;
  for (const char* l : {"</style>", "</head>", "<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt'>",
                        "<div class=Section1>", "<p>版本号：<span lang=EN-US>"})
    page += std::string(l) + "\r\n", ++lines;
  // The version follows the CR LF of the opening span, so it stands at the start of its own line.
  // Both arguments go in as given; the caller passes the version already escaped.
  page += version + "</span></p>\r\n";
  page += "<p><span lang=EN-US>-------------------------------------------------</span></p>\r\n";
  page += "<p>" + comment + "<o:p></o:p></span></p>\r\n";
  page += "</div>\r\n</body>\r\n</html>\r\n";
  // Guards the literals above against a lost or doubled entry: 13 head lines, 53 style lines and 5
  // body lines make 71, and the six appended by hand (version, dashes, comment and three closing
  // tags) make 77.
  EXPECT_EQ(lines + 6, 77);
  return page;
}

}  // namespace

// Runs one reply text per case through ReadVersionReply and checks the result, the force value and
// whether the reply file survives. The accepted texts begin with the success code at the first
// byte, go on to a data object and are closed; a leading blank, another key in front, an array or
// a cut-off end is refused.
TEST(VersionReply, ReadingTheReplyFile) {
  TempHome home;
  struct Case {
    int id;
    std::string text;  // "-" : no file
    BOOL ok;
    int force;
    // Id 101 leaves the file alone, while 102 consumes it even when the text is refused, so a bad
    // reply cannot be read a second time.
    bool fileKept;
  } cases[] = {
      {101, "{\"code\":\"success\",\"data\":{}}", FALSE, 0, true},
      {102, "-", FALSE, 0, false},
      {102, " {\"code\":\"success\",\"data\":{}}", FALSE, 0, false},
      {102, "{\"msg\":1,\"code\":\"success\"}", FALSE, 0, false},
      {102, "{\"code\":\"success\",\"data\":[1]}", FALSE, 0, false},
      {102, "{\"code\":\"success\",\"data\":{\"isForce\":\"2\"", FALSE, 0, false},
      {102, "{\"code\":\"success\",\"data\":{\"isForce\":\"2\",\"version\":\"2.4.0\"}}", TRUE, 2, false},
      {102, "{\"code\":\"success\",\"data\":{\"isForce\":\"abc\"}}", TRUE, 0, false},
      {102, "{\"code\":\"success\",\"data\":{}}", TRUE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 101 case leaves its file behind, so each round starts by removing it; otherwise the case
    // without a file would find the previous text.
    std::filesystem::remove(home.Path("config/MsgVersion.txt"));
    if (c.text != "-") home.Write("config/MsgVersion.txt", c.text);
    CString version, comment, url;
    // Starts at 7 so that the expected 0 of the refused cases proves the function writes the value
    // itself. A text that is no number, such as "abc", also gives 0, but with success.
    int force = 7;
    EXPECT_EQ(ReadVersionReply(c.id, version, comment, url, force), c.ok);
    EXPECT_EQ(force, c.force);
    EXPECT_EQ(home.Exists("config/MsgVersion.txt"), c.fileKept);
    // The comment output does not carry the reply's comment text: it names the page file the
    // comment was written to.
    if (c.ok) { EXPECT_EQ(comment, CString(u"updateInfo.html")); }
  }

  // The page holds the version (escaped) and the comment (CR LF turned into <p/>) byte for byte.
  home.Write("config/MsgVersion.txt",
             "{\"code\":\"success\",\"data\":{\"version\":\"2.4<0\",\"url\":\"http://h/u.zip\",\"comment\":\"a\\r\\n<b>b</b>\"}}");
  CString version, comment, url;
  int force = 0;
  ASSERT_TRUE(ReadVersionReply(102, version, comment, url, force));
  EXPECT_EQ(version, CString(u"2.4<0"));
  EXPECT_EQ(url, CString(u"http://h/u.zip"));
  // The "<" of the version is escaped to "&lt;", but the tags of the comment stay as they are,
  // since the comment may bring its own markup. The returned version above keeps the plain "<".
  EXPECT_EQ(home.Read("updateInfo.html"), ExpectedPage("2.4&lt;0", "a<p/><b>b</b>"));
}

// Follows a version request from the configured address to the message that reports the finished
// download, using a local server in place of the real service.
TEST(VersionReply, TheQueryAsksTheRealEnvironmentsNewsService) {
  EnsureGuiApp();
  TempHome home;
  HttpTestServer server([](const HttpTestServer::Request&, int) {
    return HttpTestServer::Reply(200, "{\"code\":\"success\",\"data\":{\"version\":\"9.0.0\"}}");
  });
  home.MakeDir("config");
  WritePrivateProfileStringW(u"NEWS", u"redirect", CString::FromUtf8(server.Url("")),
                             CString::FromUtf8(home.Path("config/zksvrReal.ini")));
  WritePrivateProfileStringW(u"CONFIGVALUE", u"login-companyid", u"7", CString::FromUtf8(home.Path("config/zkclt.ini")));
  CConfig::GetInstance();
  // The receiver hears DownloadFinished (1, 102) once the reply is in the file.
  struct Receiver : CWnd {
    std::vector<std::pair<WPARAM, LPARAM>> got;
    // Notes the message and still hands it to the base class, so the window's normal handling is
    // not changed by the recording.
    BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
      if (msg == DownloadFinished) got.push_back({w, l});
      return CWnd::OnWndMsg(msg, w, l, r);
    }
  } receiver;
  receiver.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 4, 4}, nullptr, 0);
  CWebPageDlg page;
  page.RequestVersionInfo(receiver.m_hWnd);
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Requests()[0].Method(), "GET");
  // The server's own address comes from "redirect", and the 7 of company_id from "login-companyid"
  // in the client's file, so both settings must be written before the request.
  EXPECT_EQ(server.Requests()[0].Target(), "/queryVersion?plat_type_key=ploq2&company_id=7");
  // The server having seen the request does not mean the reply has been stored. The loop must run
  // until the window gets its message, and only then is the file looked for.
  ASSERT_TRUE(PumpUntil([&] { return !receiver.got.empty(); }));
  ASSERT_EQ(receiver.got.size(), 1u);
  EXPECT_EQ(receiver.got[0], (std::pair<WPARAM, LPARAM>{1, 102}));
  EXPECT_TRUE(home.Exists("config/MsgVersion.txt"));
  receiver.DestroyWindow();
  // Drops the configuration built on this temporary home, so that a later test does not go on with
  // its server address.
  CConfig::DeleteInstance();
}
