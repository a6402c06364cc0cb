// The period cycle order dialog over the configuration of a fresh program folder (the shipped
// language tables, a user database): the items of the default and of a long stored order, the
// check area switching an entry at a selection change, up and down, OK and Cancel, the hint.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/StoredBlobs.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "platform/lexora/TextRes.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

using ZhouQiOrder = std::vector<std::pair<int, int>>;  // {code, shown} in order

ZhouQiOrder ZhouQiConfigOrder() {
  ZhouQiOrder out;
  for (const PeriodItem& p : CConfig::GetInstance()->GetPeriodOrder()) out.push_back({p.code, p.shown});
  return out;
}

class DlgZhouQiCiXuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    CMessageQueue::Instance().Open();
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    home.Write("config/zkclt.ini", "");
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    CStorvik::ReleaseInstance();
    ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"tester"));
    Reload();
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    CStorvik::ReleaseInstance();
    CLangPublic::GetInstance()->Release();
    delete CConfig::GetInstance();
    CTextRes::DestroyInstance();
  }
  // The hot keys and the period order as a login reads them.
  static void Reload() {
    CConfig* config = CConfig::GetInstance();
    config->LoadHotKeys();
    config->LoadPeriodOrder();
    config->ApplyLanguageTexts();
  }
  // Runs the dialog with `inside` as the user, who ends it with the button (IDOK or IDCANCEL)
  // that `inside` returns; the dialog's result.
  static INT_PTR Run(const std::function<INT_PTR(CDlgZhouQiCiXu&)>& inside) {
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& dialog = static_cast<CDlgZhouQiCiXu&>(d);
      // Shown and painted, as the user sees it before the first click.
      PumpMessages();
      ::UpdateWindow(dialog.m_list.m_hWnd);
      const INT_PTR button = inside(dialog);
      Press(dialog, UINT(button));
      return button;
    });
    CDlgZhouQiCiXu dialog;
    const INT_PTR result = dialog.DoModal();
    CDialog::SetModalAnswerer(nullptr);
    return result;
  }
  static void Press(CDlgZhouQiCiXu& d, UINT id) {
    HWND button = ::GetDlgItem(d.m_hWnd, int(id));
    ASSERT_NE(button, nullptr);
    RECT r{};
    ::GetClientRect(button, &r);
    input::Click(button, r.right / 2, r.bottom / 2);
  }
  static std::vector<int> Flags(CDlgZhouQiCiXu& d) {
    std::vector<int> flags;
    for (int i = 0; i < d.m_list.GetCount(); ++i) flags.push_back(d.EntryOf(i)->shown);
    return flags;
  }
  static std::vector<int> Codes(CDlgZhouQiCiXu& d) {
    std::vector<int> codes;
    for (int i = 0; i < d.m_list.GetCount(); ++i) codes.push_back(d.EntryOf(i)->code);
    return codes;
  }
  // A click on item `index` of the list at x (list client coordinates).
  static void ClickItem(CDlgZhouQiCiXu& d, int index, int x) {
    RECT r{};
    d.m_list.GetItemRect(index, &r);
    input::Click(d.m_list.m_hWnd, x, (r.top + r.bottom) / 2);
    ::UpdateWindow(d.m_list.m_hWnd);
  }

  TempHome home;
};

TEST_F(DlgZhouQiCiXuTest, TheDefaultOrderOpensWithFifteenItemsTheTickChartAndTheLastThreeOff) {
  const ZhouQiOrder before = ZhouQiConfigOrder();
  ASSERT_EQ(before.size(), 15u);
  Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
    EXPECT_EQ(d.m_list.GetCount(), 15);
    EXPECT_EQ(Flags(d), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    CString text;
    d.m_list.GetText(0, text);
    EXPECT_EQ(text, CConfig::GetInstance()->GetPeriodOrder()[0].name);
    EXPECT_FALSE(text.IsEmpty());
    CString caption;
    d.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"周期循环次序"));
    EXPECT_EQ(d.m_strKeys, CString(u"F8"));
    return IDCANCEL;
  });
  EXPECT_EQ(ZhouQiConfigOrder(), before);
}

