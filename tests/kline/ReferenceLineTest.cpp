// Reference lines: the per-product file (its exact bytes, what a read takes and refuses), the
// K-line window's loader on a product change and the view's edit command driven through the
// scripted dialog, a failed write included.
#include "KLineViewKit.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "core/LangPublic.h"
#include "kline/ReferenceLineFile.h"
#include "platform/win/Clock.h"
#include "shell/app/CorvaneApp.h"

using namespace viewkit;

namespace {

constexpr int kReferenceLineGold = 0x313031;
constexpr int kReferenceLineSilver = 0x414741;
constexpr int kReferenceLineType = 0x080301;
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const std::string kGoldFile = "UserData/alice/DrawLineData/3223601.xml";

class ReferenceLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 100000);
    ResetKLineWndShared();
    FillIndicatorNameLists();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    store.AddProduct(kReferenceLineGold, 2);
    store.AddProduct(kReferenceLineSilver, 3);
    store.AddFormula(u"MA", true);
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    ResetKLineWndShared();
    delete CConfig::GetInstance();
    vclock::UseRealClock();
    // A test that loaded the program's tables leaves none behind.
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
  }
  // A view on gold with an empty log.
  SpyKLineView& OpenOnGold() {
    if (!host.m_hWnd) { EXPECT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 800, 600, nullptr, 0)); }
    view = std::make_unique<SpyKLineView>(&log);
    EXPECT_TRUE(view->Create(nullptr, u"", 0x56010000, CRect(0, 0, 602, 402), &host, 100));
    PumpMessages();
    view->SetProduct(kReferenceLineGold, kReferenceLineType, 0, FALSE);
    log.clear();
    return *view;
  }
  // Runs command 32919 with a dialog that records its edits, types `typed` into the first ones
  // and ends with `button`.
  std::vector<CString> RunCommand(std::vector<const char16_t*> typed, int button) {
    std::vector<CString> shown;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      for (int i = 0; i < CReferenceLineDlg::kRows; ++i) {
        CString text;
        d.GetDlgItemText(int(CReferenceLineDlg::kFirstEditId) + i, text);
        shown.push_back(text);
        d.SetDlgItemText(int(CReferenceLineDlg::kFirstEditId) + i,
                         std::size_t(i) < typed.size() ? typed[std::size_t(i)] : u"");
      }
      d.SendMessage(WM_COMMAND, WPARAM(button), 0);
      return button;
    });
    view->SendMessage(WM_COMMAND, CKLineView::kReferenceLineCommand, 0);
    return shown;
  }
  bool Repainted() const { return std::count(log.begin(), log.end(), "kline.ResetPaneTitles") > 0; }

  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CallLog log;
  std::unique_ptr<SpyKLineView> view;
  std::vector<CString> boxes;
};

std::string ReferenceLineLine(const char* price) { return std::string("<ReferenceLine price=\"") + price + "\"/>\r\n"; }

TEST_F(ReferenceLineTest, TheFileHoldsTheDeclarationAndOneElementPerPriceWithSixDecimals) {
  const struct {
    std::vector<float> prices;
    std::string bytes;
  } cases[] = {
      {{1234.5f, 1.25f}, kDecl + ReferenceLineLine("1234.500000") + ReferenceLineLine("1.250000")},
      {{}, kDecl},
      {{1.1f}, kDecl + ReferenceLineLine("1.100000")},  // the float widened first: not 1.1000000238
      {{0.0f, 98765.4375f}, kDecl + ReferenceLineLine("0.000000") + ReferenceLineLine("98765.437500")},
  };
  for (const auto& c : cases) {
    // The folder is not there before the first save: the save makes it.
    std::filesystem::remove_all(home.Path("UserData"));
    ASSERT_TRUE(ReferenceLineFile::Save(kReferenceLineGold, c.prices));
    EXPECT_EQ(home.Read(kGoldFile), c.bytes);
    EXPECT_EQ(ReferenceLineFile::Load(kReferenceLineGold), c.prices);
  }
}

