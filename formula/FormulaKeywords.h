// FormulaKeywordTable: the words, character classes and token ids of the indicator formula language,
// read by the compiler, the evaluator and the formula editor. Token ids are fixed values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The compiler ranks tokens by id / 1000 (":" binds loosest, functions tightest) and the evaluator
// dispatches on the id, so none of these may change.
namespace FormulaToken {
constexpr int kColon = 1001;   // ":" defines an output line
constexpr int kAssign = 1002;  // ":=" assigns a variable
constexpr int kOr = 2001;
constexpr int kAnd = 3001;
constexpr int kGreater = 4001;
constexpr int kLess = 4002;
constexpr int kGreaterEqual = 4005;
constexpr int kLessEqual = 4006;
constexpr int kEqual = 4008;
constexpr int kNotEqual = 4009;
constexpr int kPlus = 5001;
constexpr int kMinus = 5002;
constexpr int kTimes = 6001;
constexpr int kDivide = 6002;
constexpr int kTimesMinus = 6003;   // "*-"
constexpr int kDivideMinus = 6004;  // "/-"
constexpr int kFunctionFirst = 8001;
constexpr int kDeployRef = 8450;
constexpr int kDeploySum = 8451;
constexpr int kDeployWin = 8452;
constexpr int kPartLine = 8464;
constexpr int kReference = 8800;  // + n: the n-th double-quoted reference string
constexpr int kFunctionLast = 8898;
constexpr int kLeftParen = 9001;
constexpr int kRightParen = 9002;
constexpr int kComma = 9005;
constexpr int kZero = 9009;  // the zero operand put before a sign: "-X" is read as "0 - X"
constexpr int kStyleFirst = 9010;
constexpr int kBuyCase = 9016;
constexpr int kSellCase = 9017;
constexpr int kColourFirst = 9100;  // named colours 9100-9109
constexpr int kColourLiteral = 9200;  // + n: the n-th "color" + six hex digits literal
constexpr int kLineThickFirst = 9300;
constexpr int kLineThickLast = 9306;
constexpr int kLineDot = 9350;
constexpr int kAttributeLast = 9498;  // 9010-9498: line attributes, taken out of the statement
constexpr int kVariable = 10000;      // + n
constexpr int kLine = 11000;          // + n
constexpr int kFloat = 12000;         // + n: parameters, then literals with a point
constexpr int kInteger = 13000;       // + n: literals without a point
constexpr int kText = 13500;          // + n: the n-th single-quoted text
constexpr int kTemporary = 14000;     // + n: the evaluator's intermediate results
}  // namespace FormulaToken

// Character classes of the formula text.
enum FormulaCharClass {
  kCharBrace = 1,      // "{" "}" left over from an unbalanced comment
  kCharBlank = 2,      // blank, new line, tab, carriage return
  kCharNumber = 3,     // digits and "."
  kCharName = 4,       // letters, "_", "#", "$", "@" and every character the table does not name
  kCharOperator = 5,   // + - * / > , < = ) ( ! :
  kCharReference = 6,  // double quote
  kCharText = 7,       // single quote
};

struct FormulaKeywordTable {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
  };
  std::unordered_map<std::u16string, int, Hash, std::equal_to<>> keywords;  // lower-case name -> token id
  std::unordered_map<int, int> argumentCounts;                              // function id -> arguments

  // Token id of a lower-case name, 0 when it is no keyword.
  int FindKeyword(std::u16string_view name) const {
    auto it = keywords.find(name);
    return it == keywords.end() ? 0 : it->second;
  }
  // Number of arguments of a function, 0 when the id has no entry.
  int ArgumentCount(int id) const {
    auto it = argumentCounts.find(id);
    return it == argumentCounts.end() ? 0 : it->second;
  }
  static int CharClassOf(char16_t ch);
};

// The process-wide keyword tables, built once on first use (safe from any thread) and never changed
// afterwards; extra functions of one object go into that object's own maps instead.
const FormulaKeywordTable& InitFormulaKeywordTable();

// Period code of a name (case-insensitive): "hsdata" 25, "min1" 35, "min5" 1, "min15" 2, "min30" 3,
// "min60" 4, "day" 5, "week" 6, "month" 7, "year" 8; any other name 0. Such names are no line names.
int PeriodCodeOfName(std::u16string_view name);

// Value of the first two hex digits of a colour literal: d1 * 16 + d2, where a character other than
// "0"-"9" counts as its code minus 87 ("a"-"f" give 10-15); 0 for a text shorter than two characters.
int HexByteOfText(std::u16string_view text);