TEST_F(DlgZhouQiCiXuTest, ItsButtonsReadInTheInterfaceLanguage) {
  const struct {
    int language;
    const char16_t *ok, *cancel;
  } cases[] = {{0, u"确定", u"取消"}, {1, u"確定", u"取消"}, {2, u"OK", u"Cancel"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
      CString ok, cancel;
      d.GetDlgItemText(IDOK, ok);
      d.GetDlgItemText(IDCANCEL, cancel);
      EXPECT_EQ(ok, CString(c.ok)) << c.language;
      EXPECT_EQ(cancel, CString(c.cancel)) << c.language;
      return IDCANCEL;
    });
  }
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(DlgZhouQiCiXuTest, AClickInTheCheckAreaSwitchesTheEntryAClickOnItsTextOnlySelects) {
  Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
    ClickItem(d, 3, 60);  // the text of the fourth entry
    EXPECT_EQ(d.m_list.GetCurSel(), 3);
    EXPECT_EQ(d.EntryOf(3)->shown, 1);
    ClickItem(d, 5, 8);  // the check area of the sixth
    EXPECT_EQ(d.m_list.GetCurSel(), 5);
    EXPECT_EQ(d.EntryOf(5)->shown, 0);
    EXPECT_EQ(d.m_checkAreas[5].right, 21);
    ClickItem(d, 0, 8);  // the tick chart goes on
    EXPECT_EQ(d.EntryOf(0)->shown, 1);
    EXPECT_EQ(CConfig::GetInstance()->GetPeriodOrder()[5].shown, 1) << "the configuration waits for OK";
    return IDOK;
  });
  EXPECT_EQ(ZhouQiConfigOrder()[5].second, 0);
  EXPECT_EQ(ZhouQiConfigOrder()[0].second, 1);
  // Stored: the next login reads it back.
  CConfig::GetInstance()->GetPeriodOrder().clear();
  Reload();
  EXPECT_EQ(ZhouQiConfigOrder()[5].second, 0);
  EXPECT_EQ(ZhouQiConfigOrder()[0].second, 1);
}

TEST_F(DlgZhouQiCiXuTest, TheLastEntryMovedUpTwiceIsStoredThirdFromTheEndAndCancelKeepsTheOrder) {
  const ZhouQiOrder before = ZhouQiConfigOrder();
  for (const INT_PTR answer : {IDCANCEL, IDOK}) {
    Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
      const int last = d.m_list.GetCount() - 1;
      // Without a selection, up and down do nothing; nor do up on the first and down on the last.
      const std::vector<int> codes = Codes(d);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgZhouQiCiXu::kUpId, BN_CLICKED), 0);
      d.m_list.SetCurSel(0);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgZhouQiCiXu::kUpId, BN_CLICKED), 0);
      d.m_list.SetCurSel(last);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgZhouQiCiXu::kDownId, BN_CLICKED), 0);
      EXPECT_EQ(Codes(d), codes);
      EXPECT_EQ(d.m_list.GetCurSel(), last);
      // Up twice with the buttons themselves.
      for (int i = 0; i < 2; ++i) Press(d, CDlgZhouQiCiXu::kUpId);
      EXPECT_EQ(d.m_list.GetCurSel(), last - 2);
      CString text;
      d.m_list.GetText(last - 2, text);
      EXPECT_EQ(text, CConfig::GetInstance()->GetPeriodOrder()[std::size_t(last)].name);
      return answer;
    });
    if (answer == IDCANCEL) { EXPECT_EQ(ZhouQiConfigOrder(), before); }
  }
  ZhouQiOrder want = before;
  const auto moved = want.back();
  want.pop_back();
  want.insert(want.end() - 2, moved);
  EXPECT_EQ(ZhouQiConfigOrder(), want);
  EXPECT_EQ(CConfig::GetInstance()->GetPeriodOrder()[12].name, CString(u"多日线")) << "names move with entries";
  // Stored with the user's settings: the next login reads the same order.
  Reload();
  EXPECT_EQ(ZhouQiConfigOrder(), want);
}

