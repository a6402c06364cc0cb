/*
 * Offers the user's display choices as rows of picture tiles, either as a child page or as a
 * first-run pop-up, and writes the picked ones back. OnInitDialog builds the tiles from one table,
 * reads the stored values and remembers the matching tiles in m_openedWith. A picked tile comes
 * back as a message numbered by its index, which OnWndMsg hands to SelectTile; nothing is stored
 * until Apply runs. m_bFirstRun must be set before OnInitDialog, because window style, confirm
 * button, closing and bottom band depend on it.
 */
#include "shell/app/DlgDefaultSetting.h"

#include <vector>

#include "controls/BufferedPaint.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/DialogTemplate.h"
#include "shell/frame/MainFrame.h"

namespace {

constexpr int kDefaultSettingUpperBand = 168;
constexpr int kDefaultSettingLowerBand = 169;
constexpr int kDefaultSettingBottomBand = 170;
constexpr int kDefaultSettingBottomText = 171;
constexpr COLORREF kDefaultSettingFrame = RGB(187, 198, 204);
constexpr COLORREF kDefaultSettingLink = RGB(37, 154, 233);
constexpr UINT kDefaultSettingTitle = 60757;      // Lexora
constexpr UINT kDefaultSettingBottomLead = 60772;  // Lexora
constexpr UINT kDefaultSettingBottomLink = 63511;  // Lexora
constexpr UINT kDefaultSettingBottomTrail = 60775;  // Lexora
constexpr UINT kDefaultSettingConfirmLabel = 4649;

struct DefaultSettingTileRow {
  UINT id;
  const char16_t* file;
  RECT rect;
};
// Rows must stay in id order: row i fills m_tiles[i], and Tile() finds it again as id -
// kWhiteTile. Screen order may differ, as in the last two rows, where 4006 sits at x 322 and 4007
// at x 260. OnNcHitTest tests the same rectangles.
constexpr DefaultSettingTileRow kDefaultSettingTiles[CDlgDefaultSetting::kTileCount] = {
    {4001, u"white-skin-setting.png", {22, 16, 191, 100}}, {4002, u"black-skin-setting.png", {212, 16, 381, 100}},
    {4003, u"chart1.png", {10, 132, 72, 194}},             {4004, u"chart2.png", {72, 132, 134, 194}},
    {4005, u"chart4.png", {134, 132, 196, 194}},           {4006, u"redup.png", {322, 132, 384, 194}},
    {4007, u"reddown.png", {260, 132, 322, 194}},
};

DialogTemplate DefaultSettingTemplate(bool firstRun) {
  DialogTemplate t;
  t.style = firstRun ? DWORD(WS_POPUP) : DWORD(WS_CHILD);
  // As a page its tiles are the settings dialog's tab stops too.
  t.exStyle = firstRun ? DWORD(WS_EX_TOOLWINDOW) : DWORD(WS_EX_CONTROLPARENT);
  t.rect = RECT{0, 0, 267, 160};
  t.caption = u"";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  return t;
}

CDlgDefaultSettingFirst* g_pShowingFirstRun = nullptr;

COLORREF DefaultSettingPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The tile's group: the ids of the tiles it excludes, itself included.
std::vector<UINT> DefaultSettingGroup(UINT id) {
  // There is no lower bound, and anything above 4005 counts as a colour tile, so the caller must
  // pass a checked id, as SelectTile does. For example 4004 fails this test, passes the next and
  // yields 4003, 4004 and 4005.
  if (id <= CDlgDefaultSetting::kBlackTile) return {CDlgDefaultSetting::kWhiteTile, CDlgDefaultSetting::kBlackTile};
  if (id <= CDlgDefaultSetting::kFourChartTile)
    return {CDlgDefaultSetting::kOneChartTile, CDlgDefaultSetting::kTwoChartTile, CDlgDefaultSetting::kFourChartTile};
  return {CDlgDefaultSetting::kRedUpTile, CDlgDefaultSetting::kRedDownTile};
}

}  // namespace

