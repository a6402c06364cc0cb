// The tick lists against the demo broker in process: the hub's stores filled by the market
// libraries connected to it, the broker's clock moved on for live ticks, and the lists rendered in
// both skins as a user would see them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TickListTestKit.h"
#include "controls/ColorManager.h"
#include "intraday/FenBiWnd.h"
#include "marketdata/BrokerTestSupport.h"
#include "platform/storvik/Storvik.h"

namespace {

constexpr int kEuro = 0x313131;

class TickListBrokerTest : public WithBroker<TickListTest> {
 protected:
  void SetUp() override {
    WithBroker<TickListTest>::SetUp();
    // The program's shipped default schemes and fonts, as a login loads them.
    std::filesystem::create_directories(home.Path("DATA"));
    std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "DATA" /
                                   "storvik-default.db",
                               home.Path("DATA/storvik-default.db"));
    ASSERT_TRUE(CConfig::GetInstance()->LoadDefaultColourSchemes());
    ASSERT_TRUE(CConfig::GetInstance()->LoadDefaultFonts());
  }
  void TearDown() override {
    UseSkin(0);
    CStorvik::ReleaseInstance();
    WithBroker<TickListTest>::TearDown();
  }
  // The colour manager's skin and the default scheme of that style, as a skin change makes them.
  static void UseSkin(int skin) {
    CColorManager::GetInstance()->m_nSkin = skin;
    for (const ColourScheme& s : CConfig::GetInstance()->GetDefaultColourSchemes())
      if (s.style == skin) CConfig::GetInstance()->GetCurrentColourScheme().colours = s.colours;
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
  // Live ticks: the broker's clock moves on and its quotes reach the store.
  Advance(6);
  const int live = WaitForTicksAfter(kGold, history);
  ASSERT_GT(live, history);
  w.UpdateData(kGold, FALSE);
  ASSERT_EQ(w.m_buffer.count, w.GetRowCount());
  EXPECT_EQ(w.m_buffer.ticks[std::size_t(w.m_buffer.windowStart + w.m_buffer.count - 1)].index, live);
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

}  // namespace
