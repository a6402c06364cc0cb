#include "core/LangLibrary.h"

#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

const char16_t* LibraryName(int language) {
  switch (language) {
    case 0:
      return u"langGB";
    case 1:
      return u"langBig5";
    case 2:
      return u"langEn";
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<CLangLibrary> CLangLibrary::Load(int language, CString* error) {
  const char16_t* name = LibraryName(language);
  if (!name) {
    if (error) error->Format(u"no language library for language %d", language);
    return nullptr;
  }
  std::unique_ptr<CLangLibrary> library(new CLangLibrary);
  library->m_nLanguage = language;
  library->m_strFolder = GetProgramFolder() + u"lang/" + name + u"/";
  if (!FolderExists(library->m_strFolder)) {
    if (error) *error = library->m_strFolder + u": no such folder";
    return nullptr;
  }
  if (!library->m_strings.Load(library->m_strFolder + u"strings.txt", error)) return nullptr;
  CString menus = library->m_strFolder + u"menus.txt";
  if (FileExists(menus) && !library->m_menus.Load(menus, error)) return nullptr;
  return library;
}
