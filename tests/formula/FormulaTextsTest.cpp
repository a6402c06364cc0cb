/*
 * Checks that the language files hold a non-empty text for each listed formula text id, and that
 * text lookup asks whichever loader was registered last.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "formula/FormulaTexts.h"

namespace {

// id -> text of one language's text-library table.
std::map<int, std::string> ReadTable(const std::string& language) {
  std::map<int, std::string> table;
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/resources/lang/" + language + "/lexora.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    // A line without a tab is skipped and a repeated id keeps its last text. The part before the
    // tab must start with a number, or std::stoi throws and the test fails.
    if (tab != std::string::npos) table[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  }
  return table;
}

TEST(FormulaTexts, EveryEngineTextHasATextInEachLanguage) {
  namespace E = FormulaText;
  const int ids[] = {E::kIllegal, E::kTooManyFloats, E::kTooManyIntegers, E::kNameTooLong, E::kColonAtEnd,
                     E::kTooManyVariables, E::kTooManyLines, E::kUndefinedName, E::kNameDefined,
                     E::kOperatorIncomplete, E::kInvalidOperatorPair, E::kColonAfterKeyword,
                     E::kColonAfterNonName, E::kUnclosedReference, E::kUnclosedText, E::kOperandMissing,
                     E::kOperatorMissing, E::kEmptyGroup, E::kUnopenedParen, E::kUnclosedParen,
                     E::kReferenceUnsupported, E::kFormulaTooLarge, E::kFunctionWithoutParen,
                     E::kWrongArgumentCount, E::kPeriodName, E::kSecondRun, E::kRunStopped,
                     E::kDefaultCategory};
  for (const char* language : {"langGB", "langBig5", "langEn"}) {
    const auto table = ReadTable(language);
    // A missing id counts as empty, so both cases fail here; a file that can't be opened gives an
    // empty table and one failure per id.
    for (int id : ids) EXPECT_FALSE(table.count(id) ? table.at(id).empty() : true) << language << " " << id;
  }
}

TEST(FormulaTexts, LookupGoesThroughTheRegisteredLoader) {
  SetFormulaTextLoader([](UINT id) { return id == 5089 ? CString(u"undefined") : CString(); });
  EXPECT_EQ(LoadFormulaText(5089), CString(u"undefined"));
  EXPECT_EQ(LoadFormulaText(5090), CString());
  // The loader is shared by the whole process, so it is taken out again; without one a lookup
  // gives an empty text.
  SetFormulaTextLoader(nullptr);
  EXPECT_EQ(LoadFormulaText(5089), CString());
}

}  // namespace
