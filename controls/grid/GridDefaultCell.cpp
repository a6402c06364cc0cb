/*
 * Builds a grid's default cell and derives its sizes from its font. The constructor goes through
 * SetFont, so a new cell is measured at once.
 */
#include "controls/grid/GridDefaultCell.h"

#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WindowDC.h"

namespace {

// The system's message font.
LOGFONTW MessageFont() {
  NONCLIENTMETRICSW metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return metrics.lfMessageFont;
}

}  // namespace

CGridDefaultCell::CGridDefaultCell() {
  m_nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
  m_crFgClr = CLR_DEFAULT;
  m_crBkClr = CLR_DEFAULT;
  LOGFONTW lf = MessageFont();
  SetFont(&lf);
}

CGridDefaultCell::~CGridDefaultCell() = default;

void CGridDefaultCell::SetFont(const LOGFONTW* font) {
  if (!font) return;
  CGridCell::SetFont(font);
  auto object = std::make_shared<CFont>();
  // If creation fails, m_font is null and the sizes come from the font already in the DC.
  m_font = object->CreateFontIndirect(font) ? object : nullptr;
  CClientDC screen(nullptr);
  MeasureDefaults(screen.m_hDC ? &screen : nullptr);
}

void CGridDefaultCell::MeasureDefaults(CDC* dc) {
  if (!dc) {
    m_nMargin = 3;
    m_nDefaultWidth = 40;
    m_nDefaultHeight = 16;
    return;
  }
  CFont* old = m_font ? dc->SelectObject(m_font.get()) : nullptr;
  m_nMargin = dc->GetTextExtent(CString(u" ")).cx;
  CSize size = dc->GetTextExtent(CString(u" XXXXXXXXXXXX "));
  m_nDefaultWidth = size.cx;
  // Multiplied first: a text height of 15 gives 45 / 2 = 22.
  m_nDefaultHeight = size.cy * 3 / 2;
  // Leaves m_font unselected, so a later SetFont can let it go.
  if (m_font) dc->SelectObject(old);
}
