// The reference lines of the K-line chart: the window's loader and the view's edit command.
#include "chartview/KLineView.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "kline/KLineWnd.h"
#include "kline/ReferenceLineFile.h"

void CKLineWnd::LoadReferenceLines() { m_referencePrices = ReferenceLineFile::Load(m_nId); }

void CKLineView::OnReferenceLine() {
  CReferenceLineDlg dlg(this);
  dlg.m_nProductId = m_nProductId;
  dlg.m_prices = ReferenceLineFile::Load(m_nProductId);
  if (dlg.DoModal() != IDOK) return;
  if (ReferenceLineFile::Save(m_nProductId, dlg.m_prices)) {
    m_pKLineWnd->LoadReferenceLines();
  } else {
    // The levels the user just typed stay on the chart for this session even though the file
    // could not take them; the user is told so they are not trusted to come back.
    m_pKLineWnd->m_referencePrices = dlg.m_prices;
    const CString text = LoadLangString(6130) + u": " + LoadTextRes(10027);
    ShowMessageBox(text, 0x30, GetSafeHwnd());
  }
  m_pKLineWnd->ResetPaneTitles();
}
