// KLineViewKit: a K-line view whose parts (charts, title bar, strip, line managers, order lines)
// record every call the view makes into one log, a recording view port with product lists and
// main-view state set by the test, a command-layer recorder, and a fixture that hosts the view
// in a top-level window on a test clock over a fake K-line store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeKLineStore.h"
#include "chartbase/KLineDataPort.h"
#include "chartview/KLineView.h"
#include "chartview/KLineViewCommands.h"
#include "chartview/KLineViewPort.h"
#include "chartwnd/MainViewServices.h"
#include "chartwnd/ScreenTestKit.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/DataBase.h"
#include "platform/win/MessageQueue.h"
#include "shell/view/MainView.h"
#include "support/TempHome.h"

namespace viewkit {

// Flags go through the same overload as numbers, so a BOOL or bool shows up in the log as 1 or 0,
// for example "kline.SetActive(1)", and expected strings must be spelled that way.
inline std::string S(int v) { return std::to_string(v); }

// Records chart calls as "kline.<method>(args)". SetActive, SetProduct, SetPaneCount and
// ResetAnchor also run the real base code, so the state they keep stays genuine. The other
// recorded calls stop here, apart from the members that SetPeriod and SetIndicatorOverlay store.
class SpyKLineWnd : public CKLineWnd {
 public:
  explicit SpyKLineWnd(CallLog* log) : log(log) {}
  // The comma operator writes the entry before the base runs, so anything the base call logs in
  // turn comes after its cause. Swapping the two halves would reverse that order in the log.
  void SetActive(BOOL a) override { Add("kline.SetActive(" + S(a) + ")"), CKLineWnd::SetActive(a); }
  void SetProduct(int p, BOOL k) override { Add("kline.SetProduct(" + S(p) + "," + S(k) + ")"), CKLineWnd::SetProduct(p, k); }
  void UpdateData(int id, BOOL a) override { Add("kline.UpdateData(" + S(id) + "," + S(a) + ")"); }
  void SetPaneCount(int n) override { Add("kline.SetPaneCount(" + S(n) + ")"), CKLineWnd::SetPaneCount(n); }
  void LoadSubIndicators() override { Add("kline.LoadSubIndicators"); }
  void ResetPaneTitles() override { Add("kline.ResetPaneTitles"); }
  void OnColoursChanged() override { Add("kline.OnColoursChanged"); }
  void OnFormulasChanged() override { Add("kline.OnFormulasChanged"); }
  void ResetAnchor() override { Add("kline.ResetAnchor"), CKLineWnd::ResetAnchor(); }
  void SetOverlay(int p) override { Add("kline.SetOverlay(" + S(p) + ")"); }
  void OnUsageSettingsChanged() override { Add("kline.OnUsageSettingsChanged"); }
  void BuildCursorInfo() override { Add("kline.BuildCursorInfo"); }
  // The base is bypassed, but m_nPeriod is still stored so that later reads of the member see the
  // new kind. The custom flag survives only in the log entry.
  void SetPeriod(int kind, BOOL custom) override { Add("kline.SetPeriod(" + S(kind) + "," + S(custom) + ")"), m_nPeriod = kind; }
  void SelectIndicator(const CString& name) override { Add("kline.SelectIndicator(" + name.ToUtf8() + ")"); }
  // The getters answer from plain fields that the test fills in and leave no entry, so asking for
  // the cursor day or an indicator name never disturbs an expected call sequence.
  std::uint32_t GetCursorDayTime() const override { return cursorDay; }
  CString GetSelectedIndicatorName() const override { return selectedIndicator; }
  CString GetCurrentFormulaName() const override { return currentFormula; }
  void DeleteSelectedIndicator() override { Add("kline.DeleteSelectedIndicator"); }
  void RecalcCurrentIndicator() override { Add("kline.RecalcCurrentIndicator"); }
  void SetIndicatorOverlay(BOOL on) override { Add("kline.SetIndicatorOverlay(" + S(on) + ")"), m_bIndicatorOverlay = on; }
  void ApplySkinToSplitters() override { Add("kline.ApplySkinToSplitters"); }
  std::uint32_t cursorDay = 0;
  CString selectedIndicator, currentFormula;
  // Borrowed, not owned: the parts of one view write to the same log, which is what makes their
  // relative order testable. The log must outlive the view.
  CallLog* log;

