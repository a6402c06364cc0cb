#include "kline/KLineWnd.h"

namespace {
int g_resourceLoads = 0;
}  // namespace

void CKLineWnd::LoadResources() { ++g_resourceLoads; }
int CKLineWnd::ResourceLoads() { return g_resourceLoads; }

void CKLineWnd::SetPeriod(int kind, int takeCustom) {
  m_nPeriod = kind;
  m_calls.push_back("SetPeriod(" + std::to_string(kind) + ", " + std::to_string(takeCustom) + ")");
}

void CKLineWnd::RecalcAllIndicators() { m_calls.push_back("RecalcAllIndicators"); }
