// The tick lists against the demo broker in process: the hub's stores filled by the market
// libraries connected to it, the broker's clock moved on for live ticks, and the lists rendered in
// both skins as a user would see them.
#include <gtest/gtest.h>

#include "TickListTestKit.h"
#include "intraday/FenBiWnd.h"
#include "intraday/FenbiView.h"
#include "intraday/FullFenBiWnd.h"
#include "marketdata/BrokerTestSupport.h"

namespace {

constexpr int kEuro = 0x313131;

class TickListBrokerTest : public WithBroker<TickListTest> {
 protected:
  void SetUp() override {
    WithBroker<TickListTest>::SetUp();
    UseShippedLook();
  }
  // Connects to the broker and waits for its dictionary.
  void Connect() {
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kEuro); }));
  }
  // Waits until the store holds a tick of the code with a key above `key`; the newest key.
  static int WaitForTicksAfter(int code, int key) {
    int newest = key;
    PumpUntil([&] {
      const auto ticks = CData::GetInstance()->GetDetailData()->CopyTicks(code);
      if (!ticks.empty()) newest = int(ticks.rbegin()->first);
      return newest > key;
    });
    return newest;
  }
};

TEST_F(TickListBrokerTest, ThePanelListsTheNewestGoldTicksLive) {
  Connect();
  MakeHost(0, 300, 500);
  CFenBiWnd w;
  screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, 300, 500});
  w.SetActive(TRUE);
  w.SetProduct(kGold);
  const int history = WaitForTicksAfter(kGold, 0);
  ASSERT_GT(history, 0);
  // Live ticks: once the broker has the panel's subscription, its clock moves on and its quotes
  // reach the store.
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  Advance(6);
  const int live = WaitForTicksAfter(kGold, history);
  ASSERT_GT(live, history);
  w.UpdateData(kGold, FALSE);
  ASSERT_EQ(w.m_buffer.count, w.GetRowCount());
  EXPECT_EQ(w.m_buffer.ticks[std::size_t(w.m_buffer.windowStart + w.m_buffer.count - 1)].index, w.m_buffer.lastIndex);
  EXPECT_GE(w.m_buffer.lastIndex, live);
  EXPECT_TRUE(w.m_bHasEarlier);
  EXPECT_EQ(w.m_buffer.typeKey[2], 8);  // the broker's products: no volume column

  const struct {
    int skin;
    int redUp;
    const char* file;
  } pictures[] = {
      {0, 1, "fenbi-gold-black-redup.png"},
      {0, 0, "fenbi-gold-black-greenup.png"},
      {1, 1, "fenbi-gold-white-redup.png"},
      {1, 0, "fenbi-gold-white-greenup.png"},
  };
  for (const auto& p : pictures) {
    UseSkin(p.skin);
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = p.redUp;
    Paint(&w);
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(p.file))) << p.file;
  }
  DestroyHost();
}

TEST_F(TickListBrokerTest, TheFullListPagesAndFiltersTheGoldTicks) {
  Connect();
  MakeHost(0, 1200, 600);
  CFullFenBiWnd w;
  screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, 1200, 600});
  w.SetActive(TRUE);
  w.SetProduct(kGold);
  const int history = WaitForTicksAfter(kGold, 0);
  // Before the broker started, its history holds one tick per minute (the minute's volume); after,
  // each trade of 1-5 lots. The list watches no live quotes (its view does): the day's ticks up to
  // the broker's clock come whole, by request.
  Advance(1800);
  TickResult all;
  RequestSlot slot{0, 0, NextMarketRequestId()};
  CData::GetInstance()->GetDetailData()->GetOneDetail(kGold, -1, -3000, &all, &slot, true);
  ASSERT_TRUE(PumpUntil([&] {
    const auto ticks = CData::GetInstance()->GetDetailData()->CopyTicks(kGold);
    return int(ticks.rbegin()->first) > history + 400 && ticks.size() == ticks.rbegin()->first;
  }));
  w.UpdateData(kGold, FALSE);
  // The broker's products are of type 8: seven blocks of time and price.
  EXPECT_EQ(w.m_layout.blocks, 7);
  EXPECT_EQ(w.m_layout.volumeWidth, 0);
  ASSERT_EQ(w.m_buffer.count, w.GetCapacity());
  EXPECT_EQ(w.m_buffer.ticks[std::size_t(w.m_buffer.windowStart + w.m_buffer.count - 1)].index, w.m_buffer.lastIndex);

  // As a user would: tick the box, type the bounds, click the apply button, page down and up.
  w.m_filterCheck.SendMessage(BM_CLICK);
  w.m_lowerEdit.SetWindowText(u"2");
  w.m_upperEdit.SetWindowText(u"4");
  const int apply = 575 + w.m_nCaptionShift;
  screen->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(apply, 20));
  screen->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(apply, 20));
  EXPECT_EQ(w.m_fLowerVolume, 2.0f);
  EXPECT_EQ(w.m_fUpperVolume, 4.0f);
  ASSERT_GT(w.m_buffer.count, 0);
  for (int i = w.m_buffer.windowStart; i < w.m_buffer.windowStart + w.m_buffer.count; ++i) {
    EXPECT_GE(w.m_buffer.ticks[std::size_t(i)].volume, 2.0f);
    EXPECT_LE(w.m_buffer.ticks[std::size_t(i)].volume, 4.0f);
  }
  const struct {
    int skin;
    const char* file;
  } pictures[] = {{0, "fullfenbi-gold-black-filtered.png"}, {1, "fullfenbi-gold-white-filtered.png"}};
  for (const auto& p : pictures) {
    UseSkin(p.skin);
    Paint(&w);
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(p.file))) << p.file;
  }
  UseSkin(0);
  w.OnKeyDown(VK_NEXT);
  EXPECT_NE(w.m_nAnchorKey, -1);
  Paint(&w);
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("fullfenbi-gold-black-older.png")));
  w.OnKeyDown(VK_PRIOR);
  EXPECT_EQ(w.m_nAnchorKey, -1);  // back at the newest tick: following it again
  DestroyHost();
}

