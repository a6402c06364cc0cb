// The trade settings dialog: defaults written on first open, the pages showing the stored values,
// the volume box from the first enabled product, the apply gate of the trade disclaimer, the
// volume applied to every product with the quote tiles told, restore and cancel, page switching.
#include "IndentPanelKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/DeepReportData.h"
#include "platform/win/PrivateProfile.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgTradeSetting.h"
#include "trading/TradeHelperFunctions.h"

namespace {
int g_settingsDisclaimerAnswer = IDOK;
int g_settingsDisclaimerRuns = 0;
int SettingsScriptedDisclaimer() {
  ++g_settingsDisclaimerRuns;
  return g_settingsDisclaimerAnswer;
}

// A window that counts the depth store's rebuild notices.
class DepthCounter : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == kDataChangeMessage && int(wParam) == kKindDepthRebuild) ++rebuilds;
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  int rebuilds = 0;
};
}  // namespace

class TradeSettingsTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    SetTradeDisclaimerRunner(&SettingsScriptedDisclaimer);
    g_settingsDisclaimerRuns = 0;
    g_settingsDisclaimerAnswer = IDOK;
    goldProduct = Store().FindProduct("XAUUSD");
    ASSERT_TRUE(goldProduct && goldProduct->symbol);
    goldProduct->symbol->volumeList = {0.01, 0.1, 0.5, 1, 2};
    goldProduct->symbol->Enable = 1;
  }
  void TearDown() override {
    dialog.reset();
    SetTradeDisclaimerRunner(nullptr);
    IndentPanelTest::TearDown();
  }
  CDlgTradeSetting& Open() {
    dialog = std::make_unique<CDlgTradeSetting>();
    EXPECT_TRUE(dialog->CreateTradeWindow(CDlgTradeSetting::kTemplateId, owner.m_hWnd));
    return *dialog;
  }
  CString File() const { return CString::FromUtf8(home.Path("UserData/80001/TradeSetting.ini")); }
  int IniInt(const WCHAR* section, const WCHAR* key) { return int(GetPrivateProfileIntW(section, key, -1, File())); }
  CString IniText(const WCHAR* section, const WCHAR* key) {
    WCHAR text[64] = {};
    GetPrivateProfileStringW(section, key, u"", text, 64, File());
    return text;
  }
  void WriteSettings(int trade, int close, int fixed, const char* volume) {
    home.Write("UserData/80001/TradeSetting.ini", "[TradeSet]\nTradeMode=" + std::to_string(trade) + "\nCloseMode=" +
                                                        std::to_string(close) + "\n[VOLSet]\nIsConstVol=" +
                                                        std::to_string(fixed) + "\nConstVol=" + volume + "\nLastVol=1.00\n");
  }
  std::unique_ptr<CDlgTradeSetting> dialog;
  ProductEntry* goldProduct = nullptr;
};

TEST_F(TradeSettingsTest, TheFirstOpenWritesTheDefaultsAndALaterOneShowsTheFile) {
  CDlgTradeSetting& d = Open();
  EXPECT_EQ(IniInt(u"TradeSet", u"TradeMode"), 0);
  EXPECT_EQ(IniInt(u"TradeSet", u"CloseMode"), 0);
  EXPECT_EQ(IniInt(u"VOLSet", u"IsConstVol"), 0);
  EXPECT_EQ(IniText(u"VOLSet", u"ConstVol"), CString(u"1.00"));
  EXPECT_EQ(IniText(u"VOLSet", u"LastVol"), CString(u"1.00"));
  CRect window;
  d.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(800, 400));

  struct Case {
    int trade, close, fixed;
    const char* volume;
    int radio;        // the trade radio checked (0 4053, 1 4054, 2 4055)
    int closeRadio;   // 0 891, 1 892
    CString box;
  };
  const Case cases[] = {{1, 1, 1, "0.50", 1, 1, u"0.50"}, {2, 0, 1, "3.25", 2, 0, u"3.25"}, {7, 3, 0, "2.00", 0, 0, u""}};
  for (const Case& c : cases) {
    WriteSettings(c.trade, c.close, c.fixed, c.volume);
    d.ReloadSettings();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.m_page1.m_trade[i].m_bChecked != FALSE, i == c.radio) << c.trade;
    EXPECT_EQ(d.m_page1.m_close[1].m_bChecked != FALSE, c.closeRadio == 1) << c.close;
    EXPECT_EQ(d.m_page2.m_fixed.m_bChecked != FALSE, c.fixed == 1);
    EXPECT_EQ(d.m_page2.m_last.m_bChecked != FALSE, c.fixed == 0);
    bool fixed = false;
    double volume = 0;
    ASSERT_TRUE(d.m_page2.GetVolume(&fixed, &volume));
    if (c.fixed) {
      CString text;
      d.m_page2.m_volume.GetWindowText(text);
      EXPECT_EQ(text, c.box);
    } else {
      EXPECT_DOUBLE_EQ(volume, 1.0) << "not fixed reads 1.0 whatever the box holds";
    }
  }
}

