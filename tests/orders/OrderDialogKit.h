// OrderDialogTest: the fixture of the order dialogs' tests: a temporary program folder whose text
// tables answer "T<id>" for every id (so tests assert ids, not wording), the test clock, a log to
// read, the store holding XAUUSD (and whatever a test adds) with the account 80001, and recorders
// for the requests sent, the message boxes, the controller's services and the sounds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/AccountRecord.h"
#include "controls/SkinResources.h"
#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "fakes/RecordingTradeSeams.h"
#include "orders/DlgOdd.h"
#include "orders/OrderDialogServices.h"
#include "fakes/NullOrderDialogServices.h"
#include "orders/OrderTransport.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "support/SoundRecorder.h"
#include "trading/ProductSettings.h"
#include "trading/ProductsKit.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"

// Every request that leaves, in order.
struct SentRequest {
  enum Kind { kPend, kUpdate, kPosition } kind = kPend;
  VRM2_DATA_ORDER order;
  _st_Data2_Pos position;
  DWORD requestId = 0;
};

class RecordingTransport : public IOrderTransport {
 public:
  void PendOrder(const VRM2_DATA_ORDER& o) override { sent.push_back({SentRequest::kPend, o, {}, o.requestId}); }
  void UpdateOrder(const VRM2_DATA_ORDER& o) override { sent.push_back({SentRequest::kUpdate, o, {}, o.requestId}); }
  void UpdatePosition(const _st_Data2_Pos& p, DWORD id) override { sent.push_back({SentRequest::kPosition, {}, p, id}); }
  std::vector<SentRequest> sent;
};

class RecordingServices : public NullOrderDialogServices {
 public:
  void ShowIndentAfterOrder() override { calls.push_back("after order"); }
  void ShowIndentAfterClose() override { calls.push_back("after close"); }
  void BringIndentForward() override { calls.push_back("bring panel"); }
  void RequestAllIndentList() override { calls.push_back("request lists"); }
  void OpenAccountMenuPage(const CString& text) override { calls.push_back("page " + text.ToUtf8()); }
  bool IsSummaryEnabled() override { return summary; }
  void AppendSummaryLine(const CString& line, int flag) override { lines.push_back(line); }
  void SetStatusText(const CString& text) override { status = text; }
  CString GetLoginAccount() override { return u"80001"; }
  CString GetPanelItemText(int grid, int row, int column) override {
    return FormatString(u"g%dr%dc%d", grid, row, column);
  }
  bool IsBusyPromptOpen() override { return busy; }
  bool BandFlag() override { return bandFlag; }
  void BringBusyPromptToTop() override { calls.push_back("busy to top"); }
  std::vector<std::string> calls;
  std::vector<CString> lines;
  CString status;
  bool summary = false;
  bool busy = false;
  bool bandFlag = false;
};

// The ids whose fixture texts take numbers.
// `overrides` replace the texts of their ids.
inline std::string OrderFixtureTexts(const std::map<int, std::string>& overrides = {}) {
  std::map<int, std::string> formatted = {
      {31000, "T31000 %.2f"}, {31006, "T31006 %.2f %.2f %.2f"}, {46174, "T46174 %d"},
      // The numeric boxes' tip and the outcomes of lost requests, with their figures.
      {65620, "T65620 %s %s %d"}, {65623, "T65623 %s %s"}, {65626, "T65626 %s %d"}, {65629, "T65629 %s"},
      {65641, "T65641 %u"}, {65653, "T65653 %s %u"}, {65656, "T65656 %s"}, {65659, "T65659 %s"},
      {65662, "T65662 %s %s %.2f"}, {65665, "T65665 %s %s %.2f"}, {65668, "T65668 %u"}, {65671, "T65671 %u %s %.2f"},
      {65674, "T65674 %u"}, {65677, "T65677 %u"}, {65701, "T65701 %s"}, {65704, "T65704 %s"}, {65722, "T65722 %u"},
      {65728, "T65728 %s %u %.2f %s"}, {65731, "T65731 %s %u %s"}, {32030, "T32030"}};
  for (const auto& [id, text] : overrides) formatted[id] = text;
  std::string out;
  for (const auto& [id, text] : formatted) out += std::to_string(id) + "\t" + text + "\n";
  for (int id = 1; id < 70000; ++id) {
    if (formatted.count(id)) continue;
    // Only the ids the order dialogs use need a text; a few broad ranges keep the table simple.
    if ((id >= 7000 && id < 7800) || (id >= 9800 && id < 9900) || (id >= 12000 && id < 12100) ||
        (id >= 13000 && id < 13100) || (id >= 14000 && id < 14010) || (id >= 16000 && id < 16100) ||
        (id >= 23400 && id < 23800) || (id >= 26000 && id < 26400) || (id >= 30000 && id < 31400) ||
        (id >= 40400 && id < 40420) || (id >= 43100 && id < 43200) || (id >= 46100 && id < 46300) ||
        (id >= 61500 && id < 61700) || (id >= 62000 && id < 62600) || (id >= 63400 && id < 63460) ||
        (id >= 65600 && id < 65800))
      out += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
  }
  return out;
}

