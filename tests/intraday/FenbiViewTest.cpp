// The tick-detail view: its layout record and restore, the layout of its panes by the expiry
// flag and the display state, the routing of the stores' notices, the caption button's toggle
// with the page's maximize state, Escape, the periodic refresh and the skin colours.
#include <gtest/gtest.h>

#include "TickListTestKit.h"
#include "intraday/FenbiView.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketHelpers.h"
#include "trading/InterfaceSymbol.h"
#include "trading/TradeData.h"

namespace {

using Log = std::vector<std::string>;

std::string Id(int id) { return std::to_string(id); }

// Writes each call into the log shared by the three spies, so a test can compare the order of
// calls across panes. SetActive and SetProduct also run the real list's code; UpdateData stops at
// the log, so a notice reloads nothing here.
class SpyTickList : public CFenBiWnd {
 public:
  explicit SpyTickList(Log* log) : log_(log) {}
  // The comma runs the log entry first, so calls that the base makes on this pane are logged after
  // the call that caused them.
  void SetActive(BOOL a) override { Add("tick SetActive " + Id(a)), CFenBiWnd::SetActive(a); }
  void SetProduct(int p) override { Add("tick SetProduct " + Id(p)), CFenBiWnd::SetProduct(p); }
  void UpdateData(int id, BOOL a) override { Add("tick UpdateData " + Id(id) + " " + Id(a)); }

 private:
  void Add(const std::string& s) { log_->push_back(s); }
  // Not owned: it points at the fixture's log, which must outlive the pane.
  Log* log_;
};

// ResetFilter goes on to the real list, while OnKeyDown is only recorded, so a key that reaches
// this pane has no further effect through it.
class SpyFullList : public CFullFenBiWnd {
 public:
  explicit SpyFullList(Log* log) : log_(log) {}
  void SetActive(BOOL a) override { Add("full SetActive " + Id(a)), CFullFenBiWnd::SetActive(a); }
  void SetProduct(int p) override { Add("full SetProduct " + Id(p)), CFullFenBiWnd::SetProduct(p); }
  void UpdateData(int id, BOOL a) override { Add("full UpdateData " + Id(id) + " " + Id(a)); }
  void ResetFilter() override { Add("full ResetFilter"), CFullFenBiWnd::ResetFilter(); }
  void OnKeyDown(UINT key) override { Add("full OnKeyDown " + Id(int(key))); }

 private:
  void Add(const std::string& s) { log_->push_back(s); }
  Log* log_;
};

// Only SetProduct reaches the real panel. The other overrides just log, so a test sees the routing
// without the panel's own reaction to it.
class SpyPanel : public CTradeWndEx {
 public:
  explicit SpyPanel(Log* log) : log_(log) {}
  void SetProduct(int p) override { Add("panel SetProduct " + Id(p)), CTradeWndEx::SetProduct(p); }
  void SetActive(BOOL a) override { Add("panel SetActive " + Id(a)); }
  void UpdateData(int id) override { Add("panel UpdateData " + Id(id)); }
  void OnSymbolsChanged(int group) override { Add("panel OnSymbolsChanged " + Id(group)); }
  void RefreshExpiryText(int mode) override { Add("panel RefreshExpiryText " + Id(mode)); }
  void OnLanguageChanged() override { Add("panel OnLanguageChanged"); }
  void ApplySkin() override { Add("panel ApplySkin"); }