TEST_F(TradeSettingsTest, TheVolumeBoxListsTheFirstEnabledProductsChoices) {
  CDlgTradeSetting& d = Open();
  CTradeCombobox& box = d.m_page2.m_volume;
  ASSERT_EQ(box.GetCount(), 5);
  CString text;
  box.GetLBText(0, text);
  EXPECT_EQ(text, CString(u"0.01"));
  EXPECT_EQ(box.GetCurSel(), 2);
  // Without an enabled product the box stays empty.
  goldProduct->symbol->Enable = 0;
  d.m_page2.FillVolumes();
  EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(TradeSettingsTest, ApplyAsksTheDisclaimerOnlyForModesThatSkipTheConfirmation) {
  struct Case {
    const char* name;
    int storedTrade, storedClose, newTrade, newClose, answer;
    bool asked, stored;
  };
  const Case cases[] = {
      {"0 -> 1, declined", 0, 0, 1, 0, IDCANCEL, true, false},
      {"0 -> 1, agreed", 0, 0, 1, 0, IDOK, true, true},
      {"1 -> 0", 1, 0, 0, 0, IDCANCEL, false, true},
      {"close 1 -> 0", 0, 1, 0, 0, IDCANCEL, false, true},
      {"close 0 -> 1", 0, 0, 0, 1, IDOK, true, true},
      {"2 -> 2", 2, 0, 2, 0, IDCANCEL, false, true},
  };
  for (const Case& c : cases) {
    WriteSettings(c.storedTrade, c.storedClose, 0, "1.00");
    CDlgTradeSetting& d = Open();
    d.ShowWindow(SW_SHOW);
    d.m_page1.SendMessage(WM_COMMAND, CDlgTradeSetting1::kTradeRadios[c.newTrade], 0);
    d.m_page1.SendMessage(WM_COMMAND, CDlgTradeSetting1::kCloseRadios[c.newClose], 0);
    g_settingsDisclaimerAnswer = c.answer;
    g_settingsDisclaimerRuns = 0;
    d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
    EXPECT_EQ(g_settingsDisclaimerRuns, c.asked ? 1 : 0) << c.name;
    EXPECT_EQ(IniInt(u"TradeSet", u"TradeMode"), c.stored ? c.newTrade : c.storedTrade) << c.name;
    EXPECT_EQ(IniInt(u"TradeSet", u"CloseMode"), c.stored ? c.newClose : c.storedClose) << c.name;
    EXPECT_EQ(d.IsWindowVisible() != FALSE, !c.stored) << c.name << ": the dialog stays open when refused";
  }
}

TEST_F(TradeSettingsTest, AppliedVolumesReachEveryProductAndTheQuoteTiles) {
  DepthCounter tiles;
  tiles.CreateEx(0, nullptr, u"tiles", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  CDeepReportData::GetInstance()->AddWnd(tiles.m_hWnd);
  goldProduct->defaultVolume = 0.3;
  CDlgTradeSetting& d = Open();
  // Fixed, with a typed volume.
  d.m_page2.SendMessage(WM_COMMAND, CDlgTradeSetting2::kFixedRadio, 0);
  d.m_page2.m_volume.SetWindowText(u"0.70");
  d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
  EXPECT_EQ(IniInt(u"VOLSet", u"IsConstVol"), 1);
  EXPECT_EQ(IniText(u"VOLSet", u"ConstVol"), CString(u"0.70"));
  EXPECT_DOUBLE_EQ(goldProduct->lastVolume, 0.7);
  PumpMessages();
  EXPECT_EQ(tiles.rebuilds, 2) << "kind 36 to the registered windows, then through the store's notice";
  // An empty box is refused; "abc" is accepted as 0.
  d.m_page2.m_volume.SetWindowText(u"");
  boxes.clear();
  d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("T46228", 0), 0u) << boxes[0];
  bool fixed = false;
  double volume = -1;
  d.m_page2.m_volume.SetWindowText(u"abc");
  EXPECT_TRUE(d.m_page2.GetVolume(&fixed, &volume));
  EXPECT_EQ(volume, 0.0);
  // Not fixed: every product back to its own standard volume.
  d.m_page2.SendMessage(WM_COMMAND, CDlgTradeSetting2::kLastRadio, 0);
  d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
  EXPECT_EQ(IniInt(u"VOLSet", u"IsConstVol"), 0);
  EXPECT_DOUBLE_EQ(goldProduct->lastVolume, 0.3);
  tiles.DestroyWindow();
}

TEST_F(TradeSettingsTest, RestoreCancelPagesAndAStoredCloseModeTheDialogCannotShow) {
  WriteSettings(1, 2, 1, "0.50");
  CDlgTradeSetting& d = Open();
  d.ShowWindow(SW_SHOW);
  EXPECT_TRUE(d.m_page1.IsWindowVisible());
  // Restore resets the page shown only, and Cancel brings the stored values back.
  d.SendMessage(CDlgTradeSetting::kMsgRestore, 0, 0);
  EXPECT_TRUE(d.m_page1.m_trade[0].m_bChecked);
  EXPECT_TRUE(d.m_page2.m_fixed.m_bChecked) << "page 2 untouched";
  d.SendMessage(CDlgTradeSetting::kMsgCancel, 0, 0);
  EXPECT_TRUE(d.m_page1.m_trade[1].m_bChecked);
  EXPECT_FALSE(d.IsWindowVisible()) << "cancel closes the dialog";
  d.ShowWindow(SW_SHOW);
  // Tabs and the page messages switch pages and the plain buttons.
  d.SendMessage(CDlgTradeSetting::kMsgTab, 1, 0);
  EXPECT_TRUE(d.m_page2.IsWindowVisible());
  EXPECT_FALSE(d.m_page1.IsWindowVisible());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CDlgTradeSetting::kPage2Button)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CDlgTradeSetting::kPage1Button)));
  d.SendMessage(CDlgTradeSetting::kMsgRestore, 0, 0);
  EXPECT_TRUE(d.m_page2.m_last.m_bChecked);
  d.SendMessage(CDlgTradeSetting::kMsgPage1, 0, 0);
  EXPECT_TRUE(d.m_page1.IsWindowVisible());
  // OK without touching the close radios keeps the stored close mode 2.
  d.ReloadSettings();
  d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
  EXPECT_EQ(IniInt(u"TradeSet", u"CloseMode"), 2);
  EXPECT_EQ(g_settingsDisclaimerRuns, 0);
  // Only the Return key is swallowed.
  MSG key;
  key.hwnd = d.m_hWnd;
  key.message = WM_KEYDOWN;
  key.wParam = 13;
  EXPECT_TRUE(d.PreTranslateMessage(&key));
  key.message = WM_COMMAND;
  EXPECT_FALSE(d.PreTranslateMessage(&key));
}

