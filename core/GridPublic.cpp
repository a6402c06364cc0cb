#include "core/GridPublic.h"

CGridPublic* CGridPublic::GetInstance() {
  static auto* grid = new CGridPublic;
  return grid;
}