 private:
  void Add(const std::string& s) { log_->push_back(s); }
  Log* log_;
};

// The main view as far as the page's requests go: it records them, maximizes the page on 1 and
// restores it on 2, as the page code will.
class RecordingMainView : public CWnd {
 public:
  // Takes the request code from wParam and the page from lParam. Each request is recorded, but
  // only maximize and restore move the page. TRUE with a result of 0 marks the message as handled.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_BUSINESS_REQUEST) {
      requests.push_back(int(wParam));
      auto* page = reinterpret_cast<IBusinessWnd*>(lParam);
      if (wParam == kRequestMaximize || wParam == kRequestRestore) {
        // Set before MoveWindow, since the flag picks the rectangle on the next lines and the page
        // may lay itself out while it is being moved.
        page->m_bMaximized = wParam == kRequestMaximize;
        CRect rc;
        GetClientRect(&rc);
        page->MoveWindow(page->m_bMaximized ? rc : normal, TRUE);
      }
      if (result) *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> requests;
  // The page's place inside the main window before a maximize: 300 wide and 700 high. The pane
  // rectangles of 298 by 698 in the tests come from this size less one pixel on each side.
  CRect normal{900, 0, 1200, 700};
};

class FenbiViewTest : public TickListTest {
 protected:
  void SetUp() override {
    TickListTest::SetUp();
    // The cast comes before the multiplication, so the seconds become milliseconds in 64 bits and
    // cannot overflow an int.
    vclock::SetTestClock(std::int64_t(kTickTime) * 1000, 1000);
    home.Write("config/zkclt.ini", "[TEXT]\nfenbilist-title=Time(GMT+d)\nfenbilist-titlew=Time(GMT+d)\n"
                                   "[CONFIGVALUE]\nfirstqueryid=" + Id(kGold) + "\n");
    // Dropped after the ini file is written, so that values read before the test do not hide the
    // titles and the first query product set above.
    delete CClientConfig::GetInstance();
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP, 0, 0, 1200, 700, nullptr, 0));
    SaveTicks(kGold, Ticks(1, 40));
    SaveTicks(kCorn, Ticks(1, 40));
  }
  void TearDown() override {
    // The view is a child window of main and goes first; destroying main earlier would take the
    // window away under a live view object. Messages still queued are then pumped before the
    // stores are cleared.
    view.reset();
    if (main.m_hWnd) main.DestroyWindow();
    PumpMessages();
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    TickListTest::TearDown();
  }
  // The view as the main view's page code creates it, with spies in place of its panes.
  CFenbiView& Make(bool spies = true) {
    // A second call in the same test destroys the previous view, so a reference from an earlier
    // call must not be used afterwards.
    view = std::make_unique<CFenbiView>(nullptr);
    if (spies) {
      // The spies have to be in place before Create, so that the window is built around them.
      view->m_pFenBiWnd = std::make_unique<SpyTickList>(&log);
      view->m_pFullFenBiWnd = std::make_unique<SpyFullList>(&log);
      view->m_pTradeWnd = std::make_unique<SpyPanel>(&log);
    }
    EXPECT_TRUE(view->Create(nullptr, u"", 0x56010000, main.normal, &main, 102));
    PumpMessages();
    // The creation's own calls, including those from posted messages, are dropped here; a test's
    // log starts empty.
    log.clear();
    return *view;
  }
  // A symbol of the trading store for the code's source, of that symbol type.
  static void KnowSymbol(int code, BYTE type) {
    VRM2_DATA_SYMBOL symbol;
    // The id is the low byte of the packed code. Corn is 0x303143 ('C', '1', '0' from the low byte
    // up), which gives 0x43, or 67.
    symbol.id = code & 0xFF;
    symbol.Source = CString(UnpackCode3(DWORD(code)));
    symbol.Name = symbol.DipName = symbol.Source;
    symbol.Digits = 2;
    symbol.Enable = symbol.Tradable = 1;
    symbol.type = type;
    // The symbol goes into both stores, and TearDown empties both, so no product type carries over
    // to the next test.
    CInterfaceSymbol::GetInstance()->Add(symbol);
    CTradeData::GetInstance()->AddProductFromSymbol(symbol);
  }
  RECT PaneRect(CVirtualWnd* pane) {
    // The result is relative to the virtual screen, not the view: a pane in the top left corner
    // starts at 0, 0 although the screen lies at 1, 1 in the view.
    RECT r{};
    view->m_screen.GetChildRect(&r, pane);
    return r;
  }
  bool Shown(CVirtualWnd* pane) {
    const VirtualWndNode* node = view->m_screen.FindNode(pane);
    // A pane that has no node in the screen counts as hidden, so a negative check passes for it as
    // well.
    return node && node->visible;
  }

  // Declared before the view, so it is destroyed after it; the spies inside the view keep pointers
  // to it.
  Log log;
  RecordingMainView main;
  std::unique_ptr<CFenbiView> view;
};

