#include "platform/panelix/InputTip.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// The tip's texts: a range with decimals, a range of whole numbers, and the two without an upper end.
constexpr UINT kInputTipRange = 65620;
constexpr UINT kInputTipWholeRange = 65623;
constexpr UINT kInputTipFrom = 65626;
constexpr UINT kInputTipWholeFrom = 65629;
constexpr UINT_PTR kInputTipWatchTimer = 2;
constexpr UINT kInputTipWatchMs = 200;
constexpr int kInputTipMargin = 5;

CInputTip* g_inputTip = nullptr;

int RuleDecimals(const NumberRule& rule) { return rule.point ? std::max(rule.decimals, 0) : 0; }

// The text's shape: sign, digits and point as the rule allows; `digits` counts the digits.
bool InputTipShape(const CString& text, const NumberRule& rule, int* digits) {
  const int n = text.GetLength();
  int i = 0, afterPoint = -1;
  *digits = 0;
  if (i < n && text[i] == u'-') {
    if (!(rule.minimum < 0)) return false;
    ++i;
  }
  for (; i < n; ++i) {
    const WCHAR c = text[i];
    if (c >= u'0' && c <= u'9') {
      ++*digits;
      if (afterPoint >= 0 && ++afterPoint > RuleDecimals(rule)) return false;
    } else if (c == u'.' && afterPoint < 0 && RuleDecimals(rule) > 0) {
      afterPoint = 0;
    } else {
      return false;
    }
  }
  return true;
}

bool InputTipBelowTop(double value, const NumberRule& rule) {
  const double slack = 0.5 * std::pow(10.0, -RuleDecimals(rule) - 1);
  return !(rule.maximum > 0) || value <= rule.maximum + slack;
}

// A bound as the box can hold it: the top cut down, the bottom raised, to the box's decimals (a top
// of 99999.999 in a two-decimal box is 99999.99, not 100000.00).
CString InputTipNumber(double value, const NumberRule& rule, bool top) {
  const double scale = std::pow(10.0, RuleDecimals(rule));
  double held = top ? std::floor(value * scale + 1e-6) / scale : std::ceil(value * scale - 1e-6) / scale;
  if (held == 0) held = 0;  // never "-0.00"
  return FormatString(FormatString(u"%%.%df", RuleDecimals(rule)).GetString(), held);
}

}  // namespace

bool IsTakenNumber(const CString& text, const NumberRule& rule) {
  int digits = 0;
  if (!InputTipShape(text, rule, &digits) || digits == 0) return false;
  const double value = _wtof(text);
  const double slack = 0.5 * std::pow(10.0, -RuleDecimals(rule) - 1);
  return InputTipBelowTop(value, rule) && value >= rule.minimum - slack;
}

bool IsNumberInProgress(const CString& text, const NumberRule& rule) {
  int digits = 0;
  return InputTipShape(text, rule, &digits) && InputTipBelowTop(_wtof(text), rule);
}

bool AdmitsNumberChange(const CString& held, const CString& proposed, const NumberRule& rule) {
  int head = 0;
  while (head < held.GetLength() && head < proposed.GetLength() && held[head] == proposed[head]) ++head;
  int tail = 0;
  while (tail < held.GetLength() - head && tail < proposed.GetLength() - head &&
         held[held.GetLength() - 1 - tail] == proposed[proposed.GetLength() - 1 - tail])
    ++tail;
  const int inserted = proposed.GetLength() - head - tail;
  if (inserted == 0) return true;  // a deletion (or nothing)
  if (inserted == 1) {
    NumberRule shape = rule;
    shape.maximum = 0;
    return IsNumberInProgress(proposed, shape);
  }
  return IsNumberInProgress(proposed, rule);
}

CString NumberRuleText(const NumberRule& rule) {
  CTextRes* texts = CTextRes::GetInstance();
  const bool whole = RuleDecimals(rule) == 0;
  const CString from = InputTipNumber(rule.minimum, rule, false);
  if (rule.maximum > 0) {
    const CString to = InputTipNumber(rule.maximum, rule, true);
    if (whole) return FormatString(texts->LoadStringW(kInputTipWholeRange, 1).GetString(), from, to);
    return FormatString(texts->LoadStringW(kInputTipRange, 1).GetString(), from, to, RuleDecimals(rule));
  }
  if (whole) return FormatString(texts->LoadStringW(kInputTipWholeFrom, 1).GetString(), from);
  return FormatString(texts->LoadStringW(kInputTipFrom, 1).GetString(), from, RuleDecimals(rule));
}

