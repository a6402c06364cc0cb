/*
 * Checks the readers of the client file config/zkclt.ini and of the server files, through
 * CClientConfig and the free functions beside it. Each test writes ini text into a temporary
 * program folder, calls a getter and compares the answer, often from a table of cases. Getters
 * mostly read the file at the time of the call, so a test may rewrite it halfway and go on with
 * the same object. Values that are kept instead have tests whose steps depend on their order. Two
 * outside settings steer the results: the demo flag in CConfig picks the server file, and the
 * language type in CTextRes picks the wording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

namespace {

// A temporary program folder with the client file, the real environment's server file and
// Lexora tables; each test starts from fresh singletons.
class ClientConfigTest : public ::testing::Test {
 protected:
  // The three tables share their ids and differ only in the prefix of the text, so a result shows
  // which language folder it came from. The empty ini files make defaults the starting point of
  // every test in this fixture.
  void SetUp() override {
    home.Write("lang/langGB/lexora.txt", "60736\tgb-guest\n60739\tgb-register\n60742\tgb-forgot\n");
    home.Write("lang/langBig5/lexora.txt", "60736\tbig5-guest\n60739\tbig5-register\n60742\tbig5-forgot\n");
    home.Write("lang/langEn/lexora.txt", "60736\ten-guest\n60739\ten-register\n60742\ten-forgot\n");
    Client("");
    Server("");
  }
  // GetInstance builds an object when there is none, so these deletes also work in a test that
  // never touched a singleton. Without them, kept values, the demo flag and the language type
  // would reach the next test.
  void TearDown() override {
    delete CClientConfig::GetInstance();
    delete CConfig::GetInstance();
    CTextRes::DestroyInstance();
  }
  void Client(const std::string& ini) const { home.Write("config/zkclt.ini", ini); }
  // The environment becomes part of the file name: "real" writes config/zksvrreal.ini and "demo"
  // writes config/zksvrdemo.ini. A write replaces the whole file, so keys from an earlier call are
  // gone.
  void Server(const std::string& ini, const char* env = "real") const {
    home.Write(std::string("config/zksvr") + env + ".ini", ini);
  }
  CString Img(const std::string& name) const { return CString::FromUtf8(home.Path("img/" + name)); }
  // Asks for the instance on each use instead of storing it, so a test can delete the object and
  // carry on with a new one.
  CClientConfig* cfg() { return CClientConfig::GetInstance(); }

  // As a fixture member the folder lives until after TearDown, so it still exists while the
  // singletons are deleted.
  TempHome home;
};

// Client type 2 reads [URL], 3 reads [URL2] and 1 reads [URL3]; types outside these, such as 0, 4
// or -1, fall back to [URL].
TEST_F(ClientConfigTest, WebAddressSectionFollowsTheClientType) {
  Server("[URL]\nRegReal=url\nDataCollect=dc\n[URL2]\nRegReal=url2\n[URL3]\nRegReal=url3\n");
  EXPECT_EQ(cfg()->GetClientType(), 2);
  struct Case {
    int clientType;
    const char16_t* regReal;
  } cases[] = {{2, u"url"}, {3, u"url2"}, {1, u"url3"}, {0, u"url"}, {4, u"url"}, {-1, u"url"}};
  for (const auto& c : cases) {
    cfg()->SetClientType(c.clientType);
    EXPECT_EQ(cfg()->GetUrl(1), CString(c.regReal)) << c.clientType;
    // The lookup by key name must pick its section by the same rule as the lookup by number.
    EXPECT_EQ(cfg()->GetUrlByKey(u"RegReal"), CString(c.regReal)) << c.clientType;
  }
  cfg()->SetClientType(2);
  // Kind 21 still names a key, while 22 and the kinds below 1 give an empty string.
  EXPECT_EQ(cfg()->GetUrl(21), CString(u"dc"));
  for (int kind : {0, 22, -1}) EXPECT_EQ(cfg()->GetUrl(kind), CString()) << kind;
  EXPECT_EQ(cfg()->GetUrl(2), CString());  // missing key
}

TEST_F(ClientConfigTest, ServerFileFollowsTheEnvironment) {
  Server("[URL]\nRegReal=real\n[COMMONTOOLBAR]\nbuttonid2=51056\n", "real");
  Server("[URL]\nRegReal=demo\n[COMMONTOOLBAR]\nbuttonid5=51056\n", "demo");
  EXPECT_EQ(cfg()->GetUrl(1), CString(u"real"));
  EXPECT_EQ(cfg()->FindToolbarButton(), 2);
  // The flag lives in CConfig, yet the same CClientConfig object follows it at once: the button
  // moves from entry 2 to entry 5 without a reload, so neither the path nor the result may be
  // cached.
  CConfig::GetInstance()->SetDemo(true);
  EXPECT_EQ(cfg()->GetUrl(1), CString(u"demo"));
  EXPECT_EQ(cfg()->FindToolbarButton(), 5);
  EXPECT_EQ(ReadServerIniString(u"URL", u"RegReal"), CString(u"demo"));
  EXPECT_EQ(ReadServerIniInt(u"COMMONTOOLBAR", u"buttonid5"), 51056);
  EXPECT_EQ(ReadServerIniInt(u"COMMONTOOLBAR", u"missing"), 0);
}

// Type 0 reads the plain key, type 1 the one ending in tr and type 2 the one ending in w. The
// plain key is no fallback for a missing twin: kind 10 has only fenbilist-title, so types 1 and 2
// get an empty string.
TEST_F(ClientConfigTest, TextTwinFollowsLexoraLanguageType) {
  Client(
      "[TEXT]\nmain-title=zh\nmain-titlew=other\nmain-titletr=trad\nwndclass-name=cls\nwndclass-namew=clsw\n"
      "fenbilist-title=ticks\nrealtime-title=news\nrealtime-titlew=News\n");
  struct Case {
    int langType;
    const char16_t* mainTitle;  // kind 3: all three twins
    const char16_t* fenbi;      // kind 10: the twins are missing
    const char16_t* realtime;   // kind 5: no traditional twin, which reads the English one
  } cases[] = {{0, u"zh", u"ticks", u"news"}, {1, u"trad", u"", u"News"}, {2, u"other", u"", u"News"}};
  for (const auto& c : cases) {
    CTextRes::GetInstance()->SetLangType(c.langType);
    EXPECT_EQ(cfg()->GetText(3), CString(c.mainTitle)) << c.langType;
    EXPECT_EQ(cfg()->GetText(5), CString(c.realtime)) << c.langType;
    EXPECT_EQ(cfg()->GetText(4), CString(u"cls")) << c.langType;  // never a twin
    EXPECT_EQ(cfg()->GetText(10), CString(c.fenbi)) << c.langType;
    // Numbers on either side of the known kinds give an empty string in each language.
    EXPECT_EQ(cfg()->GetText(0), CString());
    EXPECT_EQ(cfg()->GetText(11), CString());
  }
}

TEST_F(ClientConfigTest, PicturePathsOnlyForNamedPictures) {
  Client("[PIC]\nlogin-bk=bk.png\nmzsm-bk=\nhtml-calendar-logo=cal.png\n");
  // Toolbar and indent pictures are named in the server file, whereas GetPicturePath takes its
  // names from the client file.
  Server(
      "[COMMONTOOLBAR]\nbuttonimage_black4=b4.png\nbuttonimage_white4=\n"
      "[INDENT]\ngofrontimage_black=gb.png\n");
  // The getters run while this table is being built, so both files have to be written before it.
  struct Case {
    CString got;
    CString want;
  } cases[] = {
      {cfg()->GetPicturePath(1), Img("bk.png")},
      {cfg()->GetPicturePath(2), u""},  // present but empty: never the bare img folder
      {cfg()->GetPicturePath(3), u""},  // missing
      {cfg()->GetPicturePath(15), Img("cal.png")},
      {cfg()->GetPicturePath(0), u""},
      {cfg()->GetPicturePath(16), u""},
      {cfg()->GetToolbarButtonImageBlack(4), Img("b4.png")},
      {cfg()->GetToolbarButtonImageWhite(4), u""},
      {cfg()->GetIndentImageBlack(), Img("gb.png")},
      {cfg()->GetIndentImageWhite(), u""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;
}

// Runs three passes: the empty file gives each kind's default, a file with opposite values turns
// each one over, and unknown kinds count as on.
TEST_F(ClientConfigTest, FeatureSwitchDefaultsAndValues) {
  struct Case {
    int kind;
    bool byDefault;
    const char* key;
  } cases[] = {
      {1, true, "cjvideo-enable"},      {2, true, "realtimeurl-busy"}, {3, true, "minilogo-show"},
      {4, true, "uspread-float"},       {5, true, "endtime-show"},     {6, true, "orderlist-sequence"},
      {7, true, "kline-8hour"},         {8, true, "uptrend-1day"},     {9, true, "reportviewsort"},
      {10, false, "onlychsimple"},      {11, true, "audiomenu-show"},  {12, false, "grid-sort"},
      {13, false, "deepreport-sort"},   {14, true, "holiday-gmt"},     {15, false, "add-zixuan"},
      {16, true, "editcolumnoil-show"}, {17, false, "mn_living"},      {18, true, "mn_financevideo"},
      {19, false, "mn_rm0item"},
  };
  for (const auto& c : cases) EXPECT_EQ(cfg()->IsFeatureOn(c.kind), c.byDefault) << c.key;
  std::string flipped = "[FUNCCTL]\n";
  // The switches that are off by default get 7 rather than 1, which shows that a nonzero value
  // other than 1 also means on. With grid-sort=7, kind 12 changes from false to true.
  for (const auto& c : cases) flipped += std::string(c.key) + (c.byDefault ? "=0\n" : "=7\n");
  Client(flipped);
  for (const auto& c : cases) EXPECT_EQ(cfg()->IsFeatureOn(c.kind), !c.byDefault) << c.key;
  for (int kind : {0, 20, 99, -1}) EXPECT_TRUE(cfg()->IsFeatureOn(kind)) << kind;
}

// Both methods read uspread-float and differ only when the key is absent: IsFeatureOn(4) then says
// true, while IsSpreadFloat says 0. Merging them would change one of the two defaults.
TEST_F(ClientConfigTest, SpreadFloatHasTwoDefaults) {
  struct Case {
    const char* ini;
    bool feature;
    int spreadFloat;
  } cases[] = {
      {"", true, 0},
      {"[FUNCCTL]\nuspread-float=1\n", true, 1},
      {"[FUNCCTL]\nuspread-float=0\n", false, 0},
  };
  for (const auto& c : cases) {
    Client(c.ini);
    EXPECT_EQ(cfg()->IsFeatureOn(4), c.feature) << c.ini;
    EXPECT_EQ(cfg()->IsSpreadFloat(), c.spreadFloat) << c.ini;
  }
}

// Uses the empty file from SetUp, so each result is a built-in default. A kind asked for through
// the getter of the other type yields 0 or an empty string.
TEST_F(ClientConfigTest, ConfigValueDefaultsByKind) {
  struct IntCase {
    int kind;
    int want;
  } ints[] = {{1, 1},
              {4, 5},
              {5, 1},
              {6, 21600},
              {7, 3223601},
              {8, 0},
              {9, 2},
              {11, 0},
              {12, 0},
              // text kinds and unknown kinds
              {2, 0},
              {3, 0},
              {10, 0},
              {13, 0},
              {14, 0},
              {0, 0}};
  for (const auto& c : ints) EXPECT_EQ(cfg()->GetConfigInt(c.kind), c.want) << c.kind;
  struct TextCase {
    int kind;
    const char16_t* want;
  } texts[] = {{2, u""}, {3, u""}, {10, u"VRM2-help.html"}, {13, u"ploq"}, {1, u""}, {4, u""}, {14, u""}};
  for (const auto& c : texts) EXPECT_EQ(cfg()->GetConfigString(c.kind), CString(c.want)) << c.kind;
}

TEST_F(ClientConfigTest, KindsOfTheOtherTypeAreNotRead) {
  // The text kinds are given numeric values on purpose: had GetConfigInt read code-xauusd it would
  // return 77, so the 0 expected below proves that the kind is refused before any parsing.
  Client("[CONFIGVALUE]\ncompany-mode=5\ncode-xauusd=77\nhelp-pdf=3\nws-platform=9\nsymbolparam-ndigits=3\n");
  for (int kind : {2, 3, 10, 13, 14}) EXPECT_EQ(cfg()->GetConfigInt(kind), 0) << kind;
  EXPECT_EQ(cfg()->GetConfigString(1), CString());
  EXPECT_EQ(cfg()->GetConfigString(4), CString());
  // Kind 4 is a number kind, so the 3 from the file replaces its default of 5.
  EXPECT_EQ(cfg()->GetConfigInt(4), 3);
  EXPECT_EQ(cfg()->GetConfigString(2), CString(u"77"));
}

// A nonzero result is stored in the object and answers later calls, while 0 counts as nothing
// stored yet. Each step builds on what the one before left behind, so the rows cannot be
// reordered.
TEST_F(ClientConfigTest, CompanyModeIsKeptOnceNonZero) {
  struct Step {
    const char* ini;  // the client file before the call
    int want;
  } steps[] = {
      {"", 1},                                 // absent: the default, kept
      {"[CONFIGVALUE]\ncompany-mode=7\n", 1},  // the edit is not seen
  };
  for (const auto& s : steps) {
    Client(s.ini);
    EXPECT_EQ(cfg()->GetConfigInt(1), s.want) << s.ini;
  }
  // Drops the stored 1 along with the object. The next cfg() call creates the replacement, which
  // TearDown deletes.
  delete cfg();  // a new object reads again
  Step zeroSteps[] = {
      {"[CONFIGVALUE]\ncompany-mode=0\n", 0},
      {"[CONFIGVALUE]\ncompany-mode=4\n", 4},  // a 0 was not kept: read again
      {"[CONFIGVALUE]\ncompany-mode=9\n", 4},
  };
  for (const auto& s : zeroSteps) {
    Client(s.ini);
    EXPECT_EQ(cfg()->GetConfigInt(1), s.want) << s.ini;
  }
}

// Each code is stored on its own as soon as it is not empty. In the third step the file says GLD,
// but XAU was stored in the second, so only the silver code is new; the fourth step gets both from
// the object although the file is empty.
TEST_F(ClientConfigTest, ProductCodesAreKeptOnceNonEmpty) {
  struct Step {
    const char* ini;
    const char16_t* gold;
    const char16_t* silver;
  } steps[] = {
      {"", u"", u""},
      {"[CONFIGVALUE]\ncode-xauusd=XAU\n", u"XAU", u""},
      {"[CONFIGVALUE]\ncode-xauusd=GLD\ncode-xagusd=XAG\n", u"XAU", u"XAG"},
      {"", u"XAU", u"XAG"},
  };
  for (const auto& s : steps) {
    Client(s.ini);
    EXPECT_EQ(cfg()->GetConfigString(2), CString(s.gold)) << s.ini;
    EXPECT_EQ(cfg()->GetConfigString(3), CString(s.silver)) << s.ini;
  }
}

// Contrast to the kept values: number kind 7 and text kind 3 are read from disk on each call, so
// an edit shows without a new object.
TEST_F(ClientConfigTest, EveryOtherCallSeesTheEditedFile) {
  Client("[CONFIGVALUE]\nfirstqueryid=5\n[TEXT]\nmain-title=a\n");
  EXPECT_EQ(cfg()->GetConfigInt(7), 5);
  EXPECT_EQ(cfg()->GetText(3), CString(u"a"));
  Client("[CONFIGVALUE]\nfirstqueryid=6\n[TEXT]\nmain-title=b\n");
  EXPECT_EQ(cfg()->GetConfigInt(7), 6);
  EXPECT_EQ(cfg()->GetText(3), CString(u"b"));
}

// The search walks blockid1, blockid2 and so on until an id matches, and a missing id reads as 0,
// which ends it. Entries must therefore be numbered without gaps.
TEST_F(ClientConfigTest, BlockNameByIdStopsAtTheFirstZeroAndAtNine) {
  Client(
      "[BLOCK]\nblockid1=5\nblockname1=five\nblocknamew1=FIVE\nblockid2=6\nblockname2=six\n"
      "blockid4=8\nblockname4=eight\n");
  // Type 1 takes the w name here, as FIVE shows. For id 6 under type 2 the entry is found but has
  // no blocknamew2, and the result is empty rather than the plain name.
  struct Case {
    int langType;
    int id;
    const char16_t* want;
  } cases[] = {
      {0, 5, u"five"}, {1, 5, u"FIVE"}, {0, 6, u"six"},
      {2, 6, u""},     {0, 8, u""},  // entry 3 is missing: the search ends before entry 4
      {0, 99, u""},
  };
  for (const auto& c : cases) {
    CTextRes::GetInstance()->SetLangType(c.langType);
    EXPECT_EQ(cfg()->GetBlockNameById(c.id), CString(c.want)) << c.id << " type " << c.langType;
  }
  // The generated file holds plain names only, which are the ones type 0 reads.
  CTextRes::GetInstance()->SetLangType(0);
  std::string ten = "[BLOCK]\n";
  // The ids run from 101 to 110, so an id cannot be mistaken for its entry number: 109 sits in
  // entry 9, the last one searched, and 110 in entry 10.
  for (int n = 1; n <= 10; ++n)
    ten += "blockid" + std::to_string(n) + "=" + std::to_string(100 + n) + "\nblockname" + std::to_string(n) + "=b" +
           std::to_string(n) + "\n";
  Client(ten);
  EXPECT_EQ(cfg()->GetBlockNameById(109), CString(u"b9"));
  EXPECT_EQ(cfg()->GetBlockNameById(110), CString());  // only entries 1 to 9 are searched
}

TEST_F(ClientConfigTest, BlockNamesOfBothSectionsFollowLexora) {
  // The quote board's tab has a traditional name; the lookup's falls back to the English one.
  Client("[BLOCK]\nblockname2=a\nblocknamew2=A\nblocknametr2=T\n[SELECTBLOCK]\nblockname2=s\nblocknamew2=S\n");
  struct Case {
    int langType;
    const char16_t* block;
    const char16_t* select;
  } cases[] = {{0, u"a", u"s"}, {1, u"T", u"S"}, {2, u"A", u"S"}};
  for (const auto& c : cases) {
    CTextRes::GetInstance()->SetLangType(c.langType);
    // The argument is the number at the end of the key, not a block id as in GetBlockNameById.
    EXPECT_EQ(cfg()->GetBlockName(2), CString(c.block));
    EXPECT_EQ(cfg()->GetSelectBlockName(2), CString(c.select));
  }
}

// The result is the number of the lowest entry from 1 to 30 whose id is 51056, or -1 when there is
// none. In the first row entries 3 and 7 both match, and 3 wins.
TEST_F(ClientConfigTest, ToolbarButtonSearch) {
  struct Case {
    const char* ini;
    int want;
  } cases[] = {
      {"[COMMONTOOLBAR]\nbuttonid1=7\nbuttonid3=51056\nbuttonid7=51056\n", 3},
      {"[COMMONTOOLBAR]\nbuttonid30=51056\n", 30},
      {"[COMMONTOOLBAR]\nbuttonid31=51056\n", -1},
      {"[COMMONTOOLBAR]\nbuttonid1=51055\n", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    Server(c.ini);
    EXPECT_EQ(cfg()->FindToolbarButton(), c.want) << c.ini;
  }
  // These getters name their language themselves instead of asking CTextRes. Only the traditional
  // one is shown with a fallback: entry 4 lacks buttonnametr4, so it returns buttonnamew4.
  Server("[COMMONTOOLBAR]\nbuttonname3=deposit\nbuttonnamew3=Deposit\nbuttonnametr3=trad\nbuttonnamew4=Order\n");
  EXPECT_EQ(cfg()->GetToolbarButtonName(3), CString(u"deposit"));
  EXPECT_EQ(cfg()->GetToolbarButtonNameW(3), CString(u"Deposit"));
  EXPECT_EQ(cfg()->GetToolbarButtonNameTr(3), CString(u"trad"));
  EXPECT_EQ(cfg()->GetToolbarButtonNameTr(4), CString(u"Order")) << "a file without the traditional caption";
}

// The value is split at the bars, and parts that give 0 are dropped. "12||x|7|" leaves 12 and 7,
// because the empty parts and x yield no number; "9x" still counts as 9.
TEST_F(ClientConfigTest, DefaultWatchCodes) {
  struct Case {
    const char* value;
    std::vector<int> want;
  } cases[] = {
      {"12||x|7|", {12, 7}}, {"12|15|0|7", {12, 15, 7}}, {"5", {5}}, {"", {}}, {"|", {}}, {" 8|9x", {8, 9}},
  };
  for (const auto& c : cases) {
    Client(std::string("[default]\nzixuan=") + c.value + "\n");
    // The 1 is there before the call, so a getter that cleared the list first would fail.
    std::vector<int> codes = {1};  // appended to what the list holds
    cfg()->GetDefaultWatchCodes(codes);
    std::vector<int> want = {1};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(codes, want) << c.value;
  }
}

TEST_F(ClientConfigTest, LoginTextPairsDefaultToLexora) {
  CTextRes::GetInstance()->SetLangType(2);
  // Only one half of one pair is set, which shows that each text falls back separately: the first
  // comes from the file, the second stays en-register from the Lexora table.
  Client("[login-text]\nreg-real=own\n");
  struct Case {
    // A member pointer lets one loop drive the three getters, since they share the same two output
    // parameters.
    void (CClientConfig::*get)(CString&, CString&);
    const char16_t* first;
    const char16_t* second;
  } cases[] = {
      {&CClientConfig::GetRegDemoTexts, u"en-guest", u"en-guest"},
      {&CClientConfig::GetRegRealTexts, u"own", u"en-register"},
      {&CClientConfig::GetRegPwdTexts, u"en-forgot", u"en-forgot"},
  };
  for (const auto& c : cases) {
    CString first, second;
    (cfg()->*c.get)(first, second);
    EXPECT_EQ(first, CString(c.first));
    EXPECT_EQ(second, CString(c.second));
  }
}

TEST_F(ClientConfigTest, SkinsProductSettingsAndPhoneEnvironment) {
  // The outputs start with values no getter should leave behind, so the checks prove that missing
  // keys still overwrite them.
  CString name = u"x", file = u"x", ini = u"x";
  EXPECT_EQ(cfg()->GetSkinDir(), CString(u"."));
  // The return value is 1 even though no such entry exists, so a caller has to look at the strings
  // to know whether a skin was found.
  EXPECT_EQ(cfg()->GetSkinEntry(0, name, file, ini), 1);
  EXPECT_TRUE(name.IsEmpty() && file.IsEmpty() && ini.IsEmpty());
  int nonAct = -1, act = -1;
  cfg()->GetPrdSettings(nonAct, act);
  EXPECT_EQ(nonAct, 0);
  EXPECT_EQ(act, 0);
  EXPECT_EQ(cfg()->GetPhoneEnvType(), 0);

  Client(
      "[skin]\ndir=skins\nskin-1-displayname=White\nskin-1-filename=w.zip\nskin-1-ini=w.ini\n"
      "[PrdSettings]\nPrdTypeNonAct=3\nPrdTypeAct=4\n[PhoneAccount]\nEnvType=2\n");
  EXPECT_EQ(cfg()->GetSkinDir(), CString(u"skins"));
  EXPECT_EQ(cfg()->GetSkinEntry(1, name, file, ini), 1);
  EXPECT_EQ(name, CString(u"White"));
  EXPECT_EQ(file, CString(u"w.zip"));
  EXPECT_EQ(ini, CString(u"w.ini"));
  cfg()->GetPrdSettings(nonAct, act);
  EXPECT_EQ(nonAct, 3);
  EXPECT_EQ(act, 4);
  EXPECT_EQ(cfg()->GetPhoneEnvType(), 2);
}

TEST_F(ClientConfigTest, GenericReadersAndLongTexts) {
  Client("[A]\nn=12abc\nbad=abc\ntext=" + std::string(300, 'x') + "\n");
  EXPECT_EQ(GetExeFolder(), CString::FromUtf8(home.Path()));
  EXPECT_EQ(ReadClientIniInt(u"A", u"n", 9), 12);
  // The default stands in only for a missing key. A value that is present but does not begin with
  // a number gives 0, not 9.
  EXPECT_EQ(ReadClientIniInt(u"A", u"bad", 9), 0);
  EXPECT_EQ(ReadClientIniInt(u"A", u"missing", 9), 9);
  // This overload takes an entry from clientini that carries its own section, key and default.
  EXPECT_EQ(ReadClientIniInt(clientini::kFirstQueryId), 3223601);
  // The 300 characters in the file come back cut to 259, without any error.
  EXPECT_EQ(ReadClientIniString(u"A", u"text", u"").GetLength(), 259);
  EXPECT_EQ(ReadClientIniString(u"A", u"missing", u"def"), CString(u"def"));
  EXPECT_EQ(ReadClientIniString(clientini::kWsPlatform), CString(u"ploq"));
  EXPECT_EQ(MakeEmptyString(), CString());
}

// Languages 0, 1 and 2 map to client types 2, 3 and 1, and the unknown language 5 to type 2.
// Through the section rule, language 1 thus leads to [URL2].
TEST_F(ClientConfigTest, ClientTypeOfEachLanguage) {
  struct Case {
    int language;
    int clientType;
  } cases[] = {{0, 2}, {1, 3}, {2, 1}, {5, 2}};
  for (const auto& c : cases) EXPECT_EQ(ClientTypeOfLanguage(c.language), c.clientType) << c.language;
  EXPECT_EQ(GetClientType(), 2);
  SetClientType(3);
  EXPECT_EQ(GetClientType(), 3);
  EXPECT_EQ(cfg()->GetClientType(), 2);  // the object keeps its own
  // The value behind the free functions is not part of the CClientConfig object, so it is put back
  // to its starting 2 for tests that run later in the process.
  SetClientType(2);
}

// Kept for the whole process: this is the only test that reads it.
TEST_F(ClientConfigTest, NewLoginBackgroundIsReadOncePerProcess) {
  Client("[FUNCCTL]\nnewloginbk=1\n");
  EXPECT_TRUE(cfg()->IsNewLoginBackground());
  Client("[FUNCCTL]\nnewloginbk=0\n");
  EXPECT_TRUE(cfg()->IsNewLoginBackground());
  // Even a new object answers true while the file says 0, so the value is held outside the object.
  delete cfg();
  EXPECT_TRUE(cfg()->IsNewLoginBackground());
}

TEST(ConfigSkeleton, ServerIniPathByEnvironment) {
  // No ini file is written here: the path is built from the demo flag alone, whether or not the
  // file exists.
  TempHome home;
  CConfig* config = CConfig::GetInstance();
  CString path;
  EXPECT_FALSE(config->IsDemo());
  config->GetServerIniPath(path);
  EXPECT_EQ(path, CString::FromUtf8(home.Path("config/zksvrreal.ini")));
  config->SetDemo(true);
  config->GetServerIniPath(path);
  EXPECT_EQ(path, CString::FromUtf8(home.Path("config/zksvrdemo.ini")));
  // The demo flag goes away with the object, so the next instance starts in the real environment.
  delete config;
  EXPECT_FALSE(CConfig::GetInstance()->IsDemo());
  delete CConfig::GetInstance();
}

}  // namespace
