/*
 * Fills two grids with servers from ini files, has an IPingbench object measure them, ranks the
 * results and passes the chosen servers to the login dialog. OnInitDialog builds the controls,
 * loads the lists and starts both tests; a finished test comes back as WM_TEST_READY, and
 * OnTestResult fills and sorts that list. A row's first cell holds its index into the list's
 * server vector and the chosen mark, and its last cell holds 1 for a usable server. Sorting moves
 * row contents only, so the vector stays in file order and the stored index is the sole link
 * between the two.
 */
#include "login/dialogs/DlgTestServerSpeed.h"

#include <algorithm>
#include <numeric>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/TradeDraw.h"
#include "controls/grid/GridNotify.h"
#include "core/Config.h"
#include "core/GridPublic.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Button.h"

namespace {

constexpr int kColumnWidths[5] = {25, 120, 120, 120, 118};
// Zero means no text: the first column, which carries the index and the chosen mark, gets a blank
// heading.
constexpr UINT kHeaderTexts[5] = {0, 50318, 50320, 50319, 50332};
constexpr UINT kTextNote = 50321;
constexpr UINT kTextTesting = 50323;
constexpr UINT kTextStart = 50324;
constexpr UINT kTextMarketName = 50325;
constexpr UINT kTextTradeName = 50326;
constexpr UINT kTextUnusable = 50327;
constexpr UINT kTextCaption = 50328;
constexpr UINT kTextBack = 50330;
constexpr UINT kTextReconnect = 50334;
constexpr UINT kTextRecommended = 50335;
constexpr UINT kTextDefault = 50341;
constexpr UINT kTextChooseServer = 50343;
constexpr UINT kTextUnusableChoice = 50345;
constexpr const char16_t* kUnmeasured = u"---";
constexpr int kFaceEntry = 48;
constexpr int kDlgTestServerSpeedTextEntry = 89;
constexpr int kFixedBackgroundEntry = 91;
constexpr int kRowBackgroundEntry = 94;
constexpr int kRowTextEntry = 98;
constexpr int kSelectedEntry = 100;
constexpr int kGridLineEntry = 166;
constexpr COLORREF kNoteFill = RGB(255, 245, 237);
constexpr COLORREF kNoteFrame = RGB(225, 163, 168);
constexpr COLORREF kNoteText = RGB(255, 100, 112);

DialogTemplate SpeedTestTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = RECT{0, 0, 350, 260};
  t.caption = u"系统测速";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  t.Add(u"Button", u"开始测速", CDlgTestServerSpeed::kStartButton, 7, 238, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"返回", CDlgTestServerSpeed::kBackButton, 293, 238, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"重新连接", CDlgTestServerSpeed::kReconnectButton, 71, 238, 60, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

COLORREF DlgTestServerSpeedPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
CString Text(UINT id) { return LoadLangString(id); }

// Font 2 of the shared trade painter, which the dialog makes sure exists.
CFont* TradeFont() {
  EnsureTradeDraw();
  CTradeDraw* painter = GetTradeDraw();
  return painter ? painter->GetFont(0, 2) : nullptr;
}

CString FormatInt(const char16_t* pattern, int value) {
  CString s;
  s.Format(pattern, value);
  return s;
}

}  // namespace

// Whole percent, rounded down, but at least 1 once something was lost: 1 of 300 is 0.33 and reads
// "1", 1 of 3 is 33.3 and reads "33".
CString CDlgTestServerSpeed::LossText(int lost, int sent) {
  if (lost == 0) return u"0";
  // Nothing sent but something lost: everything was lost (no division by zero).
  const double p = sent == 0 ? 100.0 : double(unsigned(lost)) / double(unsigned(sent)) * 100.0;
  if (p < 1) return u"1";
  return FormatInt(u"%d", int(p));
}

// Has no minimum of 1 as LossText does: 1 lost of 300 compares as 0, equal to no loss. CompareRows
// calls it only after ruling out a delay of -1, so the -1 counts of unmeasured servers are not
// compared.
int CDlgTestServerSpeed::LossPercent(int lost, int sent) {
  if (sent == 0) return lost == 0 ? 0 : 100;
  return int(double(unsigned(lost)) / double(unsigned(sent)) * 100.0);
}

// Upper bounds are exclusive: 49 gives 50336, 50 gives 50337, and 9999 is the last usable delay.
// Each test relies on the earlier ones having failed, so their order matters. `usable` may be
// null.
UINT CDlgTestServerSpeed::BandText(int delay, BOOL* usable) {
  if (usable) *usable = delay < 10000;
  if (delay < 50) return 50336;
  if (delay < 150) return 50337;
  if (delay < 300) return 50338;
  if (delay < 500) return 50339;
  if (delay < 10000) return 50340;
  return kTextUnusable;
}

CDlgTestServerSpeed::CDlgTestServerSpeed(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &SpeedTestTemplate);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CDlgTestServerSpeed::~CDlgTestServerSpeed() {
  // The pointer is still null if OnInitDialog never ran. Uninit has to come before the release,
  // after which the interface can no longer be used.
  if (m_pBench) {
    m_pBench->Uninit();
    ReleasePingbenchInterface(m_pBench);
    m_pBench = nullptr;
  }
}

CString CDlgTestServerSpeed::ListName(int list) const { return Text(list == kMarketList ? kTextMarketName : kTextTradeName); }

BOOL CDlgTestServerSpeed::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(Text(kTextCaption));
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  struct ButtonSpec {
    CPngButtonEx* button;
    UINT text, id, message;
  } buttons[] = {{&m_btnStart, kTextStart, kStartButton, WM_START_TEST},
                 {&m_btnReconnect, kTextReconnect, kReconnectButton, WM_RECONNECT},
                 {&m_btnBack, kTextBack, kBackButton, WM_BACK}};
  for (const ButtonSpec& b : buttons) {
    // The template's button is looked up and hidden before the PNG button with the same id exists;
    // afterwards GetDlgItem would have two candidates for that id.
    if (CWnd* old = GetDlgItem(int(b.id))) old->ShowWindow(SW_HIDE);
    b.button->Create(Text(b.text), CRect(), this, b.id, b.message);
    b.button->m_image.SetImage(light ? 640u : 645u, 3, 1, u"png");
    b.button->m_pFont = &m_font;
    b.button->m_clrText = DlgTestServerSpeedPalette(kDlgTestServerSpeedTextEntry);
    b.button->m_clrDisabledText = DlgTestServerSpeedPalette(kDlgTestServerSpeedTextEntry);
    b.button->m_clrBackground = DlgTestServerSpeedPalette(kFaceEntry);
  }
  InitList(kMarketList);
  InitList(kTradeList);
  // The grids and buttons were created with empty rectangles, so this must follow all of them.
  Layout();

