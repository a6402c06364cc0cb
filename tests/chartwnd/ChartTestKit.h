// ChartTestKit: stand-ins for what the chart chrome talks to: a chart view (the host of the
// screen) and a main view that record what they are asked and posted, recording K-line,
// intraday and tick windows, and a product source over plain tables.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScreenTestKit.h"
#include "chartwnd/ChartProductPort.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/MainViewServices.h"
#include "shell/view/MainView.h"

// A posted or sent message as a window received it.
struct ReceivedMsg {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Memberwise equality lets a test compare a whole received list with a braced literal in one
  // expectation.
  bool operator==(const ReceivedMsg&) const = default;
};

// A real window that also answers IChartView, so a test can follow both the messages posted to it
// and the direct calls made on it. Calls go to the shared log as "<name> <call> <arguments>", in
// one sequence with the other recorders that use the same log; messages go to received instead.
// The getters return the public fields, which a test sets before the call it checks.
class TestChartView : public CWnd, public IChartView {
 public:
  explicit TestChartView(CallLog* log) : log(log) {}

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Keeps commands and the private range from WM_USER (0x400) up to 0x7FFF. Paint, mouse and
    // sizing messages fall outside it, so a test can compare the list exactly without counting
    // what the window system happens to send. The message is recorded before the base class
    // handles it and its result is left alone.
    if (msg == WM_COMMAND || (msg >= WM_USER && msg < 0x8000)) received.push_back({msg, wParam, lParam});
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }

  int GetDisplayMode() const override { return mode; }
  int GetPeriodKind() const override { return 0; }  // no K-line chart of its own
  int GetPreviousDisplayMode() const override { return previousMode; }
  int GetProductId() const override { return product; }
  int GetChartNumber() const override { return chart; }
  BOOL GetLinkage() const override { return linkage; }
  void SwitchChartMode(int m) override {
    Add("SwitchChartMode " + std::to_string(m));
    // Later GetDisplayMode calls see the new mode, as they would after a real switch. previousMode
    // stays as it was, so a test that depends on the earlier mode sets that field itself.
    mode = m;
  }
  void ChangeProduct(int id, COLORREF colour) override {
    Add("ChangeProduct " + std::to_string(id) + " " + std::to_string(colour));
    // The colour is visible in the log line alone; the product id is also kept, so code that asks
    // for the product after the change gets the new one.
    product = id;
  }
  void SetKlineTypeByCommand(UINT command) override { Add("SetKlineTypeByCommand " + std::to_string(command)); }
  void ToggleChartMode() override { Add("ToggleChartMode"); }
  void StepProduct(BOOL forward) override { Add(forward ? "StepProduct forward" : "StepProduct back"); }
  void ShowContextMenu() override { Add("ShowContextMenu"); }
  void LeaveChartByEscape() override { Add("LeaveChartByEscape"); }
  BOOL IsAskLineShown() const override { return askLine; }
  BOOL IsBidLineShown() const override { return bidLine; }
  BOOL IsAveragePriceLineShown() const override { return averageLine; }
  BOOL IsTradeLineShown() const override { return tradeLine; }
  std::vector<CString> GetIntradayIndicatorNames() const override { return intradayNames; }
  std::vector<CString> GetTickIndicatorNames() const override { return tickNames; }

  // Borrowed, and may be null, in which case calls are not logged but still change the fields. The
  // log has to outlive the view.
  CallLog* log;
  std::string name = "view";
  std::vector<ReceivedMsg> received;
  int mode = 0, previousMode = -1, product = 0, chart = 1;
  BOOL linkage = FALSE, askLine = FALSE, bidLine = FALSE, averageLine = FALSE, tradeLine = FALSE;
  std::vector<CString> intradayNames, tickNames;

 private:
  void Add(const std::string& s) {
    if (log) log->push_back(name + " " + s);
  }
};

class TestMainView : public CWnd, public IMainViewServices {
 public:
  // Registers itself as the main view instance, and the destructor resets that to null whoever is
  // registered by then. Keep one alive at a time: when the first of two goes away, the second is
  // no longer found.
  explicit TestMainView(CallLog* log) : log(log) { SetMainViewInstance(this); }
  ~TestMainView() override { SetMainViewInstance(nullptr); }

