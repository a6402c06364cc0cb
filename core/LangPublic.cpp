#include "core/LangPublic.h"

#include <memory>

#include "core/ClientConfig.h"
#include "core/LangMenu.h"
#include "core/LanguageListener.h"
#include "core/Log.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/RequestLanguage.h"
#include "platform/win/qt/ToolkitLanguage.h"

namespace {

CLangPublic* g_pLangPublic = nullptr;
std::unique_ptr<CLangLibrary> g_library;
int g_nCurrentLanguage = 0;

// A string-table text is at most this long, as the loader's buffer of 1024 characters holds.
constexpr int kMaxLangString = 1023;
constexpr UINT kNoStoredLanguage = 1000;

}  // namespace

CLangPublic* CLangPublic::GetInstance() {
  if (!g_pLangPublic) {
    g_pLangPublic = new CLangPublic;
    // CString::LoadString reads the language string table, as a resource load would.
    CString::SetStringLoader(&LoadLangString);
    // LoadMenu finds menus in the language library too, as a resource load would.
    SetMenuLoader(&LoadLangMenuHandle);
  }
  return g_pLangPublic;
}

bool CLangPublic::LoadLanguage() {
  CString userIni = GetProgramFolder() + u"UserData/User.ini";
  UINT stored = GetPrivateProfileIntW(u"INFO", u"nLang", kNoStoredLanguage, userIni);
  int language = stored <= 2 ? int(stored) : GetACP() == 936 ? 0 : 1;
  SetLanguage(language);
  return true;
}

bool CLangPublic::SetLanguage(int language) {
  if (language == m_nLanguage) return true;

  CClientConfig::GetInstance();
  if (ReadClientIniInt(clientini::kOnlyChSimple) != 0) language = 0;

  // The whole library is read before anything changes, so a failure leaves all as it was.
  CString error;
  std::unique_ptr<CLangLibrary> library = CLangLibrary::Load(language, &error);
  if (!library) {
    WriteLog(1, u"[lang] language %d not set: %s", language, error);
    return false;
  }
  g_library = std::move(library);
  g_nCurrentLanguage = language;
  m_nLanguage = language;
  if (ILanguageListener* listener = GetLanguageListener()) listener->SetLanguage(language);
  CTextRes::GetInstance()->SetLangType(language);
  // The toolkit's own windows (file dialogs, standard buttons) and the web requests follow too.
  UseToolkitLanguage(language);
  SetRequestLanguage(language);
  NotifyAll(kLanguageChanged, 0);
  return true;
}

bool CLangPublic::ChooseLanguage(int language) {
  if (!SetLanguage(language)) return false;
  // The folder is made on the first run's first choice when nothing else made it yet.
  CreateDirectoryW(GetProgramFolder() + u"UserData");
  const CString userIni = GetProgramFolder() + u"UserData/User.ini";
  if (!WritePrivateProfileStringW(u"INFO", u"nLang", FormatString(u"%d", m_nLanguage), userIni))
    WriteLog(1, u"[lang] language %d not stored in %s", m_nLanguage, userIni);
  return true;
}

void CLangPublic::Release() {
  g_library.reset();
  if (g_pLangPublic == this) g_pLangPublic = nullptr;
  delete this;
}

int GetCurrentLanguage() { return g_nCurrentLanguage; }

CString LanguagePageName(const char16_t* stem, bool light) {
  const char16_t* suffix = g_nCurrentLanguage == 1 ? u"_tr" : g_nCurrentLanguage == 2 ? u"_en" : u"";
  return CString(u"htmlpage/") + stem + suffix + (light ? u"_white" : u"") + u".html";
}

CString LanguageText(const char16_t* simplified, const char16_t* traditional, const char16_t* english) {
  switch (g_nCurrentLanguage) {
    case 1: return traditional;
    case 2: return english;
    default: return simplified;
  }
}

const CLangLibrary* GetLangLibrary() { return g_library.get(); }

CString LoadLangString(UINT id) {
  const CString* text = g_library ? g_library->FindString(id) : nullptr;
  if (!text) return CString();
  if (text->GetLength() <= kMaxLangString) return *text;
  int keep = kMaxLangString;
  // Never leave half of a surrogate pair at the end.
  if (text->GetAt(keep - 1) >= 0xD800 && text->GetAt(keep - 1) <= 0xDBFF) --keep;
  return text->Left(keep);
}

std::array<CString, 3> LoadLangStringEach(UINT id) {
  // The other languages' string tables, read once for the program folder they came from.
  struct OtherTables {
    CString folder;
    CTextTable tables[3];
    bool read[3] = {};
  };
  static OtherTables others;
  const CString folder = GetProgramFolder() + u"lang/";
  if (others.folder != folder) others = OtherTables{folder, {}, {}};
  std::array<CString, 3> texts;
  for (int language = 0; language < 3; ++language) {
    const CString* text = nullptr;
    if (g_library && g_library->Language() == language) {
      text = g_library->FindString(id);
    } else {
      if (!others.read[language]) {
        others.read[language] = true;
        CString error;
        if (!others.tables[language].Load(folder + CTextRes::LanguageFolder(language) + u"/strings.txt", &error))
          WriteLog(1, u"[lang] texts of language %d not read: %s", language, error);
      }
      text = others.tables[language].Find(id);
    }
    if (text) texts[std::size_t(language)] = *text;
  }
  return texts;
}

CString LoadTextRes(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }
