#include "core/ProgramStrings.h"

#include "core/Log.h"
#include "platform/lexora/TextTable.h"
#include "platform/win/Paths.h"

CString LoadProgramString(UINT id) {
  // Read at each call: the table is tiny and asked for only on rare paths.
  CTextTable table;
  CString error;
  if (!table.Load(GetProgramFolder() + u"lang/program/strings.txt", &error)) {
    WriteLog(1, u"[strings] the program's string table was not read: %s", error);
    return CString();
  }
  const CString* text = table.Find(id);
  return text ? *text : CString();
}