  HWND GetToolStripWindow() const override { return toolStrip; }
  BOOL IsDrawToolPaletteShown() const override { return paletteShown; }
  // Kind 2 is answered with the views a test put into chartViews; other kinds get an empty list,
  // so a caller that passes the wrong kind finds no charts.
  std::vector<CWnd*> CollectBusinessWnds(int kind) const override { return kind == 2 ? chartViews : std::vector<CWnd*>(); }
  BOOL HasQuoteWindow() const override { return quoteWindow; }
  void ShowCode(int code, int flag) override { Add("ShowCode " + std::to_string(code) + " " + std::to_string(flag)); }
  void BuildIndicatorMenu(CMenu* parent, int position, BYTE mainChart, BYTE common, const CString& title,
                          const std::vector<CString>* names) override {
    // The names pointer is logged as "null" or as the size of the list, so a test can tell a
    // caller that passed no list from one that passed an empty list, which logs "0".
    Add("BuildIndicatorMenu " + std::to_string(position) + " " + std::to_string(mainChart) + " " +
        std::to_string(common) + " " + title.ToUtf8() + " " + (names ? std::to_string(names->size()) : "null"));
    // Replaces the entry with a popup of one indicator, as the real builder does.
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuW(popup, MF_STRING, UINT_PTR(41000 + position), title);
    // Deleting first and inserting at the same index keeps the entries behind it at their old
    // positions, which matters to a caller that goes on to fill further positions. For position 3
    // the new popup holds one item with id 41003. Once inserted with MF_POPUP, the popup belongs
    // to the parent menu and is destroyed with it.
    parent->DeleteMenu(UINT(position), MF_BYPOSITION);
    parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  }
  // Logs the position and leaves the menu alone, so the entry the caller placed there is still a
  // plain item afterwards.
  void BuildCustomIndicatorMenu(CMenu*, int position, const std::vector<CString>*) override {
    Add("BuildCustomIndicatorMenu " + std::to_string(position));
  }
  // Thirteen pages in place of the entry, as the main view lists them.
  void BuildPageMenu(CMenu* parent, int position) override {
    Add("BuildPageMenu " + std::to_string(position));
    HMENU popup = ::CreatePopupMenu();
    // The ids run from kPageMenuFirst to kPageMenuFirst + 12, so a command for the third item
    // arrives as kPageMenuFirst + 2.
    for (UINT n = 0; n < 13; ++n) ::AppendMenuW(popup, MF_STRING, kPageMenuFirst + n, u"page");
    parent->DeleteMenu(UINT(position), MF_BYPOSITION);
    parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"pages");
  }
  void OpenListedPage(int index) override { Add("OpenListedPage " + std::to_string(index)); }
  void RemoveAnalysisPopup() override { Add("RemoveAnalysisPopup"); }

  CallLog* log;
  HWND toolStrip = nullptr;
  BOOL paletteShown = FALSE;
  BOOL quoteWindow = FALSE;
  std::vector<CWnd*> chartViews;

 private:
  void Add(const std::string& s) {
    if (log) log->push_back("main " + s);
  }
};

// The chart windows log "<name> <call> <argument>" into the shared log.
class RecordingKLineWnd : public RecordingVirtualWnd, public IKLineChart {
 public:
  using RecordingVirtualWnd::RecordingVirtualWnd;
  void ScrollHalfPageLeft() override { Note("ScrollHalfPageLeft"); }
  void ScrollHalfPageRight() override { Note("ScrollHalfPageRight"); }
  void ZoomIn() override { Note("ZoomIn"); }
  void ZoomOut() override { Note("ZoomOut"); }
  // Logs the request and also stores the kind, so a GetPeriodKind that follows reports the new
  // period; the custom flag is kept in the log line alone.
  void SetPeriod(int kind, BOOL custom) override {
    Note("SetPeriod " + std::to_string(kind) + " " + std::to_string(custom));
    period = kind;
  }
  int GetPeriodKind() const override { return period; }
  // The getters are silent. A test sets overlays, selected and panes directly and then finds in
  // the log nothing but the actions taken on the chart.
  std::vector<CString> CopyMainIndicators() const override { return overlays; }
  CString GetSelectedIndicatorName() const override { return selected; }
  void SelectIndicator(const CString& n) override { Note("SelectIndicator " + n.ToUtf8()); }
  // Leaves overlays as it is, so CopyMainIndicators still lists the removed name afterwards; the
  // log shows the request.
  void RemoveMainIndicator(const CString& n) override { Note("RemoveMainIndicator " + n.ToUtf8()); }
  void NotifyStripChanged(int tab) override { Note("NotifyStripChanged " + std::to_string(tab)); }
  int GetVisiblePaneCount() const override { return panes; }

  int period = 5, panes = 2;
  std::vector<CString> overlays;
  CString selected;

 private:
  void Note(const std::string& s) {
    // The log and the name come from the recording base class, so these lines interleave with what
    // the base records and the order between windows can be checked.
    if (log) log->push_back(name + " " + s);
  }
};

