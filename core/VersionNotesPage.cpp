/*
 * Assembles a fixed HTML page in one string: tables of literal lines are appended in source order,
 * each closed with CR LF, and the two caller-supplied texts go in between kPageBodyStart and
 * kPageTail. The position of a line follows from the table sizes alone, 13 head, 53 style and 5
 * body lines before the version. Nothing is kept between calls; the one outside influence besides
 * the two texts is the indentation callback, asked once per style line.
 */
#include "core/VersionNotesPage.h"

namespace {

// The page around the version (line 72) and the comment (line 74).
constexpr const char16_t* kPageHead[] = {
    u"<html xmlns:v=\"urn:schemas-microsoft-com:vml\"",
    u"xmlns:o=\"urn:schemas-microsoft-com:office:office\"",
    u"xmlns:w=\"urn:schemas-microsoft-com:office:word\"",
    u"xmlns=\"http://www.w3.org/TR/REC-html40\">",
    u"<head>",
    u"<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
    u"<meta name=ProgId content=Word.Document>",
    u"<meta name=Generator content=\"Microsoft Word 11\">",
    u"<meta name=Originator content=\"Microsoft Word 11\">",
    u"<link rel=File-List href=\"readme_cn.files/filelist.xml\">",
    u"<title>无标题文档</title>",
    u"<style>",
    u"<!--body",
};
// Lines 14-66; the writer chooses their indentation.
constexpr const char16_t* kPageStyle[] = {
    u"{SCROLLBAR-FACE-COLOR:#cfb35d;",
    u"SCROLLBAR-HIGHLIGHT-COLOR:#cfb35d;",
    u"SCROLLBAR-SHADOW-COLOR:#cfb35d;",
    u"SCROLLBAR-3DLIGHT-COLOR:#e7cd7c;",
    u"SCROLLBAR-ARROW-COLOR:black;",
    u"SCROLLBAR-TRACK-COLOR:#e7cd7c;",
    u"SCROLLBAR-DARKSHADOW-COLOR:#e7cd7c;",
    u"SCROLLBAR-BASE-COLOR:#cfb35d;",
    u"oncontextmenu:return false;",
    u"onselectstart:return false;",
    u"overflow:auto;}",
    u"/* Font Definitions */",
    u"@font-face",
    u"{font-family:宋体;",
    u"panose-1:2 1 6 0 3 1 1 1 1 1;",
    u"mso-font-alt:SimSun;",
    u"mso-font-charset:134;",
    u"mso-generic-font-family:auto;",
    u"mso-font-pitch:variable;",
    u"mso-font-signature:3 135135232 16 0 262145 0;}",
    u"@font-face",
    u"{font-family:\"@宋体\";",
    u"panose-1:2 1 6 0 3 1 1 1 1 1;",
    u"mso-font-charset:134;",
    u"mso-generic-font-family:auto;",
    u"mso-font-pitch:variable;",
    u"mso-font-signature:3 135135232 16 0 262145 0;}",
    u"/* Style Definitions */",
    u"p.MsoNormal, li.MsoNormal, div.MsoNormal",
    u"{mso-style-parent:\"\";",
    u"margin:0cm;",
    u"margin-bottom:.0001pt;",
    u"mso-pagination:widow-orphan;",
    u"font-size:12.0pt;",
    u"font-family:宋体;",
    u"mso-bidi-font-family:宋体;",
    u"color:windowtext;}",
    u"p",
    u"{margin:3.75pt;",
    u"mso-pagination:widow-orphan;",
    u"font-size:9.0pt;",
    u"font-family:宋体;",
    u"mso-bidi-font-family:宋体;",
    u"color:#74581C;}",
    u"@page Section1",
    u"{size:595.3pt 841.10pt;",
    u"margin:72.0pt 90.0pt 72.0pt 90.0pt;",
    u"mso-header-margin:42.55pt;",
    u"mso-footer-margin:49.6pt;",
    u"mso-paper-source:0;}",
    u"div.Section1",
    u"{page:Section1;}",
    u"-->",
};
// The last entry leaves its p and span open, and the version line in BuildVersionNotesPage closes
// both, so the two have to be changed together.
constexpr const char16_t* kPageBodyStart[] = {
    u"</style>",
    u"</head>",
    u"<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt'>",
    u"<div class=Section1>",
    u"<p>版本号：<span lang=EN-US>",
};
constexpr const char16_t* kPageTail[] = {u"</div>", u"</body>", u"</html>"};

}  // namespace

// Both texts are joined in unchanged, so a "<" in either becomes markup, and a line break inside
// one pushes the later lines down. An empty styleIndent throws std::bad_function_call at the first
// style line.
CString BuildVersionNotesPage(const CString& version, const CString& comment,
                              const std::function<CString(int line)>& styleIndent) {
  CString page;
  const auto line = [&page](const CString& text) { page += text + u"\r\n"; };
  for (const char16_t* l : kPageHead) line(l);
  int number = 14;
  for (const char16_t* l : kPageStyle) line(styleIndent(number++) + l);
  for (const char16_t* l : kPageBodyStart) line(l);
  line(version + u"</span></p>");
  line(u"<p><span lang=EN-US>-------------------------------------------------</span></p>");
  line(u"<p>" + comment + u"<o:p></o:p></span></p>");
  for (const char16_t* l : kPageTail) line(l);
  return page;
}
