// The DHTML host: inner HTML set before the document is complete, or before any view exists, is
// applied once it completes; later sets go straight to the page; reads come from the page.
#include <gtest/gtest.h>

#include "fakes/FakeWebView.h"
#include "platform/webview/HtmlDocumentHost.h"
#include "platform/webview/PlainWebView.h"
#include <QTest>

#include "support/GuiApp.h"
#include "support/WaitBudget.h"

namespace {

TEST(HtmlDocumentHost, KeepsSetsUntilTheDocumentCompletes) {
  EnsureGuiApp();
  HtmlDocumentHost host;
  // No view yet (a hidden dialog): the load and the sets wait.
  host.LoadFromResource(u"<html><body><div id=list>old</div></body></html>", u"");
  host.SetElementHtml(u"list", u"first");
  host.SetElementHtml(u"title", u"T");
  host.SetElementHtml(u"list", u"second");
  EXPECT_EQ(host.GetElementHtml(u"list"), u"second");
  EXPECT_FALSE(host.IsDocumentComplete());

  FakeWebView view;
  view.autoComplete = false;
  int completions = 0;
  view.Events().documentComplete = [&](const CString&) { ++completions; };
  host.AttachView(&view);
  ASSERT_EQ(view.loadedHtml.size(), 1u);
  EXPECT_TRUE(view.innerHtml.empty());  // not before the document is complete

  view.CompleteNow();
  EXPECT_EQ(completions, 1);  // the window's own handler still runs
  EXPECT_EQ(view.innerHtml, (std::map<CString, CString>{{u"list", u"second"}, {u"title", u"T"}}));
  EXPECT_TRUE(host.Pending().empty());

  host.SetElementHtml(u"list", u"third");
  EXPECT_EQ(view.innerHtml[u"list"], u"third");
}

TEST(HtmlDocumentHost, AppliesHeldSetsToARealPage) {
  EnsureGuiApp();
  PlainWebView view;
  HtmlDocumentHost host;
  host.AttachView(&view);
  host.LoadFromResource(u"<html><body><div id=\"list\">old</div></body></html>", u"");
  host.SetElementHtml(u"list", u"<b>news</b>");
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.IsDocumentComplete(); }, testwait::BudgetMs(10000)));
  bool answered = false;
  CString html;
  host.ReadElementHtml(u"list", [&](bool, const CString& v) { answered = true, html = v; });
  ASSERT_TRUE(answered);
  EXPECT_EQ(html, u"<b>news</b>");
  EXPECT_EQ(view.Source(), u"<html><body><div id=\"list\"><b>news</b></div></body></html>"_qs);
}

}  // namespace