 private:
  void Add(const std::string& s) { log->push_back(s); }
};

// The intraday counterpart, with the prefix "intraday.". Only SetActive, SetProduct and
// SetPaneCount reach the base class; SetIndicatorOverlay stores its member directly, and the rest
// are recorded without effect.
class SpyFenShiWnd : public CFenShiWnd {
 public:
  explicit SpyFenShiWnd(CallLog* log) : log(log) {}
  void SetActive(BOOL a) override { Add("intraday.SetActive(" + S(a) + ")"), CFenShiWnd::SetActive(a); }
  void SetProduct(int p, BOOL k) override { Add("intraday.SetProduct(" + S(p) + "," + S(k) + ")"), CFenShiWnd::SetProduct(p, k); }
  // Only the id is logged here. The second argument is dropped, unlike in the K-line and tick
  // spies, so a test cannot tell the two flag values apart from this entry.
  void UpdateData(int id, BOOL a) override { Add("intraday.UpdateData(" + S(id) + ")"); }
  // The entry also captures m_nShownDay and m_nDayCount as they stand at the moment of the call.
  // This shows whether they were set before the load was asked for; a later change does not alter
  // the recorded text.
  BOOL LoadData(BOOL n, BOOL e) override {
    Add("intraday.LoadData(" + S(n) + "," + S(e) + ") day " + S(m_nShownDay) + " count " + S(m_nDayCount));
    return hasData;
  }
  void BuildCursorInfo() override { Add("intraday.BuildCursorInfo"); }
  void SetPaneCount(int n) override { Add("intraday.SetPaneCount(" + S(n) + ")"), CFenShiWnd::SetPaneCount(n); }
  void LoadSubIndicators() override { Add("intraday.LoadSubIndicators"); }
  void SetSubChartIndicator(const CString& name) override { Add("intraday.SetSubChartIndicator(" + name.ToUtf8() + ")"); }
  void OnColoursChanged() override { Add("intraday.OnColoursChanged"); }
  void OnFormulasChanged() override { Add("intraday.OnFormulasChanged"); }
  void OnKeyDown(UINT key) override { Add("intraday.OnKeyDown(" + S(int(key)) + ")"); }
  CString GetSelectedIndicatorName() const override { return selectedIndicator; }
  void DeleteSelectedIndicator() override { Add("intraday.DeleteSelectedIndicator"); }
  void RecalcCurrentIndicator() override { Add("intraday.RecalcCurrentIndicator"); }
  void SetIndicatorOverlay(BOOL on) override { Add("intraday.SetIndicatorOverlay(" + S(on) + ")"), m_bIndicatorOverlay = on; }
  void ApplySkinToSplitters() override { Add("intraday.ApplySkinToSplitters"); }
  CString selectedIndicator;
  // The answer LoadData gives. It starts as FALSE, so a test that needs a successful load must set
  // it before the view asks.
  BOOL hasData = FALSE;
  CallLog* log;

 private:
  void Add(const std::string& s) { log->push_back(s); }
};

// The tick counterpart, with the prefix "tick.". Activation, product and pane count go on to the
// base class, while data updates, indicator calls and colour or formula changes end in the log.
class SpyTickWnd : public CTickWnd {
 public:
  explicit SpyTickWnd(CallLog* log) : log(log) {}
  void SetActive(BOOL a) override { Add("tick.SetActive(" + S(a) + ")"), CTickWnd::SetActive(a); }
  void SetProduct(int p, BOOL k) override { Add("tick.SetProduct(" + S(p) + "," + S(k) + ")"), CTickWnd::SetProduct(p, k); }
  void UpdateData(int id, BOOL a) override { Add("tick.UpdateData(" + S(id) + "," + S(a) + ")"); }
  void BuildCursorInfo() override { Add("tick.BuildCursorInfo"); }
  void SetPaneCount(int n) override { Add("tick.SetPaneCount(" + S(n) + ")"), CTickWnd::SetPaneCount(n); }
  void LoadSubIndicators() override { Add("tick.LoadSubIndicators"); }
  void SetSubChartIndicator(const CString& name) override { Add("tick.SetSubChartIndicator(" + name.ToUtf8() + ")"); }
  void OnColoursChanged() override { Add("tick.OnColoursChanged"); }
  void OnFormulasChanged() override { Add("tick.OnFormulasChanged"); }
  CString GetSelectedIndicatorName() const override { return selectedIndicator; }
  void DeleteSelectedIndicator() override { Add("tick.DeleteSelectedIndicator"); }
  void ApplySkinToSplitters() override { Add("tick.ApplySkinToSplitters"); }
  CString selectedIndicator;
  CallLog* log;

