// The keyboard wizard popup over fake market data, CConfig's hot keys, a recording shell and
// business windows of a test main window: opening at the main window's corner, hiding on
// deactivation, what each picked row does, and its picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuoteBoardFakes.h"
#include "chartview/KLineView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/QuoteInfo.h"
#include "fakes/FakeKDataLibrary.h"
#include "fakes/FakeMarketData.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/KLineData.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WinApp.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/DLGKeyAngel.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

// Dictionary codes of the two fake products. A product row of the wizard's list carries its code
// as item data, which is how Type finds the row, and the chart record repeats the code at offset
// 28.
constexpr int kGold = 0x10;
constexpr int kSilver = 0x11;
constexpr int kHotKeyId = 901;

class KeyWizardPopupTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    // A language set by an earlier test with its own tables would not be read again from this home.
    CLangPublic::GetInstance()->Release();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    FakeKDataLibrary::ResetBoth();
    for (auto [code, text, name] : {std::tuple{kGold, u"XAUUSD", u"现货黄金"}, {kSilver, u"XAGUSD", u"现货白银"}}) {
      CodeDictItem item = FakeMarketData::Item(code);
      item.strCode = text;
      item.strName = name;
      // The three type bytes come back in the chart record as one number, the first byte lowest: 1
      // + (3 << 8) + (8 << 16) = 0x080301.
      item.byType[0] = 1;
      item.byType[1] = 3;
      item.byType[2] = 8;
      market.dictionary[code] = item;
    }
    market.formulas = {{u"MAX1", u"最高均线"}};
    SetQuoteInfoLookup([](SymbolSearchItem*, const CodeDictItem*, const std::string&) { return FALSE; });
    CConfig* config = CConfig::GetInstance();
    config->AddHotKeyIfMissing(kHotKeyId, u"XA+ENTER");
    HotKeyList keys;
    config->GetHotKeyList(keys);
    // AddHotKeyIfMissing took no name, so it is written through the list's pointer into the item
    // itself; the wizard later shows it as the row's text. copy adds no terminator, so the rest of
    // the name has to be zero already.
    for (auto& item : keys)
      if (item->id == kHotKeyId) std::u16string_view(u"行情窗口").copy(item->name, 19);

    ASSERT_TRUE(main.CreatePopup({100, 100, 900, 700}));
    app.m_pMainWnd = &main;
    ASSERT_TRUE(board.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &main, 201));
    ASSERT_TRUE(chart.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(300, 0, 700, 300), &main, 202));
    ASSERT_TRUE(popup.CreateModeless());
    PumpMessages();
  }
  void TearDown() override {
    // Cleared while board and chart still exist, so the active window does not stay a pointer to a
    // destroyed one. The windows then go before the singletons, popup and children ahead of main.
    SetActiveBusinessWnd(nullptr);
    popup.DestroyWindow();
    chart.DestroyWindow();
    board.DestroyWindow();
    main.DestroyWindow();
    SetQuoteInfoLookup(nullptr);
    delete CConfig::GetInstance();
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    WndTest::TearDown();
  }
  // Types `ch`, then selects the row whose data is `data` (no row: nothing selected).
  void Type(WCHAR ch, INT_PTR data) {
    popup.ShowWizard(ch);
    PumpMessages();
    CListCtrl& list = popup.m_wizard.GetList();
    // Drops whatever selection the popup made by itself; otherwise data that matches no row would
    // leave that row to be picked.
    for (int r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, LVIS_SELECTED);
    for (int r = 0; r < list.GetItemCount(); ++r)
      if (INT_PTR(list.GetItemData(r)) == data) popup.m_wizard.SelectRow(r);
  }
  // Sends the pick message straight to the popup instead of pressing Enter. The handler has run
  // when SendMessage returns; the pump then delivers anything it posted.
  void Pick() {
    popup.SendMessage(CDLGKeyAngel::kPickMessage, 0, 0);
    PumpMessages();
  }

  TempHome home;
  FakeMarketData market;
  RecordingShell shell;
  CWinApp app;
  RecordingWnd main;
  IBusinessWnd board;
  CKLineView chart;
  CDLGKeyAngel popup;
};

TEST_F(KeyWizardPopupTest, OpensAtTheMainWindowsCornerAndHidesWhenDeactivated) {
  CString caption;
  popup.GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"键盘精灵"));
  // No pick yet: the user's first Enter must not be swallowed.
  EXPECT_EQ(popup.m_nHidden, 0);
  EXPECT_FALSE(popup.IsWindowVisible());

  SetActiveBusinessWnd(&board);
  popup.ShowWizard(u'6');
  PumpMessages();
  EXPECT_EQ(GetWindowCString(popup.m_wizard.GetEdit().m_hWnd), CString(u"6"));
  CRect rc, client, wizard;
  popup.GetWindowRect(&rc);
  // The popup is 170 wide and 230 high and ends at the main window's right bottom corner, so it
  // covers (730, 470) to (900, 700).
  EXPECT_EQ(rc, CRect(900 - 170, 700 - 230, 900, 700));
  popup.GetClientRect(&client);
  popup.m_wizard.GetWindowRect(&wizard);
  // Once in the popup's client coordinates, equal rectangles mean that the wizard fills the client
  // area exactly.
  popup.ScreenToClient(&wizard);
  EXPECT_EQ(wizard, client);
  EXPECT_EQ(popup.m_nHidden, 0);
  EXPECT_TRUE(popup.IsWindowVisible());

  popup.SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_EQ(popup.m_nHidden, 0) << "a click elsewhere is no Enter pick";
  EXPECT_EQ(::GetFocus(), board.m_hWnd);

  // Emptying the edit hides the popup without the flag either.
  popup.ShowWizard(u'X');
  popup.m_wizard.GetEdit().SetWindowText(u"");
  PumpMessages();
  EXPECT_FALSE(popup.IsWindowVisible());
  EXPECT_EQ(popup.m_nHidden, 0);
}