  m_pBench = GetPingbenchInterface();
  m_pBench->Init();
  // The window is set before any test starts, because results are announced to it with
  // WM_TEST_READY. LoadServers in turn precedes StartTest, which walks the rows that it created.
  m_pBench->SetNotifyWindow(m_hWnd, WM_TEST_READY);
  m_pBench->StopTest();
  m_pBench->SetOption(1);
  LoadServers();
  StartTest(kMarketList);
  StartTest(kTradeList);
  return TRUE;
}

void CDlgTestServerSpeed::InitList(int list) {
  CGridCtrl& grid = m_lists[list].grid;
  grid.Create(CRect(), this, kFirstGridId + UINT(list));
  CStringArray names;
  for (UINT id : kHeaderTexts) names.Add(id ? Text(id) : CString());
  CGridPublic::GetInstance()->InitGrid(names, &grid);
  for (int c = 0; c < 5; ++c) grid.SetColumnWidth(c, kColumnWidths[c]);
  if (grid.GetRowCount() > 0) grid.SetRowHeight(0, kRowHeight);
  // Covers the three kinds of fixed default cell (by row, by column, by both). The data cells'
  // default is left out and gets only its selection colour below.
  for (bool fixedRow : {true, false})
    for (bool fixedCol : {true, false})
      if (fixedRow || fixedCol)
        if (CGridDefaultCell* cell = grid.GetDefaultCell(fixedRow, fixedCol)) cell->SetBackClr(DlgTestServerSpeedPalette(kFixedBackgroundEntry));
  if (CGridDefaultCell* cell = grid.GetDefaultCell(FALSE, FALSE)) cell->SetSelBackClr(DlgTestServerSpeedPalette(kSelectedEntry));
  grid.gridLineColour = DlgTestServerSpeedPalette(kGridLineEntry);
  grid.fixedLineColour = DlgTestServerSpeedPalette(kGridLineEntry);
  grid.gridBkColour = DlgTestServerSpeedPalette(kRowBackgroundEntry);
  grid.SetItemFgColour(0, -1, DlgTestServerSpeedPalette(kRowTextEntry));
  if (CFont* font = TradeFont()) grid.SendMessage(WM_SETFONT, WPARAM(font->GetSafeHandle()), 0);
  m_sortColumn[list] = 2;
  m_sortAscending[list] = TRUE;
}