TEST_F(TickListBrokerTest, TheTickDetailViewShowsTheFirstQueryProductLive) {
  Connect();
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 700, nullptr, 0));
  {
    CFenbiView view;
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 300, 700), &main, 102));
    view.area = CRect(0, 0, 300, 700);  // its place in the page, as the page's tree gives it
    // As the main view's default page does: a record, after which the view shows the first query
    // product (XAUUSD of the client file's default).
    std::unique_ptr<BusinessWndLayoutRecord> record(view.GetLayoutRecord());
    view.SetLayoutRecord(record.get());
    ASSERT_EQ(view.m_nProductId, kGold);
    WaitForTicksAfter(kGold, 0);
    // Live ticks: the tick list watches the product. With this seed gold trades 1, 4 and 7 s on.
    ASSERT_TRUE(WaitUntilFollowed(kGold));
    const DWORD start = DWORD(clock.Now());
    Advance(8);
    ASSERT_TRUE(PumpUntil([&] {
      const auto ticks = CData::GetInstance()->GetDetailData()->CopyTicks(kGold);
      return !ticks.empty() && ticks.rbegin()->second.time >= start + 7;
    }));
    view.SendMessage(WM_USER + 1, 10, kGold);  // the store's notice, as it posts it
    ASSERT_EQ(view.GetTickList()->m_buffer.count, view.GetTickList()->GetRowCount());
    const struct {
      int state;
      int skin;
      const char* file;
    } pictures[] = {
        {-1, 0, "fenbiview-gold-black.png"},
        {-1, 1, "fenbiview-gold-white.png"},
        {CFenbiView::kFullListState, 0, "fenbiview-gold-black-full.png"},
        {CFenbiView::kFullListState, 1, "fenbiview-gold-white-full.png"},
    };
    for (const auto& p : pictures) {
      UseSkin(p.skin);
      view.SetDisplayState(p.state);
      view.UpdateCaptionButtons();
      view.RecalcLayout();
      view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 300, 700});
      view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&main, OutputPath(p.file))) << p.file;
    }
  }
  main.DestroyWindow();
  PumpMessages();
}

// Fixture ticks of a type-1 product: volume with the trade side, three blocks at 900 pixels.
TEST_F(TickListTest, TheFullListOfATypeOneProductShowsVolumesAndSides) {
  std::vector<TickRecord> ticks = Ticks(1, 120, {412.0f, 412.5f, 412.5f, 411.5f}, 1);
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    ticks[k].volume = float((k * 37) % 900 + 1);
    ticks[k].kept[0] = BYTE(k % 3 == 0 ? 'B' : k % 3 == 1 ? 'S' : 0);
  }
  SaveTicks(kCorn, ticks);
  UseShippedLook();
  MakeHost(0, 900, 600);
  CFullFenBiWnd w;
  screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, 900, 600});
  w.SetActive(TRUE);
  w.SetProduct(kCorn);
  EXPECT_EQ(w.m_layout.blocks, 3);
  EXPECT_EQ(w.m_buffer.count, w.GetCapacity());
  Paint(&w);
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("fullfenbi-corn-volumes.png")));
  DestroyHost();
}

}  // namespace
