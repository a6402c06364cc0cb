// FormulaTexts: the text-library ids of the formula engine's error texts and the lookup that turns
// an id into the text shown to the user; the compiler and the evaluator report their errors through it.
#pragma once

#include "platform/win/String.h"

namespace FormulaText {
constexpr int kIllegal = 5082;  // illegal character or operator, empty statement, misplaced comma
constexpr int kTooManyFloats = 5083;
constexpr int kTooManyIntegers = 5084;
constexpr int kNameTooLong = 5085;
constexpr int kColonAtEnd = 5086;
constexpr int kTooManyVariables = 5087;
constexpr int kTooManyLines = 5088;
constexpr int kUndefinedName = 5089;
constexpr int kNameDefined = 5090;
constexpr int kOperatorIncomplete = 5091;
constexpr int kInvalidOperatorPair = 5092;
constexpr int kColonAfterKeyword = 5093;
constexpr int kColonAfterNonName = 5094;
constexpr int kUnclosedReference = 5095;
constexpr int kUnclosedText = 5096;
constexpr int kOperandMissing = 5097;
constexpr int kOperatorMissing = 5098;
constexpr int kEmptyGroup = 5099;
constexpr int kUnopenedParen = 5100;
constexpr int kUnclosedParen = 5101;
constexpr int kReferenceUnsupported = 5102;
// The formula does not fit the compiler's tables: a number of 20 or more characters, too many
// reference strings, texts or colour literals, too many tokens in a statement or in the program,
// too many colouring entries.
constexpr int kFormulaTooLarge = 5103;
constexpr int kFunctionWithoutParen = 5104;
constexpr int kWrongArgumentCount = 5105;
constexpr int kPeriodName = 5106;
constexpr int kSecondRun = 5107;  // a formula object runs once (followed by "--SETNEW")
constexpr int kRunStopped = 5108;  // a function failed or gave no values
constexpr int kDefaultCategory = 4660;  // the first entry of the category list, the category of a new formula
// What the user is told once after a damaged formula set file: how many formulas were read and
// where the damaged file is kept (%d, %s); the built-in formulas taken from the shipped set (%d);
// the user's own formulas that could not be read (%d), or that some may not have been read when the
// file's count cannot tell how many.
constexpr int kSetDamaged = 5161;
constexpr int kSetBuiltinsRestored = 5162;
constexpr int kSetOwnLost = 5163;
constexpr int kSetOwnUnreadable = 5164;
}  // namespace FormulaText

// Where texts come from: the application registers the text library's lookup at start-up, tests a
// small table. Without one every text is empty.
using FormulaTextLoader = CString (*)(UINT id);
void SetFormulaTextLoader(FormulaTextLoader loader);

// The text of `id` in the current interface language; empty when unknown or when no loader is set.
CString LoadFormulaText(UINT id);
