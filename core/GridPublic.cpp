/*
 * Keeps one shared object, made on first request, and fills its pictures and fonts together in
 * LoadResources.
 */
#include "core/GridPublic.h"

#include "platform/win/qt/GdiTypes.h"

namespace {

CGridPublic* g_pGridPublic = nullptr;

void MakeListFont(CFont& font) {
  font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FF_SWISS, u"宋体");
}

}  // namespace

CGridPublic* CGridPublic::GetInstance() {
  if (!g_pGridPublic) g_pGridPublic = new CGridPublic;
  return g_pGridPublic;
}

CGridPublic::~CGridPublic() {
  // A later GetInstance then makes a new object instead of returning the deleted one.
  if (g_pGridPublic == this) g_pGridPublic = nullptr;
}

void CGridPublic::LoadResources() {
  // The old objects go first, so a second call replaces them all.
  m_bitmapCellBack.DeleteObject();
  m_bitmapCheckBox.DeleteObject();
  m_font.DeleteObject();
  m_secondFont.DeleteObject();
  m_bitmapCellBack.LoadBitmap(kCellBackBitmap);
  m_bitmapCheckBox.LoadBitmap(kCheckBoxBitmap);
  MakeListFont(m_font);
  MakeListFont(m_secondFont);
}