TEST_F(TradeSettingsTest, PicturesOfBothPagesInBothSkins) {
  for (int light : {0, 1}) {
    SetTheme(light);
    CDlgTradeSetting& d = Open();
    d.ShowWindow(SW_SHOW);
    for (int page : {1, 2}) {
      d.SendMessage(CDlgTradeSetting::kMsgTab, page - 1, 0);
      const std::string name = std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/trade-settings-") +
                               (light ? "light" : "dark") + "-page" + std::to_string(page) + ".png";
      const QImage image = RenderWindow(d.m_hWnd);
      ASSERT_FALSE(image.isNull());
      image.save(QString::fromStdString(name));
      const QRgb c = image.pixel(image.width() - 30, image.height() - 100);
      EXPECT_EQ(COLORREF(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16), PaletteEntry(148)) << name;
    }
    dialog.reset();
  }
}

// The lots page draws its words itself: each in the interface language, the tab's too.
TEST_F(TradeSettingsTest, TheLotsPageDrawsItsWordsInTheInterfaceLanguage) {
  const struct {
    int language;
    std::vector<std::u16string> words;
  } cases[] = {{0, {u"默认手数：", u"固定手数：", u"上次交易的手数"}},
               {1, {u"預設手數：", u"固定手數：", u"上次交易的手數"}},
               {2, {u"Default lots:", u"Fixed lots:", u"Lots of the last trade"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    CLangPublic::GetInstance()->SetLanguage(c.language);
    CTextRes::GetInstance()->SetLangType(c.language);
    CDlgTradeSetting& d = Open();
    d.ShowWindow(SW_SHOW);
    d.SendMessage(CDlgTradeSetting::kMsgTab, 1, 0);
    std::vector<std::u16string> drawn;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
    d.m_page2.Invalidate(FALSE);
    d.m_page2.UpdateWindow();
    SetDrawTextHook(nullptr);
    for (const std::u16string& word : c.words)
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), word), drawn.end()) << CString(word.c_str()).ToUtf8();
    dialog.reset();
  }
  CLangPublic::GetInstance()->SetLanguage(0);
  CTextRes::GetInstance()->SetLangType(0);
}