 private:
  void Add(const std::string& s) { log->push_back(s); }
};

// Only activation reaches the base class. Resetting the filter and changing the language are
// recorded and otherwise do nothing, so no filter state changes under test.
class SpyFullFenBiWnd : public CFullFenBiWnd {
 public:
  explicit SpyFullFenBiWnd(CallLog* log) : log(log) {}
  void SetActive(BOOL a) override { Add("full.SetActive(" + S(a) + ")"), CFullFenBiWnd::SetActive(a); }
  void ResetFilter() override { Add("full.ResetFilter"); }
  void OnLanguageChanged() override { Add("full.OnLanguageChanged"); }
  CallLog* log;

 private:
  void Add(const std::string& s) { log->push_back(s); }
};

// None of these overrides forwards to the base, so menus do not open, lists are not built and a
// click has no consequence. A test that needs the effect of a title command has to trigger it on
// the view itself.
class SpyTitleWnd : public CTitleWnd {
 public:
  explicit SpyTitleWnd(CallLog* log) : log(log) {}
  void RelayoutForMode() override { Add("title.RelayoutForMode"); }
  void UpdateModeCaption() override { Add("title.UpdateModeCaption"); }
  void SetProduct(int p) override { Add("title.SetProduct(" + S(p) + ")"); }
  void UpdateLang() override { Add("title.UpdateLang"); }
  void LoadBlockConfig() override { Add("title.LoadBlockConfig"); }
  void BuildProductLists() override { Add("title.BuildProductLists"); }
  void OnClick(int id) override { Add("title.OnClick(" + S(id) + ")"); }
  void ShowIndicatorMenu() override { Add("title.ShowIndicatorMenu"); }
  void ShowProductMenu(BOOL b) override { Add("title.ShowProductMenu(" + S(b) + ")"); }
  void ShowStyleMenu(BOOL b) override { Add("title.ShowStyleMenu(" + S(b) + ")"); }
  void ShowPeriodMenu(BOOL b) override { Add("title.ShowPeriodMenu(" + S(b) + ")"); }
  void ShowSettingsMenu() override { Add("title.ShowSettingsMenu"); }
  void OnComboSelection(UINT id) override { Add("title.OnComboSelection(" + S(int(id)) + ")"); }
  void SelectPeriod(int entry) override { Add("title.SelectPeriod(" + S(entry) + ")"); }
  CallLog* log;

