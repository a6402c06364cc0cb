// Both themes after a login: the user picks the light style, then the dark one (the style
// commands of the menus). Every text the windows draw while they take the style (every run of glyphs, as the device
// context gets it) stands out from the pixels it is drawn on: the contrast ratio of the text colour
// and the colour most of its cell shows just before the glyphs go on is at least 3 (the measure
// of relative luminance, independent of the palettes the painters read). The bars and panes
// follow the style: their backgrounds are light in the light style and dark in the dark one.
#include <QImage>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "controls/ColorManager.h"
#include "controls/TextContrast.h"
#include "core/Config.h"
#include "intraday/FenbiView.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/TextLayout.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

constexpr double kThemeContrastMinimum = 3.0;

// One text that did not stand out: what it said, its colour and the colour under it.
struct FaintText {
  std::string text;
  COLORREF colour;
  COLORREF back;
  double ratio;
};

// The colour most of the text's cell shows now (before its glyphs are drawn); CLR_INVALID when
// the cell lies outside what the device context holds.
COLORREF ThemeContrastBack(HDC h, const TextRun& run) {
  SIZE size{};
  ::GetTextExtentPoint32W(h, reinterpret_cast<const WCHAR*>(run.text.c_str()), int(run.text.size()), &size);
  std::map<COLORREF, int> seen;
  for (int y = run.y + 1; y < run.y + size.cy - 1; y += 2)
    for (int x = run.x; x < run.x + size.cx; x += 2) {
      const COLORREF c = ::GetPixel(h, x, y);
      if (c != CLR_INVALID) ++seen[c & 0xFFFFFF];
    }
  COLORREF best = CLR_INVALID;
  int most = 0;
  for (const auto& [colour, count] : seen)
    if (count > most) best = colour, most = count;
  return best;
}

bool ThemeContrastVisible(const std::u16string& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t') return true;
  return false;
}

}  // namespace

class ThemeContrastE2e : public E2eTest {
 protected:
  // The texts drawn while `act` runs and the windows repaint after it, that do not stand out.
  // A text drawn again at the same place counts as last drawn: the windows repaint in steps
  // while the style changes, and only what stays on the screen is judged.
  std::vector<FaintText> FaintTextsWhile(const std::function<void()>& act) {
    std::map<std::string, FaintText> last;
    SetTextRunHook([&](HDC h, const TextRun& run) {
      if (!ThemeContrastVisible(run.text)) return;
      // Opaque text paints its own background.
      const COLORREF back = ::GetBkMode(h) == OPAQUE ? ::GetBkColor(h) : ThemeContrastBack(h, run);
      if (back == CLR_INVALID) return;
      const COLORREF colour = ::GetTextColor(h) & 0xFFFFFF;
      const std::string text = CString(run.text.c_str()).ToUtf8();
      last[text + "@" + std::to_string(run.x) + "," + std::to_string(run.y)] =
          FaintText{text, colour, back, TextContrastRatio(colour, back)};
    });
    act();
    CMainFrame* frame = Terminal().Frame();
    Terminal().RunFor(300ms);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Terminal().RunFor(200ms);
    SetTextRunHook(nullptr);
    std::vector<FaintText> faint;
    std::set<std::string> seen;
    for (const auto& [where, f] : last)
      if (f.ratio < kThemeContrastMinimum && seen.insert(f.text + std::to_string(f.colour) + "/" + std::to_string(f.back)).second)
        faint.push_back(f);
    return faint;
  }
  static std::string Describe(const std::vector<FaintText>& faint) {
    std::string s;
    char line[160];
    for (const FaintText& f : faint) {
      std::snprintf(line, sizeof line, "  \"%s\" colour %06X on %06X: %.2f\n", f.text.c_str(), unsigned(f.colour),
                    unsigned(f.back), f.ratio);
      s += line;
    }
    return s;
  }
  // The colour of the window's client pixel at (x, y), from a picture of it.
  static COLORREF PixelOf(CWnd* wnd, int x, int y) {
    const QImage shot = RenderWindow(wnd->m_hWnd);
    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) return CLR_INVALID;
    const QRgb p = shot.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
};

TEST_F(ThemeContrastE2e, EveryTextStandsOutInTheLightAndTheDarkStyle) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  ASSERT_NE(view, nullptr);
  auto* tick = dynamic_cast<CFenbiView*>(view->m_layout.m_pFenbiView);
  auto* board = dynamic_cast<CReportView*>(view->m_layout.m_pReportView);
  ASSERT_TRUE(tick && board);
  // The page has its rows and ticks to show.
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    return board->m_gridManager.m_pGrid && board->m_gridManager.m_pGrid->GetRowCount() > 2 &&
           tick->GetTickList()->m_buffer.count > 2;
  })) << "no rows on the board or no ticks in the tick view";

  const struct {
    const char* name;
    UINT command;
    int style;
    bool light;
  } styles[] = {{"light", 33213, 1, true}, {"dark", 33211, 0, false}};
  for (const auto& s : styles) {
    SCOPED_TRACE(s.name);
    const std::vector<FaintText> faint = FaintTextsWhile([&] {
      frame->SendMessage(WM_COMMAND, MAKEWPARAM(s.command, 0), 0);
      ASSERT_TRUE(t.RunUntil([&] { return CConfig::GetInstance()->GetStyle() == s.style; }, 10s));
    });
    EXPECT_FALSE(t.RenderPng(frame, std::string("e2e-theme-contrast-") + s.name + ".png").empty());
    EXPECT_TRUE(faint.empty()) << faint.size() << " texts do not stand out:\n" << Describe(faint);
    // The bars and the tick view's panel follow the style: light or dark backgrounds.
    const auto lightness = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
    CRect boardBox;
    board->GetClientRect(&boardBox);
    CRect tabBox;
    if (board->m_pTabBar && board->m_pTabBar->m_hWnd) board->m_pTabBar->GetClientRect(&tabBox);
    struct Probe {
      const char* what;
      CWnd* wnd;
      int x, y;
    } probes[] = {
        {"title bar", frame->GetTitleBar(), 2, 2},
        {"tool bar", frame->GetToolBar(), 2, 2},
        {"status bar", frame->GetStatusBar(), 2, 2},
        {"tick view's panel", tick, 8, 40},
        {"quote board below its rows", board, 60, boardBox.bottom - 60},
        {"quote board's tab strip", board->m_pTabBar.get(), tabBox.right - 4, tabBox.Height() / 2},
    };
    for (const Probe& p : probes) {
      ASSERT_TRUE(p.wnd && p.wnd->m_hWnd) << p.what;
      const COLORREF c = PixelOf(p.wnd, p.x, p.y);
      if (s.light) EXPECT_GT(lightness(c), 160) << p.what << " " << std::hex << c;
      else EXPECT_LT(lightness(c), 96) << p.what << " " << std::hex << c;
    }
  }
}

}  // namespace e2e
