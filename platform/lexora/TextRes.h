// Lexora, the text library: the program's user-visible texts by id in three languages,
// handed out in the language last set. Called on the UI thread by nearly every window.
#pragma once

#include "platform/lexora/TextTable.h"
#include "platform/win/String.h"

class CTextRes {
 public:
  // The library's one object, created on first use (language type 0); it reads
  // lang/<library>/lexora.txt of the three languages below the program folder then.
  // A table that cannot be read is logged and answers no ids; there is no failure to handle.
  static CTextRes* GetInstance();
  // Frees the object; a later GetInstance creates and reads it again.
  static void DestroyInstance();

  // 0 simplified Chinese, 1 traditional Chinese, 2 English; any other value is ignored.
  void SetLangType(int language);
  // The type last set (0 until the first SetLangType).
  int GetLangType() const { return m_nLangType; }

  // The text of `id` in the current language, "" for an id the language does not hold
  // (never a text of another language). The program always passes flag 1; every flag
  // is treated alike.
  CString LoadStringW(UINT id, int flag);
  void LoadStringW(CString& text, UINT id, int flag);

  // The folder name of a language's tables below lang/ ("langGB", "langBig5", "langEn"),
  // null outside 0-2.
  static const char16_t* LanguageFolder(int language);

 private:
  CTextRes();
  ~CTextRes() = default;
  CTextRes(const CTextRes&) = delete;
  CTextRes& operator=(const CTextRes&) = delete;

  int m_nLangType = 0;
  CTextTable m_tables[3];
};
