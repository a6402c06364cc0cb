// What the tests of the web dialogs share: the link-policy table run against a dialog's page.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeWebView.h"
#include "platform/win/qt/Wnd.h"

struct LinkPolicyRow {
  const char16_t* url;
  bool cancelled;
  bool hides;
  const char* opened;  // what the desktop's browser got, "" nothing
};

// Fires each row's navigation on the shown dialog's page; `opened` is what the test's open
// service records.
inline void ExpectLinkPolicy(CWnd& dialog, FakeWebView& view, std::vector<std::string>& opened,
                             const std::vector<LinkPolicyRow>& rows) {
  for (const LinkPolicyRow& row : rows) {
    const std::string url = CString(row.url).ToUtf8();
    dialog.ShowWindow(SW_SHOW);
    opened.clear();
    EXPECT_EQ(view.FireBeforeNavigate(row.url), row.cancelled) << url;
    EXPECT_EQ(!dialog.IsWindowVisible(), row.hides) << url;
    EXPECT_EQ(opened, *row.opened ? std::vector<std::string>{row.opened} : std::vector<std::string>{}) << url;
  }
}