void CDlgTestServerSpeed::SetRowColours(int list, int row) {
  CGridCtrl& grid = m_lists[list].grid;
  grid.SetItemBkColour(row, -1, DlgTestServerSpeedPalette(kRowBackgroundEntry));
  grid.SetItemFgColour(row, -1, DlgTestServerSpeedPalette(kRowTextEntry));
  grid.SetItemSelectedBkColour(row, -1, DlgTestServerSpeedPalette(kSelectedEntry));
}

// Ties a row to `index` in the server vector and resets it to unmeasured and not chosen. The
// number put in column 1 is a placeholder that RefreshNames replaces once all rows are in.
void CDlgTestServerSpeed::FillRow(int list, int row, const TestSvrSpeed_Server& server, int index) {
  CGridCtrl& grid = m_lists[list].grid;
  grid.SetRowHeight(row, kRowHeight);
  grid.SetItemData(row, 0, LONG(index));
  grid.SetItemState(row, 0, grid.GetItemState(row, 0) & ~kChosenMark);
  grid.SetItemText(row, 1, FormatInt(u"%d", row));
  for (int c = 2; c <= 4; ++c) grid.SetItemText(row, c, kUnmeasured);
  grid.SetItemData(row, 4, 0);
  SetRowColours(list, row);
}

void CDlgTestServerSpeed::LoadServers() {
  // Rows and vectors are cleared together, because the index in a row's first cell means something
  // only for the vector it was made from.
  for (SpeedTestGrid& l : m_lists) {
    l.grid.DeleteNonFixedRows();
    l.servers.clear();
  }
  if (m_pBench) m_pBench->SetAccountName(CString());
  CConfig* config = CConfig::GetInstance();

  CString envDir;
  config->GetEnvConfigDir(envDir);
  const CString marketFile = envDir + u"/candlefetch.ini";
  const int marketCount = int(GetPrivateProfileIntW(u"stocksvr", u"count", 0, marketFile));
  for (int i = 1; i <= marketCount && i <= 1000; ++i) {
    WCHAR host[260] = {};
    GetPrivateProfileStringW(u"stocksvr", FormatInt(u"IP%d", i), u"0.0.0.0", host, 260, marketFile);
    const WORD port = WORD(GetPrivateProfileIntW(u"stocksvr", FormatInt(u"port%d", i), 0, marketFile));
    m_lists[kMarketList].servers.push_back({CString(host), port});
  }

  // The account's own list when it has one (as the speed-test library measures it), else the
  // environment's.
  CString tradeFile;
  const CString account = config->GetAccountName();
  if (IsValidAccountName(account)) tradeFile = GetProgramFolder() + u"config/" + account + u"/zksvr.ini";
  // Falls back both when the account name is not valid, which leaves the path empty, and when the
  // account has no such file.
  if (tradeFile.IsEmpty() || !FileExists(ResolvePathW(tradeFile))) config->GetServerIniPath(tradeFile);
  const int tradeCount = int(GetPrivateProfileIntW(u"ZKGAMESVR", u"count", 0, tradeFile));
  for (int i = 1; i <= tradeCount && i <= 1000; ++i) {
    WCHAR host[260] = {};
    GetPrivateProfileStringW(u"ZKGAMESVR", FormatInt(u"host%d", i), u"0.0.0.0", host, 260, tradeFile);
    const WORD port = WORD(GetPrivateProfileIntW(u"ZKGAMESVR", FormatInt(u"port%d", i), 0, tradeFile));
    m_lists[kTradeList].servers.push_back({CString(host), port});
  }

  m_lists[kMarketList].defaultAddress = CString();
  m_lists[kMarketList].defaultPort = config->GetDefaultMarketPort();
  m_lists[kTradeList].defaultAddress = CString();
  m_lists[kTradeList].defaultPort = config->GetDefaultTradePort();

  for (int list : {kMarketList, kTradeList}) {
    SpeedTestGrid& l = m_lists[list];
    int defaultRow = -1;
    for (int k = 0; k < int(l.servers.size()); ++k) {
      const int row = l.grid.InsertRow(u"", -1);
      // If a row cannot be added, the remaining servers stay in the vector without a row.
      if (row < 0) break;
      FillRow(list, row, l.servers[std::size_t(k)], k);
      const TestSvrSpeed_Server& s = l.servers[std::size_t(k)];
      if (s.address == l.defaultAddress && s.port == l.defaultPort) defaultRow = row;
    }
    RefreshNames(list, defaultRow);
    l.grid.Invalidate();
  }
}