 private:
  void Add(const std::string& s) { log->push_back(s); }
};

class SpyStrip : public CZhiBiaoSwitchWnd {
 public:
  explicit SpyStrip(CallLog* log) : log(log) {}
  void Rebuild() override { log->push_back("strip.Rebuild"); }
  CallLog* log;
};

// Wraps any of the line manager classes so that the three chart families share one set of
// recording overrides. Entries combine the family name with the pane number, so pane 2 of the
// K-line family logs "klineMgr2.DeleteAllLines".
template <class Base>
class SpyManager : public Base {
 public:
  SpyManager(CallLog* log, std::string family) : log(log), family(std::move(family)) {}
  // The pane number is read at call time, so the entry reflects the pane the manager holds then,
  // not at construction. The this-> is required because m_nPane lives in a base that depends on
  // the template parameter.
  void BeginTextEntry() override { log->push_back(family + S(this->m_nPane) + ".BeginTextEntry"); }
  void DeleteSelectedLine() override { log->push_back(family + S(this->m_nPane) + ".DeleteSelectedLine"); }
  void DeleteAllLines() override { log->push_back(family + S(this->m_nPane) + ".DeleteAllLines"); }
  void EditLineProperties() override { log->push_back(family + S(this->m_nPane) + ".EditLineProperties"); }
  void OnSkinChanged() override { log->push_back(family + S(this->m_nPane) + ".OnSkinChanged"); }
  CallLog* log;
  std::string family;
};

// Adds the one override that the shared template cannot hold, since it belongs to the K-line
// manager. The base is a concrete type here, so m_nPane and family need no this->.
class SpyKlineManager : public SpyManager<CKlineDrawLineMgr> {
 public:
  using SpyManager<CKlineDrawLineMgr>::SpyManager;
  void ToggleSnailCalendar() override { log->push_back(family + S(m_nPane) + ".ToggleSnailCalendar"); }
};

class SpyOrderLines : public CKLineOrderLines {
 public:
  explicit SpyOrderLines(CallLog* log) : log(log) {}
  // Recorded and then passed on, so the real setting for the slot is still loaded.
  void LoadDealLineSetting(int slot) override {
    log->push_back("orders.LoadDealLineSetting(" + S(slot) + ")");
    CKLineOrderLines::LoadDealLineSetting(slot);
  }
  // Goes into reloads and not into the shared log, so reloads do not appear in expected call
  // sequences. The real reload still runs afterwards. Repeated products are kept, which lets a
  // test count redundant reloads.
  void Reload(int code) override {
    reloads.push_back(code);
    CKLineOrderLines::Reload(code);
  }
  void OnSkinChanged() override { log->push_back("orders.OnSkinChanged"); }
  std::vector<int> reloads;  // the products of every reload
  CallLog* log;
};

// The view with recording parts; failBase makes the page window's own creation fail.
class SpyKLineView : public CKLineView {
 public:
  using CKLineView::m_screen;
  // The base constructor has already run when the recording parts are put into its members, so
  // calls made during base construction are not logged. Every part receives the same log pointer.
  explicit SpyKLineView(CallLog* log) : log(log) {
    m_pTitleWnd = std::make_unique<SpyTitleWnd>(log);
    m_pKLineWnd = std::make_unique<SpyKLineWnd>(log);
    m_pSwitchWnd = std::make_unique<SpyStrip>(log);
    m_pOrderLines = std::make_unique<SpyOrderLines>(log);
    m_pFenShiWnd = std::make_unique<SpyFenShiWnd>(log);
    m_pTickWnd = std::make_unique<SpyTickWnd>(log);
    m_pFullFenBiWnd = std::make_unique<SpyFullFenBiWnd>(log);
    // Five managers are stored per chart family. They share a family name, so only the pane number
    // each one holds at call time tells their entries apart.
    for (int i = 0; i < 5; ++i) {
      m_klineManagerStore[i] = std::make_unique<SpyKlineManager>(log, "klineMgr");
      m_fenShiManagerStore[i] = std::make_unique<SpyManager<CFenShiDrawLineMgr>>(log, "intradayMgr");
      m_tickManagerStore[i] = std::make_unique<SpyManager<CTickDrawLineMgr>>(log, "tickMgr");
    }
  }
  // With failBase set, the base creation is skipped altogether and -1 is returned, the value by
  // which window creation reports failure. Set the flag before the view is created.
  int CreateBase() override { return failBase ? -1 : CKLineView::CreateBase(); }
  // These accessors use unchecked static_casts that rely on the constructor having installed the
  // spy types. If a test replaces a part with another class, the matching accessor must no longer
  // be used.
  SpyKLineWnd& KLine() { return static_cast<SpyKLineWnd&>(*m_pKLineWnd); }
  SpyFenShiWnd& Intraday() { return static_cast<SpyFenShiWnd&>(*m_pFenShiWnd); }
  SpyTickWnd& Tick() { return static_cast<SpyTickWnd&>(*m_pTickWnd); }
  SpyOrderLines& Orders() { return static_cast<SpyOrderLines&>(*m_pOrderLines); }
  CVirtualBorderWnd& TitleRule() { return m_titleRule; }
  CVirtualBorderWnd& StripRule() { return m_stripRule; }
  using CKLineView::OnDataUpdate;
  bool failBase = false;
  CallLog* log;
};

// The view port with state the test sets; what the view asks is logged.
class FakeViewPort : public IKLineViewPort {
 public:
  // Construction binds this object as the view port and destruction binds null, not whatever was
  // bound before. Keep one instance alive at a time, and let it outlive any view that still uses
  // the port.
  FakeViewPort() { BindKLineViewPort(this); }
  ~FakeViewPort() override { BindKLineViewPort(nullptr); }