// The intraday counterpart, with the same log format as the K-line window. Setting or removing an
// indicator is recorded without changing selected, so a test decides on its own what the chart
// reports as selected.
class RecordingIntradayWnd : public RecordingVirtualWnd, public IIntradayChart {
 public:
  using RecordingVirtualWnd::RecordingVirtualWnd;
  CString GetSelectedIndicatorName() const override { return selected; }
  void SetSubChartIndicator(const CString& n) override { Note("SetSubChartIndicator " + n.ToUtf8()); }
  void RemoveMainIndicator(const CString& n) override { Note("RemoveMainIndicator " + n.ToUtf8()); }
  int GetVisiblePaneCount() const override { return panes; }
  CString selected;
  int panes = 2;

 private:
  void Note(const std::string& s) {
    if (log) log->push_back(name + " " + s);
  }
};

// The tick counterpart. Its scrolling calls are logged as ScrollPageLeft and ScrollPageRight,
// where the K-line window logs half pages, so the log shows which interface the caller used.
class RecordingTickWnd : public RecordingVirtualWnd, public ITickChart {
 public:
  using RecordingVirtualWnd::RecordingVirtualWnd;
  void ScrollPageLeft() override { Note("ScrollPageLeft"); }
  void ScrollPageRight() override { Note("ScrollPageRight"); }
  void ZoomIn() override { Note("ZoomIn"); }
  void ZoomOut() override { Note("ZoomOut"); }
  CString GetSelectedIndicatorName() const override { return selected; }
  void SetSubChartIndicator(const CString& n) override { Note("SetSubChartIndicator " + n.ToUtf8()); }
  int GetVisiblePaneCount() const override { return panes; }
  CString selected;
  int panes = 3;

 private:
  void Note(const std::string& s) {
    if (log) log->push_back(name + " " + s);
  }
};

// Products over plain tables; bound for as long as it lives.
class FakeProducts : public IChartProductPort {
 public:
  // A product is looked up by code id. FindProduct hands out kind and name, GetProductShortName
  // returns label, and IsCodeTradable reads tradable.
  struct Product {
    int kind = 0;
    CString name;
    CString label;
    bool tradable = true;
  };
  // Binding happens in the constructor and the destructor binds null, so create the fake before
  // the code that reads the port and let it outlive that code.
  FakeProducts() { BindChartProductPort(this); }
  ~FakeProducts() override { BindChartProductPort(nullptr); }

  // A dictionary entry of a code made of up to three letters, in category `category`, visible
  // to company mode 1.
  static int Code(const char* letters) {
    int code = 0;
    // Packs the letters with the first one in the lowest byte: "ABC" gives 0x41 | 0x42 << 8 | 0x43
    // << 16 = 0x434241. The cast to unsigned char keeps a byte of 0x80 or more from sign-extending
    // over the higher letters.
    for (int i = 0; i < 3 && letters[i]; ++i) code |= int(static_cast<unsigned char>(letters[i])) << (8 * i);
    return code;
  }
  // Returns a reference into the map, which stays valid while other entries are added, so a test
  // can go on to change single fields. Adding the same code again overwrites the entry in place.
  CodeDictItem& AddEntry(int code, int category, const CString& name) {
    CodeDictItem e;
    e.nCodeId = code;
    // The category is split low byte first: 0x030201 becomes 1, 2, 3.
    e.byType[0] = std::uint8_t(category & 0xFF);
    e.byType[1] = std::uint8_t((category >> 8) & 0xFF);
    e.byType[2] = std::uint8_t((category >> 16) & 0xFF);
    // The name is the same in each of these fields, so the text a test expects does not depend on
    // the interface language.
    e.strCode = e.strName = e.strNameGB = e.strNameBig5 = e.strNameEn = name;
    e.uMaskLow = 1;
    return dict[code] = e;
  }
  // An entry with a trading product labelled `label`.
  void AddProduct(int code, int category, const CString& label, int kind = 0) {
    AddEntry(code, category, label);
    products[code] = Product{kind, label, label, true};
    // Counts calls, not distinct codes: adding one code twice to a category gives 2 although the
    // maps hold it once. Clearing a product's tradable flag later does not lower the count either.
    tradableCount[category] += 1;
  }