TEST_F(ReferenceLineTest, AReadTakesEveryPricedTopLevelElementInOrderAndNothingFromABadFile) {
  std::string ten = kDecl;
  for (int i = 1; i <= 10; ++i) ten += ReferenceLineLine((std::to_string(i) + "0.5").c_str());
  const struct {
    const char* what;
    std::string bytes;
    std::vector<float> prices;
  } cases[] = {
      {"ten written by another tool", ten, {10.5f, 20.5f, 30.5f, 40.5f, 50.5f, 60.5f, 70.5f, 80.5f, 90.5f, 100.5f}},
      {"other elements, attributes and children ignored",
       kDecl + "<Note price=\"7\"/>\r\n<ReferenceLine id=\"3\" price=\"2.5\"/>\r\n"
               "<Group><ReferenceLine price=\"9\"/></Group>\r\n" + ReferenceLineLine("3.75"),
       {2.5f, 3.75f}},
      {"absent or non-numeric prices skipped, not read as 0",
       kDecl + "<ReferenceLine/>\r\n" + ReferenceLineLine("12abc") + ReferenceLineLine("") + ReferenceLineLine("nan") + ReferenceLineLine(" 8.5 ") + ReferenceLineLine("0"),
       {8.5f, 0.0f}},
      {"a decimal comma is not a point", kDecl + ReferenceLineLine("1,5"), {}},
      {"declaration only", kDecl, {}},
      {"ill-formed", kDecl + ReferenceLineLine("5") + "<a><b></a></c>\r\n", {}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    home.Write(kGoldFile, c.bytes);
    EXPECT_EQ(ReferenceLineFile::Load(kReferenceLineGold), c.prices) << c.what;
  }
  std::filesystem::remove(home.Path(kGoldFile));
  EXPECT_TRUE(ReferenceLineFile::Load(kReferenceLineGold).empty()) << "missing";
  home.MakeDir(kGoldFile);
  EXPECT_TRUE(ReferenceLineFile::Load(kReferenceLineGold).empty()) << "unreadable";
}

TEST_F(ReferenceLineTest, AnAccountNameThatCannotBeAFolderReadsAndWritesNothing) {
  CConfig::GetInstance()->SetLoginAccount(u"../bob", u"", 0);
  EXPECT_FALSE(ReferenceLineFile::Save(kReferenceLineGold, {5.0f}));
  EXPECT_TRUE(ReferenceLineFile::Load(kReferenceLineGold).empty());
  EXPECT_FALSE(home.Exists("bob"));
  EXPECT_FALSE(home.Exists("UserData"));
}

TEST_F(ReferenceLineTest, TheWindowReloadsThePricesOnEveryProductChange) {
  SpyKLineView& v = OpenOnGold();
  EXPECT_TRUE(v.KLine().m_referencePrices.empty());
  // Another view on gold saves: this one keeps its lines until it takes a product again.
  ASSERT_TRUE(ReferenceLineFile::Save(kReferenceLineGold, {1850.5f, 1790.25f}));
  EXPECT_TRUE(v.KLine().m_referencePrices.empty());
  v.SetProduct(kReferenceLineSilver, kReferenceLineType, 0, FALSE);
  EXPECT_TRUE(v.KLine().m_referencePrices.empty());
  v.SetProduct(kReferenceLineGold, kReferenceLineType, 0, FALSE);
  EXPECT_EQ(v.KLine().m_referencePrices, (std::vector<float>{1850.5f, 1790.25f}));
}

TEST_F(ReferenceLineTest, OkWritesTheDialogsPricesAndTheChartShowsThemAtOnce) {
  std::string ten = kDecl;
  for (int i = 1; i <= 10; ++i) ten += ReferenceLineLine((std::to_string(i) + ".5").c_str());
  home.Write(kGoldFile, ten);
  SpyKLineView& v = OpenOnGold();
  ASSERT_EQ(v.KLine().m_referencePrices.size(), 10u);

  // The dialog shows the first eight (in the quote side's decimals); the user clears two and changes one; the last two of the
  // file are gone after the save.
  const std::vector<CString> shown = RunCommand({u"1.5", u"", u"33", u"4.5", u"", u"6.5", u"7.5", u"8.5"}, IDOK);
  EXPECT_EQ(shown, (std::vector<CString>{u"1.500", u"2.500", u"3.500", u"4.500", u"5.500", u"6.500", u"7.500", u"8.500"}));
  EXPECT_EQ(home.Read(kGoldFile),
            kDecl + ReferenceLineLine("1.500000") + ReferenceLineLine("33.000000") + ReferenceLineLine("4.500000") + ReferenceLineLine("6.500000") + ReferenceLineLine("7.500000") +
                ReferenceLineLine("8.500000"));
  EXPECT_EQ(v.KLine().m_referencePrices, (std::vector<float>{1.5f, 33.0f, 4.5f, 6.5f, 7.5f, 8.5f}));
  EXPECT_TRUE(Repainted());
  EXPECT_TRUE(boxes.empty());

  // Every box empty: only the declaration, and no line left on the chart.
  log.clear();
  RunCommand({}, IDOK);
  EXPECT_EQ(home.Read(kGoldFile), kDecl);
  EXPECT_TRUE(v.KLine().m_referencePrices.empty());
  EXPECT_TRUE(Repainted());
}

TEST_F(ReferenceLineTest, CancelTouchesNeitherTheFileNorTheChart) {
  const std::string bytes = kDecl + ReferenceLineLine("12.5");
  home.Write(kGoldFile, bytes);
  SpyKLineView& v = OpenOnGold();
  RunCommand({u"99"}, IDCANCEL);
  EXPECT_EQ(home.Read(kGoldFile), bytes);
  EXPECT_EQ(v.KLine().m_referencePrices, (std::vector<float>{12.5f}));
  EXPECT_FALSE(Repainted());

  // An unreadable file opens an empty dialog and stays as it was.
  std::filesystem::remove(home.Path(kGoldFile));
  home.MakeDir(kGoldFile);
  EXPECT_EQ(RunCommand({u"99"}, IDCANCEL), std::vector<CString>(8));
  EXPECT_TRUE(std::filesystem::is_directory(home.Path(kGoldFile)));
}

TEST_F(ReferenceLineTest, AFailedWriteIsToldAndTheTypedLevelsStayOnTheChart) {
  // The box's words come from the program's tables.
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  const std::string bytes = kDecl + ReferenceLineLine("12.5");
  home.Write(kGoldFile, bytes);
  SpyKLineView& v = OpenOnGold();
  // A folder where the file goes: the rename into place cannot replace it.
  std::filesystem::remove(home.Path(kGoldFile));
  home.MakeDir(kGoldFile + "/x");
  RunCommand({u"1850", u"1790.5"}, IDOK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(u"参考线: 操作失败"));
  EXPECT_EQ(v.KLine().m_referencePrices, (std::vector<float>{1850.0f, 1790.5f}));
  EXPECT_TRUE(Repainted());
}

}  // namespace