// The dialog says what it is and can be closed: its title above the tabs, in the interface
// language, and a close box that cancels as the Cancel button does (the pages back to the store).
TEST_F(TradeSettingsTest, TheTitleStandsAboveTheTabsAndTheCloseBoxCancels) {
  // The fixture's tables hold "<language letter><id>": the title is text 62110 of the language.
  const struct {
    int language;
    std::u16string title;
  } cases[] = {{0, u"T62110"}, {1, u"F62110"}, {2, u"E62110"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    CLangPublic::GetInstance()->SetLanguage(c.language);
    CTextRes::GetInstance()->SetLangType(c.language);
    CDlgTradeSetting& d = Open();
    d.ShowWindow(SW_SHOW);
    std::vector<DrawTextCall> drawn;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call); });
    d.Invalidate(FALSE);
    d.UpdateWindow();
    SetDrawTextHook(nullptr);
    const auto title = std::find_if(drawn.begin(), drawn.end(), [&](const DrawTextCall& call) { return call.text == c.title; });
    ASSERT_NE(title, drawn.end()) << "no title drawn";
    // Where no child window lies over it: above the tab bar.
    CRect tabs;
    d.m_tabs.GetWindowRect(&tabs);
    d.ScreenToClient(&tabs);
    EXPECT_LE(title->rect.bottom, tabs.top);
    EXPECT_GE(title->rect.top, 0);

    // A choice on the page, then the close box: hidden, the page shows the stored mode again.
    d.m_page1.Set(2, 1);
    CRect client;
    d.GetClientRect(&client);
    const CPoint box(client.right - 12, 10);
    EXPECT_EQ(::ChildWindowFromPoint(d.m_hWnd, box), d.m_hWnd) << "a child window lies over the close box";
    input::Move(d.m_hWnd, client.CenterPoint().x, 10);  // the pointer comes along the title strip
    input::Move(d.m_hWnd, box.x, box.y);
    input::Click(d.m_hWnd, box.x, box.y);
    PumpMessages();
    EXPECT_FALSE(d.IsWindowVisible()) << "the close box left the dialog open";
    int trade = -1, close = -1;
    d.m_page1.Get(&trade, &close);
    EXPECT_EQ(trade, 0);
    EXPECT_EQ(close, 0);
    EXPECT_EQ(IniInt(u"TradeSet", u"TradeMode"), 0) << "the close box stored the page";
    dialog.reset();
  }
  CLangPublic::GetInstance()->SetLanguage(0);
  CTextRes::GetInstance()->SetLangType(0);
}