  std::vector<CodeDictItem> CopyDictionary() const override {
    std::vector<CodeDictItem> out;
    // The map is walked in ascending code order, not in the order of the AddEntry calls, which
    // matters to a test that compares a resulting list.
    for (const auto& [code, e] : dict) out.push_back(e);
    return out;
  }
  bool GetOneDict(int code, CodeDictItem* out) const override {
    auto it = dict.find(code);
    // An unknown code returns false and leaves the caller's item untouched.
    if (it == dict.end()) return false;
    *out = it->second;
    return true;
  }
  int GetCompanyMode() const override { return companyMode; }
  int CountTradableCodes(int category) const override {
    auto it = tradableCount.find(category);
    return it == tradableCount.end() ? 0 : it->second;
  }
  std::map<int, int> GetCodeSet(int key) const override {
    auto it = codeSets.find(key);
    return it == codeSets.end() ? std::map<int, int>() : it->second;
  }
  std::vector<int> GetWatchBlockCodes(const CString& block) const override {
    // The block name has to match watchBlockName exactly; another name gets an empty list, not an
    // error.
    return block == watchBlockName ? watchCodes : std::vector<int>();
  }
  bool FindProduct(const std::string& symbol, ChartProductFacts* out) const override {
    const Product* p = Find(symbol);
    if (!p) return false;
    out->kind = p->kind;
    out->name = p->name;
    return true;
  }
  // The selector plays no part in the answer. A symbol without a product comes back as its own
  // text, so a missing label shows up as the raw symbol.
  CString GetProductShortName(int selector, const std::string& symbol) const override {
    const Product* p = Find(symbol);
    return p ? p->label : CString(symbol.c_str());
  }
  bool IsCodeTradable(int code) const override {
    auto it = products.find(code);
    // Needs a product record: a code added through AddEntry alone is in the dictionary but not
    // tradable.
    return it != products.end() && it->second.tradable;
  }
  // Looks the code up in futures, which starts empty, so without set-up each conversion fails and
  // leaves out unchanged.
  bool ConvertFuturesCode(CString* out, const CString& code) const override {
    auto it = futures.find(code);
    if (it == futures.end()) return false;
    *out = it->second;
    return true;
  }

  std::map<int, CodeDictItem> dict;
  std::map<int, Product> products;  // by code id
  std::map<int, int> tradableCount;
  std::map<int, std::map<int, int>> codeSets;
  CString watchBlockName = u"自选板块";
  std::vector<int> watchCodes;
  std::map<CString, CString> futures;
  int companyMode = 1;

 private:
  const Product* Find(const std::string& symbol) const {
    int code = 0;
    // Packs the symbol as Code does but takes up to four bytes, so "ABC" finds the product stored
    // under Code("ABC"). Characters after the fourth are ignored: two symbols that share their
    // first four find the same product.
    for (std::size_t i = 0; i < symbol.size() && i < 4; ++i) code |= int(static_cast<unsigned char>(symbol[i])) << (8 * i);
    auto it = products.find(code);
    return it == products.end() ? nullptr : &it->second;
  }
};

// A forward declaration is enough for the unique_ptr member below. It is also why the fixture's
// constructor and destructor are declared here without bodies: destroying the pointer needs the
// complete type.
class TempHome;

// A chart view hosting a screen with layers 0-2 in a temporary program folder that holds the
// language tables, optionally the generated pictures, and the given client configuration; the
// interface language is simplified Chinese.
class ChartScreenTest : public ::testing::Test {
 protected:
  static constexpr int kViewWidth = 700;
  static constexpr int kViewHeight = 300;

  ChartScreenTest();
  ~ChartScreenTest() override;
  void SetUp() override;
  // A derived fixture that overrides this clears its own state first and then calls the base
  // version, as ReferenceLineDlgTest does.
  void TearDown() override;
  // What the program folder holds: the generated pictures, and config/zkclt.ini.
  virtual bool WithPictures() const { return true; }
  virtual std::string ClientIni() const { return ""; }
  // Switches the skin: writes the user's style and reloads it.
  void UseStyle(int style);
  // Tears the screen down before the windows it hosts go away.
  void DestroyScreen();
  std::string OutputPath(const std::string& name) const;

  // The order of these members matters, since they are destroyed in reverse: the screen goes
  // first, then the two views, then the program folder, and the log last, because both views hold
  // a pointer to it.
  CallLog log;
  std::unique_ptr<TempHome> home;
  TestChartView view{&log};
  TestMainView mainView{&log};
  CVirtualScreen screen;
};

#include "chartwnd/ChartOrderOpener.h"
#include "chartwnd/ChartQuotePort.h"
#include "marketdata/MarketHelpers.h"

