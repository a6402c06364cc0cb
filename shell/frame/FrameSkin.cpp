/*
 * Keeps one current skin record for the whole program and answers which colours the frame paints
 * with. LoadFrameSkin and ApplyFrameStyle both replace that record. GetFrameThemeColour reads it
 * anew at each call and takes the colour either from the style's own row or from the colour
 * manager's palette.
 */
#include "shell/frame/FrameSkin.h"

#include "controls/ColorManager.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {
FrameSkin g_skin;

// Our styles: title bar, tool bar and view background of each skin of the menu's skin table.
struct FrameSkinStyleRow {
  const char16_t* name;
  COLORREF colours[3];
};
constexpr FrameSkinStyleRow kFrameSkinStyles[] = {
    {u"Normalorange", {RGB(64, 40, 20), RGB(92, 58, 28), RGB(24, 18, 12)}},
    {u"NormalDefault", {RGB(58, 110, 165), RGB(212, 208, 200), RGB(255, 255, 255)}},
    {u"NormalDzVista", {RGB(40, 48, 60), RGB(66, 78, 96), RGB(20, 24, 30)}},
    {u"NormalShallow", {RGB(196, 214, 234), RGB(226, 236, 246), RGB(250, 252, 255)}},
    {u"NormalBlack2", {RGB(24, 24, 24), RGB(42, 42, 42), RGB(0, 0, 0)}},
    {u"NormalBlue", {RGB(28, 56, 104), RGB(44, 80, 140), RGB(10, 20, 40)}},
};
// The theme skins paint with the palette of the colour manager.
constexpr const char16_t* kFrameSkinThemeStyles[] = {u"black", u"white"};

// Cuts at the last dot: "NormalBlue.ini" gives "NormalBlue", and a name without a dot is kept
// whole.
CString FrameSkinStyleName(const CString& ini) {
  const int dot = ini.ReverseFind(u'.');
  return dot >= 0 ? ini.Left(dot) : ini;
}

// A path that does not start with "/" is taken as relative to the program folder; an empty one
// counts as missing.
bool FrameSkinFileExists(const CString& path) {
  CString full = path;
  if (!full.IsEmpty() && full[0] != u'/') full = GetProgramFolder() + full;
  return !path.IsEmpty() && FileExists(full);
}
}  // namespace

bool LoadFrameSkin(const CString& path, const CString& ini) {
  // The fresh record has styled false, so colours come from the palette until ApplyFrameStyle
  // takes a row.
  g_skin = FrameSkin{};
  g_skin.path = path;
  g_skin.ini = ini;
  g_skin.styleName = FrameSkinStyleName(ini);
  g_skin.found = FrameSkinFileExists(path);
  return g_skin.found;
}

bool ApplyFrameStyle(const CString& path, const CString& ini) {
  const CString name = FrameSkinStyleName(ini);
  // Filled apart from g_skin, so that an unknown name can be refused without touching the current
  // look.
  FrameSkin next;
  next.path = path;
  next.ini = ini;
  next.styleName = name;
  next.found = FrameSkinFileExists(path);
  bool known = false;
  for (const FrameSkinStyleRow& row : kFrameSkinStyles) {
    if (name.CompareNoCase(row.name) != 0) continue;
    next.styled = true;
    for (int i = 0; i < 3; ++i) next.colours[i] = row.colours[i];
    known = true;
  }
  // A theme skin counts as known but leaves styled false, which sends GetFrameThemeColour to the
  // palette.
  for (const char16_t* theme : kFrameSkinThemeStyles)
    if (name.CompareNoCase(theme) == 0) known = true;
  if (!known) return false;
  g_skin = next;
  return true;
}

const FrameSkin& GetFrameSkin() { return g_skin; }

COLORREF GetFrameThemeColour(int index) {
  static const int kEntries[3] = {8, 11, 0};
  if (index < 0 || index > 2) return 0;
  if (g_skin.styled) return g_skin.colours[index];
  return CColorManager::GetInstance()->GetColor(kEntries[index]);
}