// The first tab is named after what its page holds (how orders are placed and closed), in each
// language; the watch-list words of the quote board's command stay off the dialog.
TEST_F(TradeSettingsTest, TheFirstTabIsNamedAfterItsPageInEveryLanguage) {
  UseProgramTexts();
  const struct {
    int language;
    const char16_t* tab;
    const char16_t* watchList;  // the quote board command's words, never a tab here
  } cases[] = {{0, u"下单方式", u"自选排序"}, {1, u"下單方式", u"自選排序"}, {2, u"Order mode", u"Watch List Order"}};
  for (const auto& c : cases) {
    CLangPublic::GetInstance()->SetLanguage(c.language);
    CDlgTradeSetting& d = Open();
    d.ShowWindow(SW_SHOW);
    std::vector<std::u16string> drawn;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
    EXPECT_TRUE(RenderWindowToPng(d.m_tabs.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/trade-settings-tabs-" +
                                                       std::to_string(c.language) + ".png"));
    SetDrawTextHook(nullptr);
    ASSERT_FALSE(drawn.empty()) << "language " << c.language;
    EXPECT_EQ(CString(drawn.front().c_str()), CString(c.tab)) << "language " << c.language;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::u16string(c.watchList)), 0) << "language " << c.language;
    dialog.reset();
  }
  CLangPublic::GetInstance()->SetLanguage(0);
}