TEST_F(KeyWizardPopupTest, AProductPickHandsOneChartRecordToThePage) {
  // offers is how often the shell is asked to take the pick, taken whether it keeps the record.
  // Without an active window it is not asked at all.
  struct Case {
    const char* what;
    IBusinessWnd* active;
    bool onPage;
    int offers;
    bool taken;
  } cases[] = {
      {"no active window", nullptr, true, 0, false},
      {"taken by the page", &board, true, 1, true},
      {"refused (the active window is on no page): freed here", &board, false, 1, false},
  };
  board.m_bMaximized = TRUE;
  board.m_bLinkage = FALSE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell.pickOffers = 0;
    // The shell keeps the records it takes, and the next round frees them here. The refused case
    // stands last, so it clears the record of the taken case and leaves none behind.
    for (BusinessWndLayoutRecord* r : shell.applied) delete r;
    shell.applied.clear();
    shell.inLayout = c.onPage;
    SetActiveBusinessWnd(c.active);
    Type(u'X', kSilver);
    Pick();
    EXPECT_EQ(shell.pickOffers, c.offers);
    EXPECT_EQ(shell.offers, 0) << "the quote board's road to the linked charts is not the wizard's";
    EXPECT_FALSE(popup.IsWindowVisible()) << "an Enter pick hides the popup";
    // Still 1 in the third round: the value does not add up over picks.
    EXPECT_EQ(popup.m_nHidden, 1);
    ASSERT_EQ(shell.applied.size(), c.taken ? 1u : 0u);
    if (shell.applied.empty()) continue;
    const BusinessWndLayoutRecord& r = *shell.applied[0];
    EXPECT_EQ(r.bytes.size(), 124u);
    // Pairs of a byte offset and the integer stored there. The size 124 stands at 12 and again at
    // 24, the code 0x11 at 28 and the type bytes at 32.
    const std::pair<int, int> fields[] = {{0, 2},  {8, 24},       {12, 124},      {16, 1}, {20, 0},
                                          {24, 124}, {28, kSilver}, {32, 0x080301}, {48, 0}, {52, 0}};
    for (auto [offset, value] : fields) EXPECT_EQ(r.Get(offset), value) << offset;
    for (std::size_t i = 52; i < r.bytes.size(); ++i) EXPECT_EQ(r.bytes[i], 0) << "the name stays empty";
  }
}

TEST_F(KeyWizardPopupTest, IndicatorAndHotKeyPicks) {
  // Named as in market.formulas, so the row typed with M and the chart's formula data mean the
  // same indicator. The object is handed to the K-line data and not deleted here.
  auto* formula = new CFormularContent;
  formula->name = u"MAX1";
  formula->onMainChart = 1;
  CData::GetInstance()->GetKLineData()->AddFormula(formula);
  // An indicator goes to the active chart only.
  SetActiveBusinessWnd(&board);
  Type(u'M', CKBWizard::kFormulaRow);
  Pick();
  // The chart exists beside the board but is not the active window, so the pick must leave it
  // without indicators.
  EXPECT_EQ(chart.GetKLineWnd()->CopyMainIndicators(), std::vector<CString>{});
  SetActiveBusinessWnd(&chart);
  chart.SwitchChartMode(0);
  Type(u'M', CKBWizard::kFormulaRow);

  Pick();
  EXPECT_EQ(chart.GetKLineWnd()->CopyMainIndicators(), std::vector<CString>{u"MAX1"});
  EXPECT_TRUE(shell.hotKeys.empty());
  // A hot-key row runs its hot key; without a selection nothing matches.
  Type(u'X', CKBWizard::kCommandRow);
  EXPECT_EQ(popup.m_wizard.GetSelectedText(), CString(u"行情窗口"));
  Pick();
  Type(u'Q', 12345);
  // 12345 is no row's data, so Type leaves the selection empty and -1 reports it. The pick that
  // follows must add nothing to the one hot key already recorded.
  EXPECT_EQ(popup.m_wizard.IsSelectedDataValid(), -1);
  Pick();
  EXPECT_EQ(shell.hotKeys, std::vector<int>{kHotKeyId});
  EXPECT_EQ(shell.offers, 0);
}

TEST_F(KeyWizardPopupTest, PictureWithMixedRows) {
  SetActiveBusinessWnd(&board);
  popup.ShowWizard(u'X');
  PumpMessages();
  // X begins both product codes and the hot key's "XA+ENTER", so different kinds of row share one
  // picture.
  EXPECT_EQ(popup.m_wizard.GetList().GetItemCount(), 4);
  const std::string dir = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(RenderWindowToPng(&popup, dir + "key-wizard.png"));
}

// The keys table's row (support/WindowKeysTable.h): the keyboard wizard a typed letter opens over
// the main window; Return takes the product, Escape puts it away.
TEST_F(KeyWizardPopupTest, ByTheKeys) {
  keystable::Row row{"CDLGKeyAngel", "", [&] {
                       popup.ShowWizard(u'X');
                       return &popup;
                     }, {1200}};
  // Hidden, not destroyed: the popup belongs to the fixture, whose TearDown destroys it, and the
  // opener above shows the same window again.
  row.dismiss = [](CWnd& w) { w.ShowWindow(SW_HIDE); };
  row.confirm = row.cancel = 0;
  keystable::CheckRow(row);
  wordstable::CheckRows({row});
}

}  // namespace
