// The formula dialogs the K-line view opens for an indicator: its parameters (dialog 158) and its
// formula editor (dialog 141). The formula dialogs register the opener; without one nothing opens.
#pragma once

#include <functional>

#include "platform/win/String.h"
#include "platform/win/qt/Wnd.h"

inline constexpr int kIndicatorParamsDialog = 158;
inline constexpr int kFormulaEditorDialog = 141;

// Opens dialog `dialog` modally for the formula `name` over `parent`; answers its DoModal result.
using FormulaDialogOpener = std::function<INT_PTR(int dialog, const CString& name, CWnd* parent)>;
void SetFormulaDialogOpener(FormulaDialogOpener opener);
// 0 when no opener is registered.
INT_PTR OpenFormulaDialog(int dialog, const CString& name, CWnd* parent);
