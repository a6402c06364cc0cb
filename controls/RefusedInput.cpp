/*
 * Looks for a box that refused its typed input, clears that refusal and builds the message with
 * the box's name and kept value.
 */
#include "controls/RefusedInput.h"

#include "core/LangPublic.h"

CString RefusedInputWords(const CString& name, const CString& reads) {
  CString label = name;
  label.Trim();
  label.TrimRight(u"：:");
  // A second trim, for a space before the colon: "Price :" becomes "Price " and then "Price".
  label.TrimRight();
  return FormatString(LanguageText(u"“%s”没有接受刚才输入的内容，仍是 %s。未发出任何订单。",
                                   u"「%s」沒有接受剛才輸入的內容，仍是 %s。未發出任何訂單。",
                                   u"The box \"%s\" did not take what was typed and still reads %s. Nothing was sent.")
                          .GetString(),
                      label, reads);
}

HWND TakeRefusedInput(const std::vector<HWND>& boxes, const std::function<CString(HWND)>& nameOf, CString* words) {
  const HWND box = FindRefusedInput(boxes);
  if (!box) return nullptr;
  // Cleared even when `words` is null, so one refusal stops one call.
  ForgetRefusedInput(box);
  if (words) *words = RefusedInputWords(nameOf ? nameOf(box) : CString(), GetWindowCString(box));
  return box;
}