  // The vector is returned by value, but its pointers refer to stores the test owns and must keep
  // alive.
  std::vector<CDataBase*> GetNoticeStores() override { return stores; }
  void ReplaceWatchCode(int o, int n) override { calls.push_back("Replace(" + S(o) + "," + S(n) + ")"); }
  void RemoveWatchCode(int c) override { calls.push_back("Remove(" + S(c) + ")"); }
  void SubscribeMarket(bool only) override { calls.push_back("Subscribe(" + S(only) + ")"); }
  // An unknown type word makes operator[] insert an empty list, and Step then returns the code
  // unchanged, so a product with no category stays where it is.
  int StepCategory(int code, int typeWord, bool forward) override {
    calls.push_back("StepCategory(" + S(code) + "," + S(typeWord) + ")");
    return Step(categories[typeWord], code, forward, false);
  }
  // An unknown block returns the code as given. In a known block, a code that is not listed moves
  // to the first entry, because Step is called with block set to true.
  int StepWatchBlock(const CString& block, int code, bool forward) override {
    calls.push_back("StepBlock(" + block.ToUtf8() + "," + S(code) + ")");
    auto it = blocks.find(block.ToUtf8());
    return it == blocks.end() ? code : Step(it->second, code, forward, true);
  }
  bool IsTradingProduct(int code) override { return trading.count(code) != 0; }
  int GetFirstQueryCode() override { return firstQuery; }
  // Unpacks the type word low byte first: 0x030201 gives byType 1, 2, 3, and bits above the third
  // byte are lost. The item is reset first so no old field values remain. For a missing code the
  // function returns false and leaves out untouched.
  bool GetOneDict(int code, CodeDictItem* out) override {
    auto it = dict.find(code);
    if (it == dict.end()) return false;
    *out = CodeDictItem{};
    out->byType[0] = BYTE(it->second), out->byType[1] = BYTE(it->second >> 8), out->byType[2] = BYTE(it->second >> 16);
    return true;
  }
  void ClearKLineData(int code, int kind, int n) override {
    calls.push_back("ClearKLine(" + S(code) + "," + S(kind) + "," + S(n) + ")");
  }
  void ClearUptrendData(int code) override { calls.push_back("ClearUptrend(" + S(code) + ")"); }
  bool IsCallbacksEnabled() override { return callbacks; }
  int GetTimeZoneHours() override { return timeZone; }
  bool HasTradeController() override { return tradeController; }
  bool HasMainView() override { return mainView; }
  // Callers get a copy of the list, so a view may leave or join while a caller is looping without
  // invalidating that loop.
  std::vector<CKLineView*> GetLinkedViews() override { return linked; }
  // The call is recorded even when the view is not linked; erasing then removes nothing.
  void LeaveLinkage(CKLineView* view) override {
    calls.push_back("LeaveLinkage");
    linked.erase(std::remove(linked.begin(), linked.end(), view), linked.end());
  }
  // Joining twice leaves one entry in linked but two in calls, so the list stays free of
  // duplicates while repeated requests remain visible.
  void JoinLinkage(CKLineView* view) override {
    calls.push_back("JoinLinkage");
    if (std::find(linked.begin(), linked.end(), view) == linked.end()) linked.push_back(view);
  }
  HWND GetMainViewWindow() override { return mainViewWindow; }
  IBusinessWnd* GetMaximizedPageWindow() override { return maximized; }
  // The index is not checked and must be 0 or 1. Both nodes are null until the test sets them.
  ITreeNode* GetSidePageNode(int which) override { return sideNodes[which]; }
  void DropIndicatorMenu() override { calls.push_back("DropIndicatorMenu"); }
  void MarkToolBarCommand(UINT command) override { commandCalls.push_back("MarkToolBar(" + S(int(command)) + ")"); }
  void RestoreToolBarCommand() override { commandCalls.push_back("RestoreToolBar"); }
  int RunCustomPeriodDialog(CWnd*) override {
    commandCalls.push_back("CustomPeriodDialog");
    return customPeriodKind;
  }
  HWND GetToolStripWindow() override { return toolStrip; }
  int AddToWatchBlock(const CString& block, int code) override {
    commandCalls.push_back("AddToWatchBlock(" + block.ToUtf8() + "," + S(code) + ")");
    return watchAnswer;
  }
  bool IsMainWindowVisible() override { return mainWindowVisible; }
  void ApplyChartLayout() override { commandCalls.push_back("ApplyChartLayout"); }
  // Node 0 is logged as "quotes" and any other node as "ticks". The collapsed flag is the inverse
  // of shown and is updated for real, so later reads of the node see the change. The node must not
  // be null.
  void SetSidePageShown(ITreeNode* node, BOOL shown) override {
    calls.push_back(std::string("SidePage(") + (node == sideNodes[0] ? "quotes" : "ticks") + "," + S(shown) + ")");
    node->collapsed = shown ? 0 : 1;
  }