CDlgDefaultSetting::CDlgDefaultSetting(CWnd* parent, UINT templateId) : CDialog(templateId, parent) {
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, [] { return DefaultSettingTemplate(false); });
  if (!FindDialogTemplate(kFirstRunTemplateId, nullptr))
    RegisterDialogTemplate(kFirstRunTemplateId, [] { return DefaultSettingTemplate(true); });
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CDlgDefaultSetting::~CDlgDefaultSetting() = default;

BOOL CDlgDefaultSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  // One body for both: a pop-up for the first run, a child page inside the settings.
  if (m_bFirstRun) ModifyStyle(WS_CHILD, WS_POPUP);
  else ModifyStyle(WS_POPUP, WS_CHILD);
  CConfig::GetInstance()->AddWnd(m_hWnd);

  const CString folder = GetProgramFolder() + u"img/";
  for (int i = 0; i < kTileCount; ++i) {
    const DefaultSettingTileRow& row = kDefaultSettingTiles[i];
    CPngCheckBox& tile = m_tiles[i];
    tile.Create(u"", row.rect, this, row.id, WM_TILE_FIRST + UINT(i));
    tile.m_image.SetImage(folder + row.file, 4, CImageObj::kSideBySide, u"png");
  }
  // Each row of tiles is one choice, its tiles in their order on the screen.
  CPngCheckBox::JoinKeyGroup({&Tile(kWhiteTile), &Tile(kBlackTile)});
  CPngCheckBox::JoinKeyGroup({&Tile(kOneChartTile), &Tile(kTwoChartTile), &Tile(kFourChartTile)});
  CPngCheckBox::JoinKeyGroup({&Tile(kRedDownTile), &Tile(kRedUpTile)});
  // The window gets its final size further down, so the button is placed from the constants: 400
  // by 240 gives x 296 to 386 and y 208 to 234.
  CRect client(0, 0, kWidth, kHeight);
  m_btnConfirm.Create(LoadLangString(kDefaultSettingConfirmLabel),
                      CRect(client.right - 104, client.bottom - 32, client.right - 14, client.bottom - 6), this,
                      kConfirmId, WM_APPLY_DEFAULT);
  m_btnConfirm.m_pFont = &m_font;
  // As a page of the settings the dialog's own OK and Cancel answer: a second confirm would be a
  // third button doing what OK does.
  if (!m_bFirstRun) m_btnConfirm.ShowWindow(SW_HIDE);
  ApplySkin();
  SetWindowText(LoadTextRes(kDefaultSettingTitle));

  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  m_openedWith[0] = habit->m_nTheme == 1 ? kWhiteTile : kBlackTile;
  // Stored modes 1 and 2 select two and four charts; any other value falls to one chart, which
  // Apply then stores as 0.
  m_openedWith[1] = habit->m_nChartMode == 1 ? kTwoChartTile : habit->m_nChartMode == 2 ? kFourChartTile : kOneChartTile;
  m_openedWith[2] = habit->m_nUpDownColorMode == 1 ? kRedUpTile : kRedDownTile;
  for (UINT id : m_openedWith) SelectTile(id);

  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_bFirstRun) CenterWindow();
  return TRUE;
}

void CDlgDefaultSetting::ApplySkin() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_btnConfirm.m_image.SetImage(GetProgramFolder() + (white ? u"img/white/default-setting-ok.png"
                                                              : u"img/black/default-setting-ok.png"),
                                3, CImageObj::kStacked, u"png");
  m_btnConfirm.SetWindowText(LoadLangString(kDefaultSettingConfirmLabel));
  m_btnConfirm.m_clrBackground = DefaultSettingPalette(kDefaultSettingLowerBand);
  m_btnConfirm.m_clrText = RGB(255, 255, 255);
  // The first two tiles lie on the upper band and the rest on the lower one, so each background
  // has to match what OnPaint fills around it.
  for (int i = 0; i < kTileCount; ++i)
    m_tiles[i].m_clrBackground = DefaultSettingPalette(i < 2 ? kDefaultSettingUpperBand : kDefaultSettingLowerBand);
  if (m_hWnd) Invalidate();
}

