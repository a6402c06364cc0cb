// Fixed texts of the program: the formula tree's context-menu commands, the default instance
// identifier under which the main frame registers its window class, and the order entry's
// currency text. Read by the shell, the formula manager and order entry.
#pragma once

#include "platform/win/String.h"

// The window-class name of the main frame (a second start finds the running one by it) until
// the client configuration names another.
inline constexpr char16_t kDefaultInstanceId[] = u"B11A6AC2-8CCD-49ad-A021-CD18669B7685";
// The program's package identifier, which the start-up statistics and the device registration send.
inline constexpr char kPackageName[] = "com.vrm2.terminal";
// The account currency the order entry shows.
inline constexpr char16_t kCurrencyText[] = u"USD";

// One command of the formula tree's context menu.
struct FormulaCommandText {
  int commandId;
  const char16_t* text;
};
inline constexpr FormulaCommandText kFormulaCommandTexts[] = {
    {201, u"新建公式组"},   {204, u"新建公式"},     {205, u"修改公式"},     {210, u"显示常用指标"},
    {211, u"显示所有指标"}, {212, u"显示分类指标"}, {213, u"条件选股"},     {214, u"条件选股测试"},
    {215, u"条件选股指示"}, {216, u"显示指标"},     {217, u"K线组合指示"},
};
// The text of a command id, null for an id that is not in the table.
const char16_t* FindFormulaCommandText(int commandId);

// The label the formula tree compares a clicked item with: text 4927 of the language string
// table, looked up at the call so that it follows the language loaded by then ("" while none is).
CString GetFormulaTreeMarkText();