  // A list of codes stepped with wrapping; an unknown code gives itself (a category) or the
  // first code (a watch block).
  static int Step(const std::vector<int>& list, int code, bool forward, bool block) {
    if (list.empty()) return code;
    auto it = std::find(list.begin(), list.end(), code);
    if (it == list.end()) return block ? list.front() : code;
    const int n = int(list.size()), i = int(it - list.begin());
    // Stepping back adds n - 1 instead of subtracting 1, which keeps the index from going negative
    // before the modulo. With 10, 20, 30, going back from 10 gives (0 + 2) % 3 = 2, so 30; going
    // forward from 30 gives (2 + 1) % 3 = 0, so 10.
    return list[std::size_t((i + (forward ? 1 : n - 1)) % n)];
  }

  // Port requests are split over two lists, and order is kept only within each. How a call here
  // interleaves with one in commandCalls, or with the parts' log, cannot be read back.
  std::vector<std::string> calls;
  std::vector<std::string> commandCalls;  // what the command layer asked beyond the view
  std::vector<CDataBase*> stores;
  std::map<int, std::vector<int>> categories;  // by type word
  std::map<std::string, std::vector<int>> blocks;
  std::set<int> trading;
  std::map<int, int> dict;  // code -> type word
  int firstQuery = 0;
  bool callbacks = true;
  int timeZone = 8;
  bool tradeController = true;
  // Independent of mainViewWindow, which starts as null: by default the port reports a main view
  // but gives no window handle. A test that needs both must set both.
  bool mainView = true;
  std::vector<CKLineView*> linked;
  HWND mainViewWindow = nullptr;
  HWND toolStrip = nullptr;
  int customPeriodKind = 0;
  int watchAnswer = 0;
  bool mainWindowVisible = true;
  IBusinessWnd* maximized = nullptr;
  ITreeNode* sideNodes[2] = {nullptr, nullptr};
};

// Stands in for the command layer while it exists: it installs itself on construction and installs
// null on destruction. Commands are collected but not carried out.
class RecordingCommands : public IKLineViewCommands {
 public:
  RecordingCommands() { SetKLineViewCommands(this); }
  ~RecordingCommands() override { SetKLineViewCommands(nullptr); }
  // Every id is reported as handled, including ids the real layer might refuse, so nothing falls
  // through to other handling on the strength of a FALSE answer.
  BOOL OnCommand(CKLineView&, UINT id) override {
    commands.push_back(id);
    return TRUE;
  }
  void OnSkinChanged(CKLineView&) override { ++skins; }
  std::vector<UINT> commands;
  int skins = 0;
};

// The main view's indicator-menu builders over the K-line store's formulas: each build records
// itself and puts a popup of the formulas ("name    description") in place of the entry (ids
// 41000 + k main, 42000 + k sub-chart, 42500 + k common, 45000 + k the user's, k the formula's
// place in the registry).
class RegistryMenuBuilder : public CWnd, public IMainViewServices {
 public:
  RegistryMenuBuilder() { SetMainViewInstance(this); }
  ~RegistryMenuBuilder() override { SetMainViewInstance(nullptr); }
  HWND GetToolStripWindow() const override { return nullptr; }
  BOOL IsDrawToolPaletteShown() const override { return FALSE; }
  std::vector<CWnd*> CollectBusinessWnds(int) const override { return {}; }
  BOOL HasQuoteWindow() const override { return FALSE; }
  void ShowCode(int, int) override {}
  void BuildIndicatorMenu(CMenu* parent, int position, BYTE mainChart, BYTE common, const CString& title,
                          const std::vector<CString>* names) override {
    // The two flags are printed side by side: "10" is a main-chart build, "01" a common one and
    // "00" a plain sub-chart one. A null name list is logged as "null", which keeps it distinct
    // from an empty list, logged as 0.
    builds.push_back("Build " + S(position) + " " + S(mainChart) + S(common) + " " + title.ToUtf8() + " " +
                     (names ? S(int(names->size())) : "null"));
    // The main-chart flag wins if both flags are set. The sub-chart range has room for 500
    // registry places, because place 500 would give 42500, the first id of the common range.
    const UINT base = mainChart ? 41000 : common ? 42500 : 42000;
    Replace(parent, position, title, [&](const CFormularContent& f) {
      if (bool(f.onMainChart) != bool(mainChart)) return false;
      // The name list restricts system formulas only; the user's own formulas pass whether listed
      // or not. Null means no restriction, whereas an empty list removes every system formula.
      return !(names && f.isSystem && std::find(names->begin(), names->end(), f.name) == names->end());
    }, base);
  }
  // The names are only counted for the record and do not filter. The popup takes the user's
  // formulas for both main and sub-charts, since only isSystem is tested.
  void BuildCustomIndicatorMenu(CMenu* parent, int position, const std::vector<CString>* names) override {
    builds.push_back("Custom " + S(position) + " " + (names ? S(int(names->size())) : "null"));
    Replace(parent, position, u"自编", [](const CFormularContent& f) { return f.isSystem == 0; }, 45000);
  }
  void BuildPageMenu(CMenu*, int) override {}
  void OpenListedPage(int) override {}
  void RemoveAnalysisPopup() override { builds.push_back("RemoveAnalysisPopup"); }
  // The id an item of that formula gets in a build of `base`; 0 for an unknown name.
  static UINT IdOf(const CString& name, UINT base) {
    const std::vector<KLineFormulaEntry> list = KLineDataPort().CopyFormulaList();
    for (std::size_t k = 0; k < list.size(); ++k)
      if (list[k].name == name) return base + UINT(k);
    return 0;
  }
  std::vector<std::string> builds;