void CDlgTestServerSpeed::RefreshNames(int list, int defaultRow) {
  CGridCtrl& grid = m_lists[list].grid;
  const CString name = ListName(list);
  for (int row = 1; row < grid.GetRowCount(); ++row) {
    const CGridCellBase* first = grid.GetCell(row, 0);
    // The number comes from the stored index, not from the row's position, so a server keeps its
    // name wherever sorting puts it: index 4 is number 5 in any row. The row number serves only
    // when the cell is missing.
    const int n = first ? int(first->GetData()) + 1 : row;
    CString text;
    if (row == defaultRow) text.Format(u"%s%d(%s)", name, n, Text(kTextDefault));
    else text.Format(u"%s%d", name, n);
    grid.SetItemText(row, 1, text);
    grid.RedrawCell(row, 1);
  }
}

// Also clears the usable flag in column 4, so OnReconnect refuses this list's servers until new
// results arrive. The delay and counts in the vector keep their last values until OnTestResult
// overwrites them.
void CDlgTestServerSpeed::StartTest(int list) {
  SpeedTestGrid& l = m_lists[list];
  for (int row = 1; row < l.grid.GetRowCount(); ++row) {
    for (int c = 2; c <= 4; ++c) l.grid.SetItemText(row, c, kUnmeasured);
    l.grid.SetItemData(row, 4, 0);
  }
  l.grid.Invalidate();
  l.testing = TRUE;
  SetTesting(m_lists[kMarketList].testing);
  if (!m_pBench) return;
  m_pBench->SetTestMode(0);
  m_pBench->SetDemo(CConfig::GetInstance()->GetDemoFlag() != 0);
  // TRUE starts a measurement and the vector merely fills the parameter; OnTestResult calls the
  // same method with FALSE to collect the results.
  std::vector<ServerTestResult> none;
  m_pBench->ServerTest(TRUE, list == kMarketList ? kPingbenchMarketKind : kPingbenchTradeKind, none);
}

void CDlgTestServerSpeed::SetTesting(BOOL testing) {
  if (!m_btnStart.m_hWnd) return;
  m_btnStart.SetWindowText(Text(testing ? kTextTesting : kTextStart));
  m_btnStart.EnableButton(!testing);
  m_btnStart.Invalidate();
  CRect client;
  GetClientRect(&client);
  // The buttons sit in this bottom strip: Layout places them 34 pixels above the edge.
  InvalidateRect(CRect(client.left, client.bottom - 40, client.right, client.bottom), FALSE);
}

// Null when the cell is missing or its index lies outside the vector, so callers must check. The
// pointer leads into the vector and is invalid once LoadServers refills it.
const CDlgTestServerSpeed::TestSvrSpeed_Server* CDlgTestServerSpeed::ServerOfRow(int list, int row) const {
  const CGridCellBase* first = m_lists[list].grid.GetCell(row, 0);
  if (!first) return nullptr;
  const long index = first->GetData();
  const auto& servers = m_lists[list].servers;
  return index >= 0 && index < long(servers.size()) ? &servers[std::size_t(index)] : nullptr;
}