void CDlgDefaultSetting::SelectTile(UINT id) {
  // Any other id would make Tile() index outside m_tiles. An ignored id also leaves the previous
  // repaint list as it was.
  if (id < kWhiteTile || id > kRedDownTile) return;
  m_lastRepainted.clear();
  for (UINT member : DefaultSettingGroup(id)) {
    CPngCheckBox& tile = Tile(member);
    const BOOL selected = member == id;
    // Picking the tile already chosen leaves the list empty and repaints nothing. Going from 4003
    // to 4005 records these two and skips 4004.
    if (tile.m_bBoxChecked == selected) continue;
    tile.m_bBoxChecked = selected;
    m_lastRepainted.push_back(member);
    if (tile.m_hWnd) tile.Invalidate(FALSE);
  }
  Tile(id).SyncKeyGroup();
}

BOOL CDlgDefaultSetting::IsTileSelected(UINT id) const {
  return id >= kWhiteTile && id <= kRedDownTile && m_tiles[id - kWhiteTile].m_bBoxChecked;
}

// Takes the choice from the tiles and stores it in the user's habits, the config and the colour
// manager first; the frame is told afterwards, so that the new values are in place when it applies
// them.
void CDlgDefaultSetting::Apply() {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  const bool white = IsTileSelected(kWhiteTile);
  habit->SetTheme(white ? 1 : 0);
  CConfig::GetInstance()->SetStyle(white ? 1 : 0);
  CColorManager::GetInstance()->m_nSkin = white ? CColorManager::kWhiteSkin : 0;
  // Starts from the stored mode, so a row without a chosen tile leaves that mode as it is.
  int mode = habit->m_nChartMode;
  if (IsTileSelected(kOneChartTile)) mode = 0;
  else if (IsTileSelected(kTwoChartTile)) mode = 1;
  else if (IsTileSelected(kFourChartTile)) mode = 2;
  habit->SetChartMode(mode);
  habit->SetUpDownColorMode(IsTileSelected(kRedUpTile) ? 1 : 0);
  // Before the main window shows (the first run), its caller applies the choice when it shows.
  if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd && frame->IsWindowVisible())
    frame->ApplyDefaultSettings();
  // The page inside the settings dialog lives on with it; only a modal run ends here.
  if (IsModalLoopRunning()) EndDialog(IDOK);
}

// Puts the opening tiles back and then runs the normal confirm, so a modal run still ends with
// IDOK. Opened on two charts and changed to four, the dialog selects 4004 again and stores mode 1.
void CDlgDefaultSetting::CloseUnchanged() {
  for (UINT id : m_openedWith) SelectTile(id);
  Apply();
}

BOOL CDlgDefaultSetting::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CDlgDefaultSetting::OnNcHitTest(POINT screen) {
  // The table's rectangles are in client coordinates and need the converted point, while
  // GetWindowRect below gives screen coordinates and is tested with the original one.
  CPoint client = screen;
  ScreenToClient(&client);
  for (const DefaultSettingTileRow& row : kDefaultSettingTiles)
    if (CRect(row.rect).PtInRect(client)) return HTCLIENT;
  if (m_btnConfirm.m_hWnd) {
    CRect rc;
    m_btnConfirm.GetWindowRect(&rc);
    if (rc.PtInRect(screen)) return HTCLIENT;
  }
  // The rest of the first-run window drags it.
  return HTCAPTION;
}

