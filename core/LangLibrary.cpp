/*
 * Builds a library step by step: language number to folder name, folder, string table, menu table.
 * The first step that fails returns null, and the unique_ptr frees the half-filled object, so a
 * caller never holds a partly loaded library.
 */
#include "core/LangLibrary.h"

#include "platform/lexora/TextRes.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

std::unique_ptr<CLangLibrary> CLangLibrary::Load(int language, CString* error) {
  // The language libraries are the folders the text library reads its own tables from.
  const char16_t* name = CTextRes::LanguageFolder(language);
  if (!name) {
    if (error) error->Format(u"no language library for language %d", language);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not create the object here.
  std::unique_ptr<CLangLibrary> library(new CLangLibrary);
  library->m_nLanguage = language;
  library->m_strFolder = GetProgramFolder() + u"lang/" + name + u"/";
  if (!FolderExists(library->m_strFolder)) {
    if (error) *error = library->m_strFolder + u": no such folder";
    return nullptr;
  }
  if (!library->m_strings.Load(library->m_strFolder + u"strings.txt", error)) return nullptr;
  CString menus = library->m_strFolder + u"menus.txt";
  // A missing menu file is accepted and leaves the menus empty; one that exists but does not load
  // fails the whole library.
  if (FileExists(menus) && !library->m_menus.Load(menus, error)) return nullptr;
  return library;
}