void CDlgTestServerSpeed::OnTestResult(int kind) {
  const int list = kind == kPingbenchMarketKind ? kMarketList : kTradeList;
  SpeedTestGrid& l = m_lists[list];
  l.testing = FALSE;
  // The start button comes back only when both lists are done; the first to finish leaves it as it
  // is.
  if (!m_lists[kMarketList].testing && !m_lists[kTradeList].testing) SetTesting(FALSE);
  std::vector<ServerTestResult> results;
  if (m_pBench) m_pBench->ServerTest(FALSE, kind, results);
  const ServerTestResult* recommended = nullptr;
  for (const ServerTestResult& r : results)
    if (r.recommended) {
      recommended = &r;
      break;
    }
  for (int row = 1; row < l.grid.GetRowCount(); ++row) {
    const CGridCellBase* first = l.grid.GetCell(row, 0);
    if (!first) continue;
    const long index = first->GetData();
    if (index < 0 || index >= long(l.servers.size())) continue;
    TestSvrSpeed_Server& s = l.servers[std::size_t(index)];
    // Results are matched by address and port, so their order does not matter. Two rows listing
    // the same server both take the first match.
    const auto found = std::find_if(results.begin(), results.end(), [&](const ServerTestResult& r) {
      return r.address == s.address && r.port == s.port;
    });
    if (found == results.end()) {
      l.grid.SetItemText(row, 2, kUnmeasured);
      l.grid.SetItemText(row, 3, kUnmeasured);
      l.grid.SetItemText(row, 4, Text(kTextUnusable));
      l.grid.SetItemData(row, 4, 0);
      // CompareRows takes a delay of -1 as unmeasured, which places the row after the measured
      // ones.
      s.delay = s.lost = s.sent = -1;
      continue;
    }
    const ServerTestResult& r = *found;
    l.grid.SetItemText(row, 2, FormatInt(u"%d", r.delay));
    l.grid.SetItemText(row, 3, LossText(r.lost, r.sent));
    BOOL usable = FALSE;
    CString quality = Text(BandText(r.delay, &usable));
    // A market server with a short delay is still unusable when its source state is not 1: the
    // quality text is replaced and the flag in column 4 becomes 0. Trading servers have no such
    // check.
    if (kind == kPingbenchMarketKind && r.sourceState != 1) {
      quality = LanguageText(u"数据源断开", u"數據源斷開", u"Data source down");
      usable = FALSE;
    }
    if (usable && recommended && recommended->address == s.address && recommended->port == s.port)
      quality += u"(" + Text(kTextRecommended) + u")";
    l.grid.SetItemText(row, 4, quality);
    l.grid.SetItemData(row, 4, usable ? 1 : 0);
    s.delay = r.delay;
    s.lost = r.lost;
    s.sent = r.sent;
  }
  m_sortColumn[list] = 2;
  m_sortAscending[list] = TRUE;
  SortList(list);
}

