/*
 * Keeps one object, created on demand, that loads the text tables of all three languages when it
 * is built and answers lookups from the table the language type selects. Switching the language
 * therefore reads no file.
 */
#include "platform/lexora/TextRes.h"

#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"

namespace {
CTextRes* g_instance = nullptr;
}

CTextRes* CTextRes::GetInstance() {
  if (!g_instance) g_instance = new CTextRes;
  return g_instance;
}

// Pointers obtained earlier from GetInstance dangle after this, and the next object starts again
// at language type 0.
void CTextRes::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

const char16_t* CTextRes::LanguageFolder(int language) {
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

CTextRes::CTextRes() {
  CString folder = GetProgramFolder() + u"lang/";
  for (int language = 0; language < 3; ++language) {
    CString error;
    if (!m_tables[language].Load(folder + LanguageFolder(language) + u"/lexora.txt", &error))
      vlog::Write(0, u"[lexora] texts of language %d not loaded: %s", language, error);
  }
}

void CTextRes::SetLangType(int language) {
  // LoadStringW indexes m_tables with this value unchecked, so the range test here keeps that
  // index valid.
  if (language >= 0 && language < 3) m_nLangType = language;
}

CString CTextRes::LoadStringW(UINT id, int flag) {
  const CString* text = m_tables[m_nLangType].Find(id);
  return text ? *text : CString();
}

void CTextRes::LoadStringW(CString& text, UINT id, int flag) { text = LoadStringW(id, flag); }
