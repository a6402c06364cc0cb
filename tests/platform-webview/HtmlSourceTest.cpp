// The plain view's source edits: elements found by id however the page writes the attribute,
// nested elements of the same kind, and pages whose markup would be corrupted by a blind edit.
#include <gtest/gtest.h>

#include <QString>

#include "platform/webview/HtmlSource.h"

namespace {

// Feeds small pieces of markup to the htmlsource functions and compares the exact strings that
// come back, so a stray change outside the edited part also shows. Content cuts out the range
// between the two offsets FindElementContent fills, from b up to but not including e. A failed
// search gives a marker text instead, which keeps an empty element apart from one that was not
// found.
QString Content(const QString& html, const QString& id) {
  int b = 0, e = 0;
  return htmlsource::FindElementContent(html, id, &b, &e) ? html.mid(b, e - b) : u"<missing>"_qs;
}

TEST(HtmlSource, FindsElementContentById) {
  struct Case {
    const char* html;
    const char* id;
    const char* content;
  } cases[] = {
      {R"(<div id="a">x</div>)", "a", "x"},
      {R"(<DIV ID='a'>x</DIV>)", "a", "x"},
      {R"(<td id=a class=k>x</td>)", "a", "x"},
      {R"(<div id="a"><div>in</div>tail</div><div id="b">y</div>)", "a", "<div>in</div>tail"},
      {R"(<div data-id="a">no</div><span id="a">yes</span>)", "a", "yes"},
      {R"(<!-- <div id="a">commented</div> --><div id="a">live</div>)", "a", "live"},
      {R"(<script>var s = '<div id="a">';</script><p id="a">real</p>)", "a", "real"},
      {R"(<p title="don't" id="a">q</p>)", "a", "q"},
      {R"(<div id="a"></div>)", "a", ""},
      // Nothing to edit: missing, a void element, an element without its end tag.
      {R"(<div id="b">x</div>)", "a", "<missing>"},
      {R"(<img id="a" src="x.png">)", "a", "<missing>"},
      {R"(<div id="a">open)", "a", "<missing>"},
  };
  // The cases share one assertion, so the markup is streamed to tell which of them failed.
  for (const Case& c : cases)
    EXPECT_EQ(Content(QString::fromUtf8(c.html), QString::fromUtf8(c.id)), QString::fromUtf8(c.content)) << c.html;
}

TEST(HtmlSource, InlinesLocalFramesOneLevel) {
  // The resolver has a page only for in.html and gives a null string for other sources, which
  // leaves the http frame as it was. The replaced frame keeps its name on the div but loses src
  // and width, and only what stands between the inner body tags is taken, without the bgcolor.
  const QString html = uR"(<p>top</p><iframe name="mainiframe" src="in.html" width=3></iframe><iframe src="http://x/"></iframe>)"_qs;
  const QString out = htmlsource::InlineFrames(html, [](const QString& src) {
    return src == u"in.html" ? uR"(<html><body bgcolor=red><b>inner</b><iframe src="deep.html"></iframe></body></html>)"_qs
                             : QString();
  });
  EXPECT_EQ(out, uR"(<p>top</p><div name="mainiframe"><b>inner</b><iframe src="deep.html"></iframe></div><iframe src="http://x/"></iframe>)"_qs);
}

TEST(HtmlSource, MarksInPageAnchorsWithTheFirstIdInside) {
  const QString html =
      uR"(<a href="#"><div id=ButtonList2>two</div><span id=x>x</span></a><a href='#' id=own>o</a><a href="#">none</a><a href="http://a/">l</a>)"_qs;
  // The first anchor holds two ids and the earlier one, ButtonList2, goes behind the prefix. The
  // second has none inside, so its own id serves, and its quotes come back double. With no id at
  // all the bare # stays, and an href that leads elsewhere is not touched.
  EXPECT_EQ(htmlsource::MarkInPageAnchors(html, u"el:"_qs),
            uR"(<a href="#el:ButtonList2"><div id=ButtonList2>two</div><span id=x>x</span></a><a href="#el:own" id=own>o</a><a href="#">none</a><a href="http://a/">l</a>)"_qs);
}

TEST(HtmlSource, ReadsTheBodyBackground) {
  EXPECT_EQ(htmlsource::BodyBackground(uR"(<body bgcolor="#1A1A1A">)"_qs), u"#1A1A1A"_qs);
  EXPECT_EQ(htmlsource::BodyBackground(uR"(<body style="margin:0; background-color: #FFF5D9">)"_qs), u"#FFF5D9"_qs);
  // QString compares null and empty as equal, so either passes here.
  EXPECT_EQ(htmlsource::BodyBackground(uR"(<body>)"_qs), QString());
}

}  // namespace