// Lets the tests compare plain RECT values. The comparisons stand inside EXPECT_TRUE because
// EXPECT_EQ compares within gtest's own templates, where argument-dependent lookup does not find
// an operator from this unnamed namespace.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FenbiViewTest, TheLayoutRecordHoldsTheHeaderProductDisplayStateAndCollapse) {
  // The 136 bytes written out by hand, little-endian: kind 12, node 0, header 24, total 136,
  // maximized 1, linkage 0; then the fixed size 136 at 24, the product at 28, its three type
  // bytes at 32, the display state at 36, the collapse at 40, zeros to the end.
  const auto bytes = [](std::vector<std::pair<int, std::vector<std::uint8_t>>> at) {
    std::vector<std::uint8_t> b(136, 0);
    const std::uint8_t header[] = {12, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 136, 0, 0, 0,
                                   1, 0, 0, 0, 0, 0, 0, 0, 136, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), b.begin());
    // Later runs overwrite the zeros, so a short run sets just the low bytes of a field: {36, {4}}
    // makes the display state 4. A run must end within the 136 bytes.
    for (const auto& [offset, run] : at) std::copy(run.begin(), run.end(), b.begin() + offset);
    return b;
  };
  const struct {
    const char* what;
    bool product;  // corn with type bytes 1, 2, 3, the tick list, collapsed
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"a view that has shown nothing yet: no product, display state -1", false,
       bytes({{36, {0xFF, 0xFF, 0xFF, 0xFF}}})},
      {"corn ('C', '1', '0') in the tick list, collapsed", true,
       bytes({{28, {0x43, 0x31, 0x30, 0}}, {32, {1, 2, 3, 0}}, {36, {4}}, {40, {1}}})},
  };
  for (const auto& c : cases) {
    CFenbiView& v = Make();
    if (c.product) {
      // The type bytes are packed low byte first: 0x030201 is stored as 1, 2, 3 at offsets 32 to
      // 34.
      v.InitProduct(kCorn, 0x030201);
      v.RestoreDisplayState(CFenbiView::kTickListState);
      v.ShowCollapsed(TRUE);
    }
    v.m_bMaximized = TRUE;
    v.m_bLinkage = FALSE;
    // The caller owns the returned record, so the unique_ptr frees it.
    std::unique_ptr<BusinessWndLayoutRecord> record(v.GetLayoutRecord());
    EXPECT_EQ(record->bytes, c.expected) << c.what;
    // One more than the record's 136 bytes, in both cases.
    EXPECT_EQ(v.GetSaveSize(), 137) << c.what;
  }
}