void CInputTip::ShowFor(HWND box, const CString& text) {
  if (!::IsWindow(box)) return;
  if (!g_inputTip || !::IsWindow(g_inputTip->m_hWnd)) {
    delete g_inputTip;
    g_inputTip = new CInputTip;
    const WCHAR* cls = AfxRegisterWndClass(0);
    if (!g_inputTip->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, cls, u"", WS_POPUP,
                              CRect(0, 0, 0, 0), nullptr, 0)) {
      delete g_inputTip;
      g_inputTip = nullptr;
      return;
    }
    // A tip window of the window system: never activated, never focused, above the box's window.
    if (QWidget* w = WidgetOfWindow(g_inputTip->m_hWnd))
      w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  }
  CInputTip& tip = *g_inputTip;
  tip.m_box = box;
  tip.SetWindowText(text);
  {
    CClientDC dc(&tip);
    tip.Place(&dc);
  }
  tip.Invalidate(TRUE);
  tip.SetTimer(kHideTimer, kShowMs);
  tip.SetTimer(kInputTipWatchTimer, kInputTipWatchMs);
}

void CInputTip::Place(CDC* dc) {
  CString text;
  GetWindowText(text);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // A few pixels beyond the measure on each side: the last glyph of a line is never cut.
  const int spare = 2 * kInputTipMargin + 6;
  // Words wrap at 400 pixels, or sooner on a narrow screen; a word longer than that widens the tip.
  CRect measured(0, 0, std::max(40, std::min(400, screenW - spare)), 0);
  CFont* old = dc->SelectObject(CFont::FromHandle(HFONT(GetStockObject(DEFAULT_GUI_FONT))));
  dc->DrawText(text, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  dc->SelectObject(old);
  const int w = std::min(measured.Width() + spare, screenW), h = measured.Height() + 2 * kInputTipMargin + 2;
  RECT at{};
  ::GetWindowRect(m_box, &at);
  // Under its box, moved left to stay on the screen, above the box when there is no room under it.
  const int x = std::clamp<int>(at.left, 0, std::max(0, screenW - w));
  int y = at.bottom + 2;
  if (y + h > screenH) y = std::max<int>(0, at.top - h - 2);
  CRect now;
  GetWindowRect(&now);
  if (IsWindowVisible() && now == CRect(x, y, x + w, y + h)) return;
  // Above everything by its style (topmost); shown without taking the focus from the box.
  SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CInputTip::HideFor(HWND box) {
  if (!g_inputTip || !::IsWindow(g_inputTip->m_hWnd)) return;
  if (box && g_inputTip->m_box != box) return;
  g_inputTip->KillTimer(kHideTimer);
  g_inputTip->KillTimer(kInputTipWatchTimer);
  g_inputTip->ShowWindow(SW_HIDE);
  g_inputTip->m_box = nullptr;
}

HWND CInputTip::ShownBox() {
  if (!g_inputTip || !::IsWindow(g_inputTip->m_hWnd) || !g_inputTip->IsWindowVisible()) return nullptr;
  return g_inputTip->m_box;
}

CWnd* CInputTip::Window() { return g_inputTip && ::IsWindow(g_inputTip->m_hWnd) ? g_inputTip : nullptr; }

CString CInputTip::ShownText() {
  CString text;
  if (ShownBox()) g_inputTip->GetWindowText(text);
  return text;
}

void CInputTip::OnPaint() {
  CPaintDC dc(this);
  // Measured again in the DC it is drawn in: a tip too small for its words grows (and moves to
  // stay on the screen) before anything is drawn cut.
  CRect rc;
  GetClientRect(&rc);
  if (::IsWindow(m_box)) {
    const CRect before = rc;
    Place(&dc);
    GetClientRect(&rc);
    if (rc != before) Invalidate(TRUE);
  }
  CBrush back, frame;
  back.CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  frame.CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
  dc.FillRect(&rc, &back);
  dc.FrameRect(&rc, &frame);
  CString text;
  GetWindowText(text);
  CFont* old = dc.SelectObject(CFont::FromHandle(HFONT(GetStockObject(DEFAULT_GUI_FONT))));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
  CRect inner = rc;
  inner.DeflateRect(kInputTipMargin + 1, kInputTipMargin + 1);
  dc.DrawText(text, &inner, DT_WORDBREAK | DT_NOPREFIX);
  dc.SelectObject(old);
}

BOOL CInputTip::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    case WM_NCHITTEST:
      *result = HTTRANSPARENT;
      return TRUE;
    case WM_TIMER:
      // Gone with its time, or with its box.
      if (wParam == kHideTimer || !::IsWindow(m_box) || !::IsWindowVisible(m_box)) HideFor(m_box);
      *result = 0;
      return TRUE;
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
}
