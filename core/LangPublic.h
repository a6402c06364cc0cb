// CLangPublic: the interface language. It reads the stored choice at start-up, loads the
// language library, switches Lexora and the code dictionary with it and tells its registered
// windows (0x401 kind 23) to read their texts again. UI thread only.
#pragma once

#include <array>

#include "core/DataBase.h"
#include "core/LangLibrary.h"
#include "platform/win/String.h"

class CLangPublic : public CDataBase {
 public:
  // The notification kind posted to the registered windows after a change (lParam 0).
  static constexpr int kLanguageChanged = 23;
  // The language before the first successful SetLanguage.
  static constexpr int kNoLanguage = 9999;

  // The one object, created on first use (no windows, language 9999).
  static CLangPublic* GetInstance();

  // The start-up choice: "nLang" of [INFO] in UserData/User.ini when it is 0, 1 or 2, else
  // 0 under code page 936 and 1 under any other. Sets it; always true.
  bool LoadLanguage();
  // Makes `language` (0 simplified Chinese, 1 traditional Chinese, 2 English) the interface
  // language; "onlychsimple" of the client file turns any request into 0. True when it is in
  // force afterwards; false, with nothing changed, for an unknown language or a library that
  // cannot be loaded. A change reloads the library, the dictionary's names and Lexora, and
  // posts kind 23 to every registered window; asking for the language in force does nothing.
  bool SetLanguage(int language);
  // The user's choice (the login window's pop-up, the frame's language menu): SetLanguage, and
  // the language in force afterwards is stored as "nLang" of [INFO] in UserData/User.ini, where
  // the next start reads it. False, with nothing stored, when SetLanguage fails.
  bool ChooseLanguage(int language);
  // At exit: frees the language library and deletes the object (a later GetInstance makes a
  // new one). The current language keeps its value.
  void Release();

  // 0, 1, 2, or 9999 before the first successful SetLanguage.
  int GetLanguage() const { return m_nLanguage; }

 private:
  CLangPublic() = default;
  ~CLangPublic() override = default;

  int m_nLanguage = kNoLanguage;
};

// The interface language in force (0 at start): what login, trade panels, web pages and the
// formula texts read to pick their texts, page names and locales.
int GetCurrentLanguage();
// The loaded language library, null until the first successful SetLanguage; menu code loads
// its menus by id from its folder.
const CLangLibrary* GetLangLibrary();

// The one of three texts that belongs to the interface language in force (0 simplified Chinese,
// 1 traditional Chinese, 2 English), for the few texts the program holds beside its tables.
// The three are literals, so that the language check of the test suite reads them.
CString LanguageText(const char16_t* simplified, const char16_t* traditional, const char16_t* english);

// The installed page "htmlpage/<stem>.html" in the interface language: "<stem>_tr" for traditional
// Chinese, "<stem>_en" for English, and "_white" after that for the light skin when `light`
// ("busy" gives "htmlpage/busy_en_white.html"). Relative to the program folder.
CString LanguagePageName(const char16_t* stem, bool light = false);

// The text of `id` in the language library's string table, cut to 1023 characters; "" for
// an id it does not hold and while no library is loaded. Never reads Lexora.
CString LoadLangString(UINT id);
// The string-table text of `id` in each language (0 simplified Chinese, 1 traditional Chinese,
// 2 English; "" where a library does not hold it), for names a store may hold in the words of any
// language. The libraries not in force are read on first use and kept. UI thread.
std::array<CString, 3> LoadLangStringEach(UINT id);
// The text of `id` from Lexora (CTextRes) in its current language; "" for an unknown id.
// Never reads the language string table.
CString LoadTextRes(UINT id);
