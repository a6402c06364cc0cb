// The tick chart's painting: the layers in their order and the painters of layer 0.
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "drawlines/TickDrawLineMgr.h"
#include "intraday/TickWnd.h"
#include "platform/win/qt/Pen.h"

void CTickWnd::Draw(int layer, CDC* dc) {
  switch (layer) {
    case 0:
      dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, CConfig::GetInstance()->GetCurrentColourScheme().colours[0]);
      DrawTickLine(dc);
      break;
    case 1:
      for (int i = 0; i < kPaneCount; ++i)
        if (CTickDrawLineMgr* m = ShownManager(i)) m->Draw(dc);
      break;
    case -1:
      for (int i = 0; i < kPaneCount; ++i)
        if (CTickDrawLineMgr* m = ShownManager(i)) m->DrawOverlay(dc);
      break;
    default: break;
  }
}

void CTickWnd::DrawTickLine(CDC* dc) {
  if (!m_bData || !m_panes[0]->shown || !HasTicks()) return;
  CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(81));
  CPen* old = dc->SelectObject(&pen);
  for (int i = First(); i <= Last(); ++i) {
    const int y = ValueY(Tick(i).price, 0);
    if (i == First()) dc->MoveTo(PointX(i), y);
    else dc->LineTo(PointX(i), y);
  }
  dc->SelectObject(old);
}