// Switches the skin of the colours and of the configuration (1 white, 0 black) through the
// user file the configuration reads its style from.
inline void SetSkin(int white) {
  CColorManager::GetInstance()->m_nSkin = white;
  std::ofstream(std::string(GetUserIniPath().ToUtf8())) << "[INFO]\nnStyle=" << white << "\n";
  CConfig::GetInstance()->LoadUserIniInfo();
}

inline CString T(int id) { return FormatString(u"T%d", id); }
inline CString TextOf(const CWnd& w) {
  CString text;
  w.GetWindowText(text);
  return text;
}

class OrderDialogTest : public ::testing::Test {
 protected:
  // The application first: the dialogs' members need it when they are constructed.
  struct GuiFirst {
    GuiFirst() { EnsureGuiApp(); }
  } guiFirst;

  static constexpr __int64 kServerTime = 1717581600;  // a Wednesday, 10:00 UTC

  void SetUp() override {
    EnsureGuiApp();
    LoadSkinResources();
    vclock::SetTestClock(1717581600000LL, 100000);
    for (const char* lang : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lang + "/lexora.txt", OrderFixtureTexts());
      home.Write(std::string("lang/") + lang + "/strings.txt", "1\tx\n");
    }
    home.MakeDir("log");
    home.MakeDir("config");
    home.MakeDir("UserData");
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    SetLogFileName(u"orders.txt");
    g_nLogLevel = 3;
    CMessageQueue::Instance().Open();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    SetOrderTransport(&transport);
    SetOrderDialogServices(&services);
    SetTradeShellServices(&shell);
    SetMessageBoxService([this](HWND, const CString& text, const CString& caption, UINT type) {
      shell.boxes.push_back({text, int(type), caption});
      return IDOK;
    });
    CCurrentUser::GetInstance()->submitDelay = 0;
    CCurrentUser::GetInstance()->orderFlag = 1;
    CCurrentUser::GetInstance()->orderValue = -1;
    SetTradeServerTime(kServerTime);
    TradeRequestSequence = 100;

    gold = Symbol(1, u"XAUUSD", u"101", 2);
    gold.PipsRatio = 1;
    gold.uRange_ = 50, gold.uRangeKind4 = 30, gold.uRangeKind2 = 20;
    gold.minVolume = 0.01, gold.volumeStep = 0.01, gold.maxVolume = 50;
    gold.volumeList = {0.1, 0.5, 1, 2, 10};
    gold.StopLevel = 50;
    gold.MaxStopL = 100000;
    AddProduct(gold);
    FileDict({Code("101", u"XAUUSD")});
    VRM2_ACCOUNT_INFO account;
    account.AccID = 80001, account.GroupID = 1, account.Status = 0;
    Store().SetCurrentAccount(account);
    LoginUserInfo user;
    user.accountNumber = 80001, user.id = 7;
    Store().SetUserInfo(user);

    owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
    ASSERT_TRUE(dlg.CreateTradeWindow(CDlgOdd::kTemplateId, owner.m_hWnd));
  }

  void TearDown() override {
    dlg.DestroyWindow();
    owner.DestroyWindow();
    PumpMessages();
    SetOrderTransport(nullptr);
    SetOrderDialogServices(nullptr);
    SetTradeShellServices(nullptr);
    SetMessageBoxService(nullptr);
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    ProductSettingsMap::Instance().Clear();
    SetTradeServerTime(0);
    CData::DeleteInstance();
    CTextRes::DestroyInstance();
    CConfig::GetInstance()->SetLoginAccount(u"", u"", 0);
    SetSkin(0);
    g_nLogLevel = 0;
  }

  // A product in the registry, the store (all-week trading) and the lots settings.
  static void AddProduct(const VRM2_DATA_SYMBOL& s) {
    Load(s);
    TradeAllWeek(s.id);
    ProductSettingsMap::Instance().Set(WideToGbk(s.DipName.Str()), MakeProductSettings(s));
  }

  // A buy of 0.50 XAUUSD opened at 2340.00, position 4001, put into the store.
  static void StoreHalfLotPosition() {
    _st_Data2_Pos p;
    p.PositionId = 4001, p.direction = 1, p.volume = 0.50, p.symbol = u"XAUUSD", p.openPrice = 2340.00;
    Store().AddPosition(p);
  }
  // That position as the positions list hands it to a dialog: linked to the product loaded now.
  static VRM2_CHICANG_INDENT ListedHalfLotPosition() {
    VRM2_CHICANG_INDENT d;
    d.key = u"4001", d.symbol = "XAUUSD", d.volume = 0.50, d.direction = 1, d.openPrice = 2340.00;
    d.product = Store().FindProduct("XAUUSD");
    return d;
  }

  // The dialog's quote of a product (bid = the sell price, ask = the buy price).
  void Quote(const std::string& symbol, double bid, double ask) {
    QuoteNotice q;
    q.symbol = symbol, q.bid = bid, q.ask = ask, q.last = bid;
    dlg.OnQuote(q, symbol);
  }

  // Opens the dialog for XAUUSD (or `symbol`), buy or sell, market or pending, at the fixture's
  // quote; true when it opened.
  bool Open(int direction = 1, int pending = 0, const std::string& symbol = "XAUUSD", double bid = 2350.00,
            double ask = 2350.35) {
    Quote(symbol, bid, ask);
    OrderOpenRequest r;
    r.symbol = symbol, r.direction = direction, r.flag = pending, r.lots = 0.1;
    r.productCode = int(Store().FindProduct(symbol)->codeId);
    const BOOL opened = dlg.OpenOrder(&r);
    PumpMessages();
    return opened != 0;
  }

  void Type(CWnd& edit, const char16_t* text) { edit.SetWindowText(text); }
  // The stops section shown ("+"): only the levels the form shows are sent.
  void ShowStops() {
    if (!dlg.m_bStopsShown) dlg.OnToggleExpand();
  }
  void Confirm() { dlg.SendMessage(CDlgOdd::kMsgConfirm); }
  // A resting buy limit (7010, 0.3 XAUUSD at 2345.50) stored, its price changed to 2345.00 in the
  // dialog and confirmed; the order. `boxes` takes the message boxes the confirm showed.
  VRM2_DATA_ORDER ModifyConfirmed(std::vector<CString>* boxes = nullptr) {
    VRM2_DATA_ORDER stored;
    stored.id = 7010, stored.type = 2, stored.direction = 1, stored.symbol = u"XAUUSD", stored.volume = 0.3;
    stored.price = 2345.50, stored.validity = 2;
    Store().AddOrder(&stored);
    Quote("XAUUSD", 2350.00, 2350.35);
    dlg.OpenModifyOrder(&stored, -1);
    Type(dlg.m_editPrice, u"2345.00");
    Confirm();
    Wait(300);
    if (boxes) *boxes = Boxes();
    return stored;
  }
  // Advances the test clock by `ms` and runs the due timers.
  static void Wait(int ms) {
    for (int left = ms; left > 0; left -= 100) {
      vclock::Advance(std::min(left, 100));
      PumpMessages();
    }
  }
  std::vector<CString> Boxes() {
    std::vector<CString> out;
    for (const auto& b : shell.boxes) out.push_back(b.text);
    shell.boxes.clear();
    return out;
  }
  std::string Log() const { return home.Read("log/orders.txt"); }
  // The shipped language tables in place of the fixture's: for the words a user reads.
  void UseShippedTexts() {
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      for (const char* table : {"lexora.txt", "strings.txt"})
        std::filesystem::copy_file(std::string(VRM2_SOURCE_DIR) + "/resources/lang/" + lang + "/" + table,
                                   home.Path(std::string("lang/") + lang + "/" + table),
                                   std::filesystem::copy_options::overwrite_existing);
    CTextRes::DestroyInstance();
  }
  // Saves a picture of the dialog under the build's test output.
  void Picture(const std::string& name) {
    dlg.UpdateWindow();
    RenderWindowToPng(&dlg, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  TempHome home;
  Journal journal;
  FakeTradeShell shell{&journal};
  RecordingTransport transport;
  RecordingServices services;
  SoundRecorder sounds;
  VRM2_DATA_SYMBOL gold;
  CWnd owner;
  CDlgOdd dlg;
};
