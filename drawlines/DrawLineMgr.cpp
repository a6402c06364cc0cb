/*
 * Keeps one pane's drawn lines in step with their file, with the shapes the engine draws and with
 * other live managers on the same file. Loading fills the list and rebuilds the shapes from it;
 * drawing uses those shapes. A successful save makes every other manager of the same family and
 * path reload, found through a registry that the constructor and destructor maintain.
 */
#include "drawlines/DrawLineMgr.h"

#include <algorithm>

#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "drawlines/KlineDrawLine.h"
#include "drawlines/LineCoords.h"

namespace {

// Every manager alive, in creation order: a save tells the others of its family.
std::vector<CDrawLineMgr*>& LiveLineManagers() {
  static std::vector<CDrawLineMgr*> live;
  return live;
}

std::unique_ptr<CFenShiDrawLine> DrawLineMgrMakeEngine(LineFamily family) {
  switch (family) {
    case LineFamily::kKLine: return std::make_unique<CKlineDrawLine>(nullptr, 0);
    case LineFamily::kTick: return std::make_unique<CTickDrawLine>(nullptr, 0);
    default: return std::make_unique<CFenShiDrawLine>(family, nullptr, 0);
  }
}

}  // namespace

CDrawLineMgr::CDrawLineMgr(LineFamily family)
    : m_family(family),
      m_pEngine(DrawLineMgrMakeEngine(family)) {
  LiveLineManagers().push_back(this);
}

CFenShiDrawLine* CDrawLineMgr::Engine() {
  // The engine is created with a null chart and pane 0, so it is bound afresh on each call; go
  // through here rather than using m_pEngine directly.
  m_pEngine->Bind(Chart(), m_nPane);
  return m_pEngine.get();
}

void CDrawLineMgr::UpdateLinePoints() {
  ++m_nPointUpdates;
  RebuildShapes();
}

bool CDrawLineMgr::RebuildShapes() {
  CFenShiDrawLine* engine = Engine();
  if (!engine->Chart()) return false;
  return LineCoords(m_family, *engine->Chart(), m_nPane).UpdateLinePoints(m_lines, *engine, &m_shown);
}

void CDrawLineMgr::Draw(CDC* dc) {
  CFenShiDrawLine* engine = Engine();
  if (!dc || !engine->Chart()) return;
  // K-line cycle lines sit on bar centres a whole number of bars apart whatever the zoom.
  if (m_family == LineFamily::kKLine && !engine->Shapes().empty()) {
    LineCoords(m_family, *engine->Chart(), m_nPane).CycleSnap(m_lines, m_shown);
    // The shapes predate the snap, so they are built again before drawing; calling this directly
    // leaves m_nPointUpdates unchanged.
    RebuildShapes();
  }
  engine->RefreshPlot();
  engine->DrawAll(dc);
}

CDrawLineMgr::~CDrawLineMgr() {
  auto& live = LiveLineManagers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool CDrawLineMgr::GetFilePath(CString& path, bool forWriting) const {
  const IDrawLineChart* chart = Chart();
  if (!chart) return false;
  return DrawLineFile::GetPath(m_family, chart->ProductId(), chart->PeriodCode(), m_nPane, path, forWriting);
}

bool CDrawLineMgr::SaveLines() {
  CString path;
  if (!GetFilePath(path, true) || !DrawLineFile::Save(path, m_lines)) return false;
  // Copies of this file in other views (another chart of the product) would otherwise write
  // their older list over it with their next change.
  std::vector<CDrawLineMgr*> others;
  for (CDrawLineMgr* m : LiveLineManagers()) {
    CString theirs;
    if (m != this && m->m_family == m_family && m->GetFilePath(theirs) && theirs == path) others.push_back(m);
  }
  // Reloading only reads, so one save cannot set off a chain of saves.
  for (CDrawLineMgr* m : others) m->ReloadAfterOtherSave();
  return true;
}

bool CDrawLineMgr::LoadLines() {
  ++m_nLoads;
  CString path;
  DrawLineFile::Read read = DrawLineFile::Read::kNoFile;
  if (GetFilePath(path)) read = DrawLineFile::Load(path, m_lines, FileTextXor());
  else m_lines.clear();
  UpdateLinePoints();
  return read == DrawLineFile::Read::kRead;
}

void CDrawLineMgr::LoadLinesOverRestored() {
  std::vector<DrawLineItem> restored = m_lines;
  if (!LoadLines()) {
    // LoadLines has already replaced the list and shapes, so after anything but kRead both are put
    // back.
    m_lines = std::move(restored);
    UpdateLinePoints();
  }
}

void CDrawLineMgr::EndGesture() { onHandle = isMoving = isHovering = isPlacing = FALSE; }

void CDrawLineMgr::Repaint() {
  const IDrawLineChart* chart = Chart();
  if (chart && chart->Screen()) chart->Screen()->InvalidateChild(1, chart->Window(), nullptr);
}

COLORREF CDrawLineMgr::FileTextXor() const {
  // The mask applies only to the colour branch: 0x01020304 would give 0x020304, while K-lines pass
  // 0.
  return m_family == LineFamily::kKLine ? 0 : CColorManager::GetInstance()->GetColor(0) & 0xFFFFFF;
}

void CDrawLineMgr::ReloadAfterOtherSave() {
  // Flags are cleared first because the list a gesture was working on is about to be replaced.
  EndGesture();
  LoadLines();
  Repaint();
}