BOOL CDlgDefaultSetting::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  // Subtracting the first message gives the tile's index and adding kWhiteTile its id, so 0x530
  // becomes 4001 + 3 = 4004, the tile for two charts.
  if (msg >= WM_TILE_FIRST && msg < WM_TILE_FIRST + kTileCount) {
    SelectTile(kWhiteTile + (msg - WM_TILE_FIRST));
    return AnswerMessage(result);
  }
  switch (msg) {
    case WM_APPLY_DEFAULT: Apply(); return AnswerMessage(result);
    case WM_USER + 1: ApplySkin(); return AnswerMessage(result);
    case WM_NCHITTEST:
      // The macros keep the sign: on a monitor left of or above the main one the coordinates are
      // negative, and LOWORD would make them large positive numbers.
      if (m_bFirstRun) return AnswerMessage(result, OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      break;
    case WM_CLOSE:
      if (m_bFirstRun) {
        CloseUnchanged();
        return AnswerMessage(result);
      }
      break;
    case WM_COMMAND:
      // Enter and Escape reach a dialog as IDOK and IDCANCEL: the page takes neither.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) return AnswerMessage(result);
      break;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

void CDlgDefaultSetting::OnPaint(CDC& dc, const CRect& client) {
  // The child page has no bottom band, so its lower colour runs to the client edge. The split at
  // 115 falls between the first tile row, ending at 100, and the second, starting at 132.
  const int lowerBottom = m_bFirstRun ? client.bottom - 33 : client.bottom;
  dc.FillSolidRect(CRect(client.left, client.top, client.right, client.top + 115),
                   DefaultSettingPalette(kDefaultSettingUpperBand));
  dc.FillSolidRect(CRect(client.left, client.top + 115, client.right, lowerBottom),
                   DefaultSettingPalette(kDefaultSettingLowerBand));
  if (!m_bFirstRun) return;
  CRect bottom(client.left, client.bottom - 32, client.right, client.bottom);
  dc.FillSolidRect(&bottom, DefaultSettingPalette(kDefaultSettingBottomBand));
  CBrush frame(kDefaultSettingFrame);
  CRect edge = client;
  dc.FrameRect(&edge, &frame);
  edge.DeflateRect(1, 1);
  dc.FrameRect(&edge, &frame);
  // Three texts in the bottom band, the middle one in the link colour, left of the confirm button:
  // on one line where they fit, else word by word on two.
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  const struct {
    UINT id;
    COLORREF colour;
  } parts[] = {{kDefaultSettingBottomLead, DefaultSettingPalette(kDefaultSettingBottomText)},
               {kDefaultSettingBottomLink, kDefaultSettingLink},
               {kDefaultSettingBottomTrail, DefaultSettingPalette(kDefaultSettingBottomText)}};
  struct Word {
    CString text;
    COLORREF colour;
    int x, line;
  };
  std::vector<Word> words;
  const int left = client.left + 10, right = client.right - 104 - 8;
  const int space = dc.GetTextExtent(u" ").cx;
  int x = left, line = 0;
  for (const auto& part : parts) {
    const CString text = LoadTextRes(part.id);
    int start = 0;
    // Splits at spaces; a run of several gives end == start and adds no word. Text without spaces
    // stays one word and wraps as a whole.
    while (start < text.GetLength()) {
      int end = text.Find(u' ', start);
      if (end < 0) end = text.GetLength();
      if (end > start) {
        const CString word = text.Mid(start, end - start);
        const int width = dc.GetTextExtent(word).cx;
        // Wraps once at most, and never before the first word, which would leave the first line
        // empty. Words that overrun the second line keep running to the right, where DrawText
        // clips them at the rectangle's edge.
        if (x > left && x + width > right && line == 0) x = left, line = 1;
        words.push_back({word, part.colour, x, line});
        x += width + space;
      }
      start = end + 1;
    }
    // After a word x already includes one space, so this turns the gap between two texts into 5
    // pixels.
    x += 5 - space;
  }
  const int lineHeight = dc.GetTextExtent(u"Ag").cy;
  const int lines = words.empty() ? 1 : words.back().line + 1;
  const int top = client.bottom - 32 + (32 - lines * lineHeight) / 2;
  for (const Word& w : words) {
    CRect rc(w.x, top + w.line * lineHeight, right, top + (w.line + 1) * lineHeight);
    dc.SetTextColor(w.colour);
    dc.DrawText(w.text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(old);
}

CDlgDefaultSettingFirst::~CDlgDefaultSettingFirst() {
  // The comparison keeps the pointer of another first-run dialog that opened after this one.
  if (g_pShowingFirstRun == this) g_pShowingFirstRun = nullptr;
}

BOOL CDlgDefaultSettingFirst::OnInitDialog() {
  g_pShowingFirstRun = this;
  return CDlgDefaultSetting::OnInitDialog();
}

CDlgDefaultSettingFirst* CDlgDefaultSettingFirst::Showing() {
  return g_pShowingFirstRun && g_pShowingFirstRun->m_hWnd ? g_pShowingFirstRun : nullptr;
}
