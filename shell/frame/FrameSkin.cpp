#include "shell/frame/FrameSkin.h"

#include "controls/ColorManager.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {
FrameSkin g_skin;
}  // namespace

bool LoadFrameSkin(const CString& path, const CString& ini) {
  g_skin.path = path;
  g_skin.ini = ini;
  g_skin.styleName = ini;
  const int dot = ini.ReverseFind(u'.');
  if (dot >= 0) g_skin.styleName = ini.Left(dot);
  CString full = path;
  if (!full.IsEmpty() && full[0] != u'/') full = GetProgramFolder() + full;
  g_skin.found = !path.IsEmpty() && FileExists(full);
  return g_skin.found;
}

const FrameSkin& GetFrameSkin() { return g_skin; }

COLORREF GetFrameThemeColour(int index) {
  static const int kEntries[3] = {8, 11, 0};
  if (index < 0 || index > 2) return 0;
  return CColorManager::GetInstance()->GetColor(kEntries[index]);
}