// Quotes and dictionary entries over plain tables; records every read and cancel. Bound for as
// long as it lives.
class FakeQuotes : public IChartQuotePort {
 public:
  // One GetOneMarket call with the slot as the caller passed it in; a null slot is recorded as a
  // default-constructed one.
  struct Read {
    int code;
    RequestSlot slot;
    bool subscribe;
  };
  struct Cancel {
    int requestId;
    DWORD word;
    int code;
    bool operator==(const Cancel&) const = default;
  };
  FakeQuotes() { BindChartQuotePort(this); }
  ~FakeQuotes() override { BindChartQuotePort(nullptr); }

  // A dictionary entry of kind `kind` with `digits` decimals, and its quote: every field the
  // no-value pattern but the given previous close, buy and sell prices.
  MarketItemNumbers& AddProduct(int code, int kind, int digits, const CString& name) {
    CodeDictItem e;
    e.nCodeId = code;
    // The third type byte carries the kind, so kind 4 gives the bytes 3, 6, 4, which read as one
    // word, low byte first, are 0x040603.
    e.byType[0] = 3, e.byType[1] = 6, e.byType[2] = std::uint8_t(kind);
    e.nDigits = digits;
    e.strName = name;
    dict[code] = e;
    // The parameter hides the member of the same name, hence the explicit this.
    this->digits[code] = digits;
    MarketItemNumbers q;
    std::memset(static_cast<void*>(&q), 0xFF, sizeof(q));  // every field "unset" (a plain record)
    // The caller fills in the prices through this reference; until then they are all unset. Adding
    // the same code again resets its quote in place, and clearing quotes ends the reference's
    // life.
    return quotes[code] = q;
  }

  bool GetOneMarket(int code, MarketItem* out, RequestSlot* slot, bool subscribe) override {
    // Recorded before the lookups, so a read that fails still counts as a read.
    reads.push_back({code, slot ? *slot : RequestSlot{}, subscribe});
    auto d = dict.find(code);
    auto q = quotes.find(code);
    // A quote alone is not enough; without the dictionary entry there is no type key to fill in.
    // On failure the caller's item keeps its old contents.
    if (d == dict.end() || q == quotes.end()) return false;
    // Copies the numeric base part; the code id, the valid mark and the type key belong to the
    // derived item and are set separately below.
    static_cast<MarketItemNumbers&>(*out) = q->second;
    out->codeId = code;
    out->valid = 1;
    for (int i = 0; i < 3; ++i) out->typeKey[i] = d->second.byType[i];
    return true;
  }
  bool GetOneDict(int code, CodeDictItem* out) const override {
    auto it = dict.find(code);
    if (it == dict.end()) return false;
    *out = it->second;
    return true;
  }
  int GetSymbolDigits(int code) const override {
    auto it = digits.find(code);
    // An unknown code gets three decimals, so a price shown with three places can mean that no
    // digits were set up.
    return it == digits.end() ? 3 : it->second;
  }
  // Ids count up from 100, which makes the id of the nth request predictable: the first is 100,
  // the second 101.
  int NextRequestId() override { return counter++; }
  void CancelMarketRequest(int requestId, DWORD word, int code) override { cancels.push_back({requestId, word, code}); }

  std::map<int, CodeDictItem> dict;
  std::map<int, MarketItemNumbers> quotes;
  std::map<int, int> digits;
  int counter = 100;
  std::vector<Read> reads;
  std::vector<Cancel> cancels;
};

// Records the order openers' calls as "dialog <code> <direction> <flag>" and
// "one-click <code> <direction> <range> <volume>"; registered for as long as it lives.
class RecordingOrderOpener : public IChartOrderOpener {
 public:
  RecordingOrderOpener() { SetChartOrderOpener(this); }
  ~RecordingOrderOpener() override { SetChartOrderOpener(nullptr); }
  void OpenOrderDialog(int code, int direction, int flag) override {
    calls.push_back("dialog " + std::to_string(code) + " " + std::to_string(direction) + " " + std::to_string(flag));
  }
  bool OpenOrderDialogAtPrice(int code, int direction, int range, double volume) override {
    // The volume is fixed to two decimals, so 0.1 is logged as "0.10" and the expected text needs
    // no rounding rules of its own.
    calls.push_back("one-click " + std::to_string(code) + " " + std::to_string(direction) + " " +
                    std::to_string(range) + " " + FormatString(u"%.2f", volume).ToUtf8());
    return answer;
  }
  int ShowOneClickDisclaimer() override {
    calls.push_back("disclaimer");
    return disclaimerAnswer;
  }
  CallLog calls;
  bool answer = true;
  // What ShowOneClickDisclaimer returns after logging; like answer above, a test changes it to
  // steer the code down the other branch.
  int disclaimerAnswer = 2;
};