TEST_F(FenbiViewTest, ARestoreShowsTheFirstQueryProductAndRefusesAnUnknownHeader) {
  const auto make = [](int header, int total, int maximized, std::size_t size) {
    BusinessWndLayoutRecord r;
    r.Set(0, 12), r.Set(8, header), r.Set(12, total), r.Set(16, maximized);
    // Resized after the fields are set, so a short size cuts them off: 12 bytes keep the kind,
    // node and header size but lose the total at 12 and the maximized flag at 16. That is why the
    // last case stays FALSE.
    r.bytes.resize(size, 0);
    return r;
  };
  const struct {
    const char* what;
    BusinessWndLayoutRecord record;
    BOOL maximized;  // afterwards, from FALSE
    bool logged;
  } cases[] = {
      {"a whole record", make(24, 136, 1, 136), TRUE, false},
      {"header 0: the base reads what is there", make(0, 136, 1, 136), TRUE, false},
      {"header 25: refused whole", make(25, 136, 1, 136), FALSE, true},
      {"total below the header", make(24, 10, 1, 136), TRUE, false},
      {"a 12-byte record", make(24, 136, 1, 12), FALSE, false},
  };
  for (const auto& c : cases) {
    CFenbiView& v = Make(false);
    // Starts from corn, so gold afterwards can only come from the restore. Even the refused record
    // ends on the first query product; refusal affects only what is read from the record.
    v.SetProduct(kCorn);
    v.m_bMaximized = FALSE;
    journal.TakeLog();
    v.SetLayoutRecord(&c.record);
    EXPECT_EQ(v.m_nProductId, kGold) << c.what;
    EXPECT_EQ(v.m_bMaximized, c.maximized) << c.what;
    EXPECT_EQ(v.m_productType[2], 8) << c.what;
    const std::vector<std::string> lines = journal.TakeLog();
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("header size 25 of a 136-byte record refused") != std::string::npos;
    });
    EXPECT_EQ(logged, c.logged) << c.what;
  }
}

TEST_F(FenbiViewTest, TheTradePanelIsTallerForAProductWithAValidityWindow) {
  KnowSymbol(kGold, 2);
  KnowSymbol(kCorn, 1);
  CFenbiView& v = Make(false);
  const struct {
    int product;
    int flag;
    // Type 2 gives flag 1 and a 250-row panel, type 1 gives flag 0 and 230 rows. The third code is
    // in neither store and gets the same 230 as flag 0.
    int panel;
  } cases[] = {{kGold, 1, 250}, {kCorn, 0, 230}, {0x777777, 0, 230}};
  for (const auto& c : cases) {
    v.SetProduct(c.product);
    EXPECT_EQ(v.m_nExpiryFlag, c.flag) << c.product;
    // The view is 300 x 700: the screen one pixel inside it.
    CRect screen;
    v.m_screen.GetWindowRect(&screen);
    v.ScreenToClient(&screen);
    EXPECT_EQ(screen, CRect(1, 1, 299, 699)) << c.product;
    EXPECT_TRUE(PaneRect(v.GetTradePanel()) == (RECT{0, 0, 298, c.panel})) << c.product;
    EXPECT_TRUE(PaneRect(v.GetTickList()) == (RECT{0, c.panel, 298, 698})) << c.product;
    // Both lists hold the same rectangle at the same time; which one is seen depends on visibility
    // alone.
    EXPECT_TRUE(PaneRect(v.GetFullList()) == (RECT{0, c.panel, 298, 698})) << c.product;
    EXPECT_TRUE(Shown(v.GetTradePanel()) && Shown(v.GetTickList()) && !Shown(v.GetFullList())) << c.product;
  }
  v.SetDisplayState(CFenbiView::kFullListState);
  PumpMessages();  // the maximize the toggle asked for
  CRect client;
  v.GetClientRect(&client);
  // The full list still starts at 230, the panel height of the last product in the loop, although
  // the panel is now hidden. Its right and bottom edges follow the enlarged client area.
  EXPECT_TRUE(PaneRect(v.GetFullList()) == (RECT{0, 230, client.Width() - 2, client.Height() - 2}));
  EXPECT_TRUE(!Shown(v.GetTradePanel()) && !Shown(v.GetTickList()) && Shown(v.GetFullList()));
}