 private:
  template <class Keep>
  void Replace(CMenu* parent, int position, const CString& title, Keep keep, UINT base) {
    HMENU popup = ::CreatePopupMenu();
    const std::vector<KLineFormulaEntry> list = KLineDataPort().CopyFormulaList();
    // The index counts skipped formulas too, so ids can have gaps: if only places 0 and 3 pass
    // with base 42000, the items are 42000 and 42003. This keeps an id tied to the registry place,
    // not to the row in the menu.
    for (std::size_t k = 0; k < list.size(); ++k) {
      const CFormularContent* f = KLineDataPort().FindFormula(list[k].name);
      // The listing is a copy, so each name is looked up again, and a name that gives null is
      // passed over before the filter sees it.
      if (f && keep(*f))
        ::AppendMenuW(popup, MF_STRING, UINT_PTR(base + k), (f->name + u"    " + f->description).GetString());
    }
    // The old entry goes first so that the new one lands at the same position; inserting first
    // would make the delete hit the new popup. DeleteMenu also destroys the old submenu, so
    // handles to it become invalid.
    parent->DeleteMenu(UINT(position), MF_BYPOSITION);
    // Once inserted, the popup belongs to the parent menu and is destroyed along with it, so it
    // must not be destroyed separately.
    parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
  }
};

// A top-level window that keeps the page requests (0x464) its chart views post.
class PageHost : public CWnd {
 public:
  // The request is noted and the message still goes on to the base class, so its handling and
  // result are the same as for an ordinary window. Posted requests show up in requests only after
  // the message queue has been pumped.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == 0x464) requests.push_back(int(wParam));
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> requests;
};

}  // namespace viewkit