// Gives the ascending order, which SortList reverses for a descending sort. The unmeasured cases
// flip their sign with `asc` to cancel that reversal: descending, a measured row against an
// unmeasured one gives 1, which SortList reads as "goes first". Sorting by name returns before
// this rule and compares plain text, so number 10 comes before number 2.
int CDlgTestServerSpeed::CompareRows(int rowA, int rowB, int list) const {
  const CGridCtrl& grid = m_lists[list].grid;
  const int c = m_sortColumn[list];
  const BOOL asc = m_sortAscending[list];
  auto text = [&](int row, int col) { return grid.GetItemText(row, col); };
  auto sign = [](auto v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  if (c == 1) return sign(text(rowA, 1).Compare(text(rowB, 1)));
  const TestSvrSpeed_Server* a = ServerOfRow(list, rowA);
  const TestSvrSpeed_Server* b = ServerOfRow(list, rowB);
  if (a && b) {
    if (a->delay == -1) return b->delay == -1 ? 0 : (asc ? 1 : -1);
    if (b->delay == -1) return asc ? -1 : 1;
    // Equal delays are decided by loss: of two servers at 40 ms, the one with 0 % precedes the one
    // with 5 % when ascending.
    if (c == 2 && a->delay == b->delay) {
      const int pa = LossPercent(a->lost, a->sent), pb = LossPercent(b->lost, b->sent);
      if (pa != pb) return pa < pb ? -1 : 1;
    }
  }
  switch (c) {
    case 2: return sign(_wtof(text(rowA, 2)) - _wtof(text(rowB, 2)));
    case 3: return sign(_wtoi(text(rowA, 3)) - _wtoi(text(rowB, 3)));
    default: return sign(text(rowA, c).Compare(text(rowB, c)));
  }
}

void CDlgTestServerSpeed::SortList(int list) {
  CGridCtrl& grid = m_lists[list].grid;
  const int rows = grid.GetRowCount();
  // The heading and at most one server leave nothing to reorder.
  if (rows <= 2) {
    grid.Invalidate();
    return;
  }
  std::vector<int> order(std::size_t(rows - 1));
  std::iota(order.begin(), order.end(), 1);
  const BOOL asc = m_sortAscending[list];
  // The comparison reads live grid cells, so nothing may be written to the grid until the sort has
  // finished. `order` then holds old row numbers: delays of 80, 20 and 50 in rows 1 to 3 give 2,
  // 3, 1. Equal rows keep their present order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int cmp = CompareRows(a, b, list);
    return asc ? cmp < 0 : cmp > 0;
  });
  // The rows' contents are written back in the new order.
  struct Row {
    CString texts[5];
    LONG data[5];
    DWORD chosen;
  };
  std::vector<Row> snapshot;
  // Copied out completely first, since writing directly would overwrite rows still to be moved.
  // Cell data travels with the text, which keeps the server index and usable flag with their
  // server.
  for (int row : order) {
    Row r;
    for (int c = 0; c < 5; ++c) {
      r.texts[c] = grid.GetItemText(row, c);
      const CGridCellBase* cell = grid.GetCell(row, c);
      r.data[c] = cell ? cell->GetData() : 0;
    }
    r.chosen = grid.GetItemState(row, 0) & kChosenMark;
    snapshot.push_back(r);
  }
  for (int i = 0; i < int(snapshot.size()); ++i) {
    const int row = i + 1;
    for (int c = 0; c < 5; ++c) {
      grid.SetItemText(row, c, snapshot[std::size_t(i)].texts[c]);
      grid.SetItemData(row, c, snapshot[std::size_t(i)].data[c]);
    }
    // Only the chosen mark moves with the contents; the other state bits stay with the row
    // position.
    grid.SetItemState(row, 0, (grid.GetItemState(row, 0) & ~kChosenMark) | snapshot[std::size_t(i)].chosen);
  }
  grid.Invalidate();
}

void CDlgTestServerSpeed::OnGridClick(int list, int row, int col) {
  CGridCtrl& grid = m_lists[list].grid;
  if (row < 1 || col < 1 || row >= grid.GetRowCount()) return;
  // Read before the loop clears all marks, otherwise a second click could not undo the choice.
  // Clearing first also keeps at most one chosen row per list.
  const bool chosen = (grid.GetItemState(row, 0) & kChosenMark) != 0;
  for (int r = 1; r < grid.GetRowCount(); ++r) grid.SetItemState(r, 0, grid.GetItemState(r, 0) & ~kChosenMark);
  if (!chosen) grid.SetItemState(row, 0, grid.GetItemState(row, 0) | kChosenMark);
  grid.Invalidate();
}

int CDlgTestServerSpeed::GetChosenRow(int list) const {
  const CGridCtrl& grid = m_lists[list].grid;
  for (int row = 1; row < grid.GetRowCount(); ++row)
    if (grid.GetItemState(row, 0) & kChosenMark) return row;
  return -1;
}

void CDlgTestServerSpeed::OnReconnect() {
  const int chosen[2] = {GetChosenRow(kMarketList), GetChosenRow(kTradeList)};
  if (chosen[0] < 0 && chosen[1] < 0) {
    ShowMessageBox(Text(kTextChooseServer), 0, m_hWnd);
    return;
  }
  // One chosen server is enough, and the other list is then skipped. Both choices are checked
  // before either is handed over, so a refusal leaves the login dialog unchanged. A list still
  // being measured has its flags at 0 and is refused too.
  for (int list : {kMarketList, kTradeList}) {
    if (chosen[list] < 0) continue;
    const CGridCellBase* quality = m_lists[list].grid.GetCell(chosen[list], 4);
    if (!quality || quality->GetData() != 1) {
      ShowMessageBox(Text(kTextUnusableChoice), 0, m_hWnd);
      return;
    }
  }
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
  // Without a login dialog nothing is handed over, yet this dialog still ends with IDOK.
  if (login) {
    if (chosen[kMarketList] >= 0)
      if (const TestSvrSpeed_Server* s = ServerOfRow(kMarketList, chosen[kMarketList]))
        login->SelectMarketServer(s->address, s->port);
    if (chosen[kTradeList] >= 0)
      if (const TestSvrSpeed_Server* s = ServerOfRow(kTradeList, chosen[kTradeList]))
        login->SelectTradeServer(s->address, s->port);
  }
  EndDialog(IDOK);
}