TEST_F(DlgZhouQiCiXuTest, ALongStoredOrderGetsACheckAreaPerItemAndKeepsAllEntries) {
  BlobBytes bytes;
  auto i32 = [&](std::int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(std::uint32_t(v) >> (8 * k)));
  };
  for (int i = 0; i < 20; ++i) i32(i % 7 + 1), i32(i % 2);
  ASSERT_TRUE(SaveUserConfigBlob(106, bytes));
  Reload();
  ASSERT_EQ(ZhouQiConfigOrder().size(), 20u);
  Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
    EXPECT_EQ(d.m_list.GetCount(), 20);
    EXPECT_EQ(d.m_checkAreas.size(), 20u);
    // Scrolled to the end (the user's wheel), the last entry shows and its check area works.
    d.m_list.SetTopIndex(19);
    PumpMessages();
    ::UpdateWindow(d.m_list.m_hWnd);
    ClickItem(d, 19, 8);
    EXPECT_EQ(d.EntryOf(19)->shown, 0);
    return IDOK;
  });
  ASSERT_EQ(ZhouQiConfigOrder().size(), 20u);
  EXPECT_EQ(ZhouQiConfigOrder()[19], (std::pair<int, int>{19 % 7 + 1, 0}));
}

TEST_F(DlgZhouQiCiXuTest, TheHintPutsTheKeyInPlaceOfOneStringSpecifierOnly) {
  const struct {
    const char16_t* format;
    const char16_t* keys;
    const char16_t* want;
  } rows[] = {
      {u"按 %s 键切换", u"F8", u"按 F8 键切换"},
      {u"Press %s", u"", u"Press "},
      {u"%d then %s and %s", u"F8", u"%d then F8 and %s"},
      {u"no key here", u"F8", u"no key here"},
  };
  for (const auto& r : rows) EXPECT_EQ(CDlgZhouQiCiXu::HintText(r.format, r.keys), CString(r.want)) << CString(r.format).ToUtf8();
  // Without a binding of the period-cycling key the key text is empty.
  HotKeyList keys;
  CConfig::GetInstance()->GetHotKeyList(keys);
  for (auto& k : keys)
    if (k->id == CDlgZhouQiCiXu::kPeriodCycleHotKey) k->id = 9999;
  Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
    EXPECT_TRUE(d.m_strKeys.IsEmpty());
    return IDCANCEL;
  });
}

TEST_F(DlgZhouQiCiXuTest, PictureWithTwoEntriesOffAndOneSelected) {
  Run([&](CDlgZhouQiCiXu& d) -> INT_PTR {
    ClickItem(d, 2, 8);
    ClickItem(d, 4, 60);
    EXPECT_EQ(Flags(d), (std::vector<int>{0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    ::RedrawWindow(d.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::string folder = std::string(VRM2_TEST_OUTPUT_DIR) + "/drawlines";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(RenderWindowToPng(&d, folder + "/period-cycle-dialog.png"));
    // An entry that is on shows the filled box, one that is off the empty one.
    EXPECT_TRUE(RenderWindowToPng(d.m_list.m_hWnd, folder + "/period-cycle-list.png"));
    const QImage list(QString::fromStdString(folder + "/period-cycle-list.png"));
    const auto filled = [&](int index) {
      RECT r{};
      d.m_list.GetItemRect(index, &r);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = 0; x < 16; ++x)
          if (list.pixelColor(x, y) == QColor(0x2D, 0x8C, 0xF0)) return true;
      return false;
    };
    EXPECT_TRUE(filled(1));
    EXPECT_FALSE(filled(2));
    EXPECT_FALSE(filled(0));
    return IDCANCEL;
  });
}

}  // namespace