TEST_F(FenbiViewTest, NoticesReachThePanesInOrder) {
  CFenbiView& v = Make();
  const std::string g = Id(kGold);
  const struct {
    int kind;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"panel UpdateData " + g, "tick UpdateData " + g + " 0"}},
      {10, {"full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {11, {"full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {29, {"full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {30, {"full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {16, {"full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {23, {"panel OnLanguageChanged", "full UpdateData " + g + " 0", "tick UpdateData " + g + " 0"}},
      {40, {"panel RefreshExpiryText 0"}},
      {152, {"panel OnSymbolsChanged " + g}},
      {6, {}},
      {8, {}},
      {181, {}},
  };
  for (const auto& c : cases) {
    log.clear();
    // Sent, not posted, so the calls are complete when it returns. The exact comparison also
    // proves that kinds 6, 8 and 181 reach no pane.
    EXPECT_EQ(v.SendMessage(WM_USER + 1, WPARAM(c.kind), LPARAM(kGold)), 0) << c.kind;
    EXPECT_EQ(log, c.calls) << c.kind;
  }
  // Kind 16 lays the panes out first: a changed expiry flag shows before the lists reload.
  v.m_nExpiryFlag = 1;
  v.SendMessage(WM_USER + 1, 16, LPARAM(kGold));
  EXPECT_TRUE(PaneRect(v.GetTickList()) == (RECT{0, 250, 298, 698}));
}

TEST_F(FenbiViewTest, TheKLineStoresRequestMarksAreFreed) {
  CFenbiView& v = Make();
  // The store posts one mark per registered window; the view owns and frees its own (a leak
  // here shows under AddressSanitizer), and nothing else happens.
  CData::GetInstance()->GetKLineData()->NotifyAllWithPayload(
      34, [] { return reinterpret_cast<LPARAM>(new KLineRequestMark{kGold, 100, -1}); },
      [](WPARAM, LPARAM p) { delete reinterpret_cast<KLineRequestMark*>(p); });
  // The marks arrive as posted messages, so the view handles its own here. Without the pump the
  // empty log would prove nothing.
  PumpMessages();
  EXPECT_TRUE(log.empty());
  (void)v;
}

TEST_F(FenbiViewTest, TwoCaptionPressesReturnToTheTickListAndThePreviousSize) {
  CFenbiView& v = Make();
  ASSERT_EQ(v.m_nDisplayState, -1);
  const CRect before(main.normal);
  v.PostMessage(WM_BUSINESS_MAX_BUTTON, BUSINESS_MAX_BUTTON_ID, 0);  // the caption button
  PumpMessages();
  EXPECT_EQ(v.m_nDisplayState, CFenbiView::kFullListState);
  // The old list is switched off before the new one is switched on. The full list is activated
  // twice, before and after its filter is reset; the way back below has one activation and no
  // reset.
  EXPECT_EQ(log, (Log{"tick SetActive 0", "full SetActive 1", "full ResetFilter", "full SetActive 1"}));
  EXPECT_EQ(main.requests, (std::vector<int>{kRequestMaximize}));
  EXPECT_TRUE(v.m_bMaximized);
  EXPECT_TRUE(Shown(v.GetFullList()) && !Shown(v.GetTickList()));
  EXPECT_EQ(v.m_screen.GetFocusChild(), v.GetFullList());
  log.clear();
  v.PostMessage(WM_BUSINESS_MAX_BUTTON, BUSINESS_MAX_BUTTON_ID, 0);
  PumpMessages();
  EXPECT_EQ(v.m_nDisplayState, CFenbiView::kTickListState);
  EXPECT_EQ(log, (Log{"full SetActive 0", "tick SetActive 1"}));
  EXPECT_EQ(main.requests, (std::vector<int>{kRequestMaximize, kRequestRestore}));
  EXPECT_FALSE(v.m_bMaximized);
  CRect now;
  v.GetWindowRect(&now);
  // GetWindowRect answers in desktop coordinates, while main.normal is relative to main, so the
  // rectangle is converted before the comparison.
  main.ScreenToClient(&now);
  EXPECT_EQ(now, before);
  EXPECT_TRUE(!Shown(v.GetFullList()) && Shown(v.GetTickList()) && Shown(v.GetTradePanel()));
}

TEST_F(FenbiViewTest, EscapeGoesToTheFocusPaneAndNoFurther) {
  CFenbiView& v = Make();
  v.SetDisplayState(CFenbiView::kFullListState);
  // The state change posts a maximize request. It has to be delivered before the lists are
  // cleared, or it would show up in the check for an empty request list.
  PumpMessages();
  main.requests.clear();
  log.clear();
  v.m_screen.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_EQ(log, (Log{"full OnKeyDown " + Id(VK_ESCAPE)}));
  EXPECT_TRUE(main.requests.empty());  // the page window's own Escape request is swallowed
}

TEST_F(FenbiViewTest, ThePeriodicRefreshComesAtMostEveryFiveSeconds) {
  CFenbiView& v = Make();
  // The first refresh needs the full interval after creation as well.
  vclock::Advance(5000);
  EXPECT_TRUE(v.OnPeriodicQuery());
  EXPECT_EQ(log, (Log{"panel SetActive 1", "tick SetActive 1"}));
  log.clear();
  vclock::Advance(4999);
  EXPECT_FALSE(v.OnPeriodicQuery());
  EXPECT_TRUE(log.empty());
  // 4999 + 1 makes exactly 5000, which is enough. The refused call did not restart the interval,
  // or this one would be refused too.
  vclock::Advance(1);
  // Set directly, so no layout or activation is logged. In this state the full list is refreshed
  // first, and the other two panes still follow.
  v.m_nDisplayState = CFenbiView::kFullListState;
  EXPECT_TRUE(v.OnPeriodicQuery());
  EXPECT_EQ(log, (Log{"full SetActive 1", "panel SetActive 1", "tick SetActive 1"}));
}

TEST_F(FenbiViewTest, WithoutAMainViewTheCollapseButtonDoesNothing) {
  CFenbiView& v = Make();
  // Sent directly, so the handler has finished before the flags are read; both must keep their
  // starting values.
  v.SendMessage(CFenbiView::kCollapseMessage, CFenbiView::kCollapseButtonId, 0);
  EXPECT_EQ(v.m_bCollapsed, 0);
  EXPECT_TRUE(v.m_bShowCaptionButtons);
}

TEST_F(FenbiViewTest, TheCollapseButtonTakesTheSkinsColours) {
  CFenbiView& v = Make();
  const struct {
    int style;
    BYTE collapsed;
    // In the order of the got array below. Collapsing changes only the third colour, the
    // background, from 0xEEEEEE to 0xFFFFFF.
    COLORREF colours[6];
  } cases[] = {
      {1, 0, {0x000000, 0x646464, 0xEEEEEE, 0xF5F5F5, 0x000000, 0x000000}},
      {1, 1, {0x000000, 0x646464, 0xFFFFFF, 0xF5F5F5, 0x000000, 0x000000}},
      {0, 0, {0xFFFFFF, 0xC8C8C8, 0x1A1A1A, 0x141414, 0xFFFFFF, 0xFFFFFF}},
  };
  for (const auto& c : cases) {
    home.Write("UserData/User.ini", "[INFO]\nnStyle=" + Id(c.style) + "\n");
    // The style is read from the file into the config, so each case must reload it before the
    // button takes its colours.
    CConfig::GetInstance()->LoadUserIniInfo();
    v.m_bCollapsed = c.collapsed;
    log.clear();
    v.UpdateCaptionButtons();
    const CPngButtonEx& b = v.m_btnCollapse;
    const COLORREF got[6] = {b.m_clrArrowFill,         b.m_clrArrowOutline, b.m_clrBackground,
                             b.m_clrPressedBackground, b.m_clrText,         b.m_clrDisabledText};
    // The cast prints the BYTE as a number; streamed as it is, it would come out as a control
    // character.
    EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(c.colours))) << c.style << int(c.collapsed);
    EXPECT_EQ(log, (Log{"panel ApplySkin"}));
  }
}

}  // namespace