// The grids share the height above the bottom 45 pixels, with a gap of 15 between them. With a
// client height of 400 the half is 177: the market grid runs from 28 to 172, the trading grid from
// 187 to 355, and the buttons start at 366. The handles are checked because WM_SIZE can arrive
// before the controls exist.
void CDlgTestServerSpeed::Layout() {
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  m_rcNote.SetRect(6, 3, W - 6, 28);
  if (m_lists[kMarketList].grid.m_hWnd) m_lists[kMarketList].grid.MoveWindow(6, 28, W - 12, (H - 45) / 2 - 5 - 28);
  if (m_lists[kTradeList].grid.m_hWnd)
    m_lists[kTradeList].grid.MoveWindow(6, (H - 45) / 2 + 10, W - 12, (H - 45) - ((H - 45) / 2 + 10));
  if (m_btnStart.m_hWnd) m_btnStart.MoveWindow(10, H - 34, 75, 24);
  if (m_btnReconnect.m_hWnd) m_btnReconnect.MoveWindow(107, H - 34, 90, 24);
  if (m_btnBack.m_hWnd) m_btnBack.MoveWindow(W - 85, H - 34, 75, 24);
  Invalidate(FALSE);
}

void CDlgTestServerSpeed::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  // The whole client must be filled here, because WM_ERASEBKGND is answered without erasing
  // anything.
  dc.FillSolidRect(&client, DlgTestServerSpeedPalette(kFaceEntry));
  CBrush fill(kNoteFill);
  CPen frame(PS_SOLID, 1, kNoteFrame);
  CBrush* oldBrush = dc.SelectObject(&fill);
  CPen* oldPen = dc.SelectObject(&frame);
  dc.RoundRect(&m_rcNote, CPoint(3, 3));
  // Pen and brush have to leave the device context before the local objects are destroyed.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kNoteText);
  CFont* font = TradeFont();
  CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
  CRect text = m_rcNote;
  dc.DrawText(Text(kTextNote), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (font) dc.SelectObject(oldFont);
}

BOOL CDlgTestServerSpeed::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_START_TEST:
      if (!m_lists[kMarketList].testing) StartTest(kMarketList);
      if (!m_lists[kTradeList].testing) StartTest(kTradeList);
      break;
    case WM_RECONNECT:
      OnReconnect();
      break;
    case WM_BACK:
    // Ends the dialog directly, since OnCancel is overridden to do nothing.
    case WM_CLOSE:
      EndDialog(IDCANCEL);
      break;
    case WM_TEST_READY:
      OnTestResult(int(lParam));
      break;
    case WM_SIZE:
      CDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      break;
    case WM_ERASEBKGND:
      answer = TRUE;
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_COMMAND:
      // A command with the start button's id takes the same path as the PNG button's own message.
      if (LOWORD(wParam) == kStartButton) return OnWndMsg(WM_START_TEST, 0, 0, result);
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

BOOL CDlgTestServerSpeed::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom >= kFirstGridId && hdr->idFrom <= kFirstGridId + 1) {
    // The control id gives the list: 12001 is list 0 and 12002 is list 1.
    const int list = int(hdr->idFrom - kFirstGridId);
    const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
    // Row and column are read only once the code has matched, as other notifications need not
    // carry a GridNotify.
    if (int(hdr->code) == GVN_CLICK) {
      OnGridClick(list, notify->row, notify->column);
      if (result) *result = 0;
      return TRUE;
    }
    if (int(hdr->code) == GVN_DBLCLICK && notify->row == 0 && notify->column >= 1 && notify->column <= 4) {
      SortList(list);
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
