// TickChartTestKit: what the tick chart tests share: the tick-list fixture (dictionary, quotes,
// language tables, host screen, ticks filed through SaveTicks), formulas registered with the
// K-line store, a recording tick drawn-line manager, and the keys of the window's visible ticks.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "TickListTestKit.h"
#include "drawlines/TickDrawLineMgr.h"
#include "formula/FormulaTestSupport.h"
#include "intraday/TickWnd.h"
#include "marketdata/KLineData.h"

// A tick drawn-line manager that answers LoadLines as told and takes presses when told.
class RecordingTickMgr : public CTickDrawLineMgr {
 public:
  bool LoadLines() override {
    ++m_nLoads;
    if (hasFile) m_lines = fileLines;
    return hasFile;
  }
  BOOL OnLButtonDown(int, int) override { return takePress; }
  bool hasFile = false;
  BOOL takePress = FALSE;
  std::vector<DrawLineItem> fileLines;
};

class TickChartTest : public TickListTest {
 protected:
  void SetUp() override {
    TickListTest::SetUp();
    CTickWnd::ResetSnapshot();
    for (int i = 0; i < 5; ++i) {
      managers[i].m_nPane = i;
      managerLinks[i] = &managers[i];
    }
  }
  void TearDown() override {
    CTickWnd::ResetSnapshot();
    TickListTest::TearDown();
  }
  // Registers a formula with the K-line store, usable on every chart.
  static CFormularContent* AddFormula(const CString& name, const CString& body, bool mainPane = false) {
    auto record = MakeRecord(name, body);
    record->periodEnabled.fill(1);
    record->hLines.fill(-1e30f);
    record->onMainChart = mainPane ? 1 : 0;
    CFormularContent* added = record.get();
    CData::GetInstance()->GetKLineData()->AddFormula(record.release());
    return added;
  }
  // Hosts the window with the recording managers; active with gold when `product`.
  void Host(CTickWnd& w, int width = 800, int height = 500, bool product = true) {
    if (!screen) MakeHost(0, std::max(width, 200), std::max(height, 200));
    w.m_ppDrawLineMgrs = managerLinks;
    for (auto& m : managers) m.m_pWnd = &w;
    screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, width, height});
    if (!product) return;
    w.SetActive(TRUE);
    w.SetProduct(kGold, FALSE);
  }
  // The keys of the visible ticks (first and last, and how many).
  static std::vector<int> Window(const CTickWnd& w) {
    if (!w.HasTicks()) return {};
    return {w.KeyOf(w.First()), w.KeyOf(w.Last()), w.VisibleCount()};
  }

  RecordingTickMgr managers[5];
  CTickDrawLineMgr* managerLinks[5] = {};
};