// An open dialog follows a language switch: the title, the tabs, the buttons and both pages' words
// are the new language's, while what the user chose or typed and has not stored stays.
TEST_F(TradeSettingsTest, AnOpenDialogFollowsALanguageSwitchAndKeepsWhatTheUserChanged) {
  UseProgramTexts();
  CDlgTradeSetting& d = Open();
  d.ShowWindow(SW_SHOW);
  ASSERT_EQ(GetWindowCString(d.m_hWnd), CString(u"交易设置"));

  // Double-click trading, quick close, and 3.50 fixed lots typed in the box: none of it stored.
  d.m_page1.SendMessage(WM_COMMAND, CDlgTradeSetting1::kTradeRadios[2], 0);
  d.m_page1.SendMessage(WM_COMMAND, CDlgTradeSetting1::kCloseRadios[1], 0);
  d.SendMessage(CDlgTradeSetting::kMsgTab, 1, 0);
  d.m_page2.SendMessage(WM_COMMAND, CDlgTradeSetting2::kFixedRadio, 0);
  d.m_page2.m_volume.SetWindowText(u"3.50");
  const std::string pictures = VRM2_TEST_OUTPUT_DIR "/tradepanels/trade-settings-switch-";
  EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, pictures + "before.png"));

  // The switch as the program makes it: the language first, then the trading side relabels.
  CLangPublic::GetInstance()->SetLanguage(2);
  d.ChangeLanguage();

  // Every word the dialog shows, painted with each page in front.
  std::vector<std::u16string> drawn;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
  for (int tab : {0, 1}) {
    d.SendMessage(CDlgTradeSetting::kMsgTab, tab, 0);
    EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, pictures + "after-page" + std::to_string(tab + 1) + ".png"));
  }
  SetDrawTextHook(nullptr);
  for (const char16_t* word :
       {u"Trade settings", u"Lots", u"OK", u"Cancel", u"Restore Defaults", u"Order mode",
        u"Close mode", u"Open the order dialog", u"Tap: one click on a price trades at once",
        u"Dbl: a double click on a price trades at once", u"Confirm before closing", u"Close at once",
        u"Default lots:", u"Fixed lots:", u"Lots of the last trade"})
    EXPECT_TRUE(std::count(drawn.begin(), drawn.end(), std::u16string(word)))
        << "not drawn: " << CString(word).ToUtf8();
  for (const std::u16string& text : drawn)
    EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x3000; }))
        << "a Chinese word left: " << CString(text.c_str()).ToUtf8();
  EXPECT_EQ(GetWindowCString(d.m_hWnd), CString(u"Trade settings")) << "the window list's name";

  // What the user changed is still there, and still only on the pages.
  int trade = -1, close = -1;
  d.m_page1.Get(&trade, &close);
  EXPECT_EQ(trade, 2);
  EXPECT_EQ(close, 1);
  EXPECT_TRUE(d.m_page2.m_fixed.m_bChecked);
  EXPECT_FALSE(d.m_page2.m_last.m_bChecked);
  EXPECT_EQ(GetWindowCString(d.m_page2.m_volume.m_hWnd), CString(u"3.50"));
  EXPECT_EQ(d.m_page2.m_volume.GetCount(), 5) << "the lots choices";
  EXPECT_EQ(IniInt(u"TradeSet", u"TradeMode"), 0) << "the switch stored the page";

  // And OK stores them as chosen.
  d.SendMessage(CDlgTradeSetting::kMsgOk, 0, 0);
  EXPECT_EQ(IniInt(u"TradeSet", u"TradeMode"), 2);
  EXPECT_EQ(IniInt(u"TradeSet", u"CloseMode"), 1);
  EXPECT_EQ(IniInt(u"VOLSet", u"IsConstVol"), 1);
  EXPECT_EQ(IniText(u"VOLSet", u"ConstVol"), CString(u"3.50"));
}

// The tab strip is a stop of Tab's walk, and the arrows move it: the lots page (the default lots)
// is reached by the keys, and Tab from the strip goes on into the page it shows.
TEST_F(TradeSettingsTest, TheTabStripIsReachedByTabAndTheArrowsMoveIt) {
  CDlgTradeSetting& d = Open();
  d.ShowWindow(SW_SHOW);
  d.SetForegroundWindow();
  PumpMessages();
  const HWND strip = ::GetDlgItem(d.m_hWnd, int(CDlgTradeSetting::kTabBar));
  ASSERT_NE(strip, nullptr);
  bool reached = false;
  ::SetFocus(::GetDlgItem(d.m_hWnd, int(CDlgTradeSetting::kOkButton)));
  for (int i = 0; i < 30 && !reached; ++i) {
    input::Key(::GetFocus(), Qt::Key_Tab);
    PumpMessages();
    reached = ::GetFocus() == strip;
  }
  ASSERT_TRUE(reached) << "Tab never reached the tab strip";
  input::Key(strip, Qt::Key_Right);
  PumpMessages();
  EXPECT_TRUE(d.m_page2.IsWindowVisible()) << "the arrow did not show the lots page";
  EXPECT_EQ(::GetFocus(), strip);
  // Tab from the strip goes round the dialog's buttons and the lots page's controls and back.
  bool intoPage = false, back = false;
  for (int i = 0; i < 30 && !back; ++i) {
    input::Key(::GetFocus(), Qt::Key_Tab);
    PumpMessages();
    intoPage = intoPage || ::IsChild(d.m_page2.m_hWnd, ::GetFocus());
    back = ::GetFocus() == strip;
  }
  EXPECT_TRUE(intoPage) << "Tab from the strip never went into the lots page";
  EXPECT_TRUE(back);
  input::Key(strip, Qt::Key_Left);
  PumpMessages();
  EXPECT_TRUE(d.m_page1.IsWindowVisible());
}
