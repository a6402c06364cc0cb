// CFormularComputeParent: compiles one indicator formula into a postfix program with its tables and
// evaluates it over bars. The formula editor makes one to check a text; CFormularCompute runs one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/ARRAY_BE.h"
#include "formula/FormulaFunctions.h"
#include "formula/FormulaKeywords.h"
#include "formula/TokenStack.h"
#include "marketdata/KLineBar.h"
#include "platform/win/String.h"

// One colouring entry of the formula editor: what kind of token starts at `position` of the text.
struct TokenSpan {
  std::int32_t kind = -1;
  std::int32_t position = 0;
};

enum TokenSpanKind : std::int32_t {
  kSpanBlank = -1,        // a blank character: the editor leaves it as it is
  kSpanNumber = 0,
  kSpanOperator = 1,      // operator or punctuation
  kSpanDefinedName = 2,   // a name being defined (before ":" or ":=")
  kSpanKnownName = 3,     // keyword, function, data word, parameter, variable or line
  kSpanLiteral = 4,       // colour literal or quoted string
};

// A record that stands in for the bars of a run without bars (ticks): the run then has this many
// bars, read as zero bars; the functions of bid and ask prices compare their run with it.
struct FormulaRunSource {
  std::int32_t barCount = 0;
};

// Run results other than a function's own code.
namespace FormulaRunCode {
constexpr int kDone = 0;
constexpr int kEmptyResult = 999;  // a result without a valid range: marks the error text, the run goes on
constexpr int kFailed = -100;      // no compile, a second run, a buffer that does not fit, too deep an expression
}  // namespace FormulaRunCode

// An output line: its series (token 11000 + n) and how the chart draws it.
struct FormulaLine {
  ARRAY_BE series;
  SeriesBuffer buffer;  // the values behind `series`
  CString name;
  int style = 0;    // 0 line; 1 volstick, 2 stick, 3 circledot, 4 linestick, 5 crossdot, 6 colorstick, 107 buycase, 108 sellcase
  int colour = -1;  // COLORREF, -1: the chart's own colour
  int width = 1;    // 1-7, plus 100 for a dotted line
  // The extremes of the values at bars [extremesFrom, end) when the kernel that wrote them kept
  // them (`extremes.kept`); else the caller works them out.
  SeriesExtremes extremes;
};

// A variable (token 10000 + n), or a temporary result of the evaluator (token 14000 + n, no name).
struct FormulaSlot {
  ARRAY_BE series;
  SeriesBuffer buffer;
  CString name;
};

class CFormularComputeParent {
 public:
  static constexpr int kMaxLines = 64;
  static constexpr int kMaxVariables = 99;
  static constexpr int kMaxFloats = 299;  // parameters first, then literals with a point
  static constexpr int kMaxIntegers = 299;
  static constexpr int kMaxParameters = 8;
  static constexpr int kMaxReferences = 99;
  static constexpr int kMaxTexts = 20;
  static constexpr int kMaxColourLiterals = 81;
  static constexpr int kMaxStatementTokens = 2000;
  static constexpr int kMaxProgram = 2000;
  static constexpr int kMaxTemporaries = 199;
  static constexpr int kMaxTokenSpans = 8000;
  static constexpr int kMaxNameLength = 36;
  static constexpr int kMaxNumberLength = 19;

  // The check constructor: bars [first, last] of `bars` and the formula text. The editor passes
  // 0, 0, one zero-filled bar (integer volume -1) and the text.
  CFormularComputeParent(int first, int last, const KLineBar* bars, const CString& formulaText);
  virtual ~CFormularComputeParent();
  CFormularComputeParent(const CFormularComputeParent&) = delete;
  CFormularComputeParent& operator=(const CFormularComputeParent&) = delete;

  // Registers a parameter before Compile: 0 done (token 12000 + its float slot), 1 when 8 exist
  // already, 2 when the name is a keyword or already defined. The name is taken as given (lower case).
  int AddParameter(const CString& name, float value);

  // Compiles the prepared text once. Afterwards `errorPosition` is -1 on success, else the index in
  // the text (comments blanked, so it matches what the user typed) of the first error, whose text is
  // `errorText` (id `errorTextId`). What compiled before an error stays. Nothing happens for a run
  // of 0 bars. A value buffer that does not fit throws std::bad_alloc (a failed run).
  void Compile();

  // Number of arguments of a function token: the keyword table's, then this object's own
  // functions'; 1 for a function without an entry.
  int ArgumentCountOf(int functionId) const;

  // Compiles the text (once) and runs the program over the bars. Returns 0 (the lines are ready);
  // -100 when the object ran before (error text 5107 + "--SETNEW"), the text does not compile (its
  // error stays), a value buffer does not fit, or an expression needs more than 199 temporaries;
  // else the code of the function that failed, with error text 5108 (the lines computed before it
  // stay readable). A result with an empty range (999) only sets error text 5108.
  int Evaluate();

  // Copies output line `index` into `series` (range, drawing data and the values of [begin, end],
  // as far as the series' own buffer reaches) and its name into `name`; 1 when there is no such line.
  int GetOutputLine(int index, ARRAY_BE& series, CString& name) const;
  // Hands output line `index`'s value buffer (barCount doubles) to the caller, who then copies the
  // rest of the line with GetOutputLine; null when the line has no buffer of its own.
  std::unique_ptr<double[]> TakeLineValues(int index);

  // Bar `index` of the run; a zero bar below 0 and at or past `barsHeld`.
  const KLineBar& BarAt(int index) const;

  // --- What compiling leaves, read by the editor, the run front and the evaluator.
  CString text;  // the formula text, lower-cased, comments blanked
  std::array<FormulaLine, kMaxLines> lines;
  int lineCount = 0;
  std::array<FormulaSlot, kMaxVariables> variables;
  int variableCount = 0;
  std::array<float, kMaxFloats> floatConstants{};
  int floatCount = 0;
  std::array<std::int32_t, kMaxIntegers> integerConstants{};
  int integerCount = 0;
  std::array<CString, kMaxParameters> parameterNames;
  int parameterCount = 0;
  std::array<CString, kMaxReferences> references;  // token 8800 + n (refused by the checks)
  int referenceCount = 0;
  std::array<CString, kMaxTexts> texts;  // token 13500 + n
  int textCount = 0;
  std::array<CString, kMaxColourLiterals> colourLiterals;  // the six hex digits, token 9200 + n
  int colourLiteralCount = 0;

  // The postfix program of all statements: operands before their operator, the right operand's code
  // before the left's, a function's last argument first. The evaluator walks it in order on
  // `tokenStack`; at a function it pops exactly `programArgumentCounts` of that entry (PARTLINE's
  // varies), which is 0 for every entry that is not a function.
  std::array<std::int32_t, kMaxProgram> program{};
  std::array<std::int32_t, kMaxProgram> programArgumentCounts{};
  int programLength = 0;

  // The evaluator's intermediate results (token 14000 + n), with `temporaryCount` in use. The
  // evaluator gives each its buffer (slot.buffer.Allocate(slot.series, barCount)) and frees it when
  // the result is consumed; lines and variables got theirs, of barCount doubles, when defined.
  std::array<FormulaSlot, kMaxTemporaries> temporaries;
  int temporaryCount = 0;
  TokenStack tokenStack;  // the evaluator's operand stack; the compiler leaves it empty

  CString errorText = u" ";
  int errorTextId = 0;
  int errorPosition = -1;
  int errorLength = 0;  // the characters of the word at errorPosition the error names (an unknown name), else 0
  int statementIndex = -1;  // counts the statements that make an output line
  BYTE usesDeploy = 0;      // the formula calls DEPLOYREF, DEPLOYSUM or DEPLOYWIN

  // Colouring mode: set `collectTokenKinds` to 1 before Compile and the lexer records one span per
  // token and per blank character, at most kMaxTokenSpans (more fail with kFormulaTooLarge).
  BYTE collectTokenKinds = 0;
  std::unique_ptr<TokenSpan[]> tokenSpans;  // allocated on first use
  int tokenSpanCount = 0;

  // The run: bars [firstIndex, barCount - 1] of `bars`, which holds `barsHeld` bars; the bars past
  // them read as zero bars (a caller may ask for one bar more than it has).
  int firstIndex = 0;
  int barCount = 0;
  const KLineBar* bars = nullptr;
  int barsHeld = 0;
  int period = 0;                            // period code of the bars; -1 in an editor check
  int extremesFrom = 0;                      // the first bar whose value counts in a line's extremes
  const FormulaRunSource* source = nullptr;  // the bar count of a run without bars

 protected:
  // For the run constructor, which must call ResetForCompile (with the request's bars and text)
  // before anything else.
  CFormularComputeParent() = default;

  // Initialises every table for one compile of `formulaText` (lower-cased, comments blanked) over
  // bars [first, last]: bar count last + 1. Both constructors call it.
  void ResetForCompile(int first, int last, const KLineBar* barData, const CString& formulaText);

  // Lets one object know a function the keyword table lacks (the run front's "sin2"): the name
  // becomes a known name of this object, with its number of arguments.
  void RegisterOwnFunction(const std::u16string& name, int id, int arguments);

  // Set by the run constructor: unnamed statements make lines named after the formula, not "l<n>".
  bool linesTakeFormulaName = false;
  CString formulaName;

  // Records the first error: its text by id and its position in the text.
  void SetError(int textId, int position);

  // The extension hook for functions past the extended table (index = id - 8400, 66 and up).
  // Returns the function's code; the base computes nothing and returns 0.
  virtual int ComputeExtraFunction(ExtFunctionContext& context, int index);

  // Runs extended function 8400 + `index` on `context`, whose arguments are fetched and whose
  // result has a zero-filled buffer: a body of the dispatch table, or the extension hook for an
  // index past the table. Returns the function's code; the caller ends the call as every extended
  // function ends.
  int ComputeExtFunctionBody(ExtFunctionContext& context, int index);

  // Ends a run with -100 and the text of `textId`.
  int Fail(int textId);

  // One statement of `text`, [start, start + length), through the four steps of Compile. Each
  // returns false (or, for the checks, the failing token's index) after recording the error.
  bool LexStatement(int start, int length);
  bool ShapeStatement();
  int CheckStatement();
  int CheckOperands(int first);
  void ConvertToPostfix(int first, int last);

  struct StatementToken {
    std::int32_t id;
    std::int32_t position;  // in the statement
  };
  std::vector<StatementToken> statement;  // at most kMaxStatementTokens
  int statementStart = 0;

 private:
  struct Emitted {
    std::int32_t id;
    std::int32_t arguments;
    std::int32_t tokenIndex;
  };

  bool CompileStatement(int start, int length);
  bool FailInStatement(int textId, int position) {
    SetError(textId, statementStart + position);
    return false;
  }
  int FailAtToken(int textId, int tokenIndex);
  bool AddToken(int id, int position);
  int FindName(std::u16string_view name) const;
  bool AddLine(const CString& name, int position, int* token);
  void ApplyAttribute(int id);
  bool BeginSpan(int position);
  void SetSpanKind(TokenSpanKind kind);
  bool LexNumber(const char16_t* s, int length, int& i);
  bool LexName(const char16_t* s, int length, int& i);
  bool LexOperator(const char16_t* s, int length, int& i);
  bool LexQuoted(const char16_t* s, int length, int& i, bool reference);
  bool AppendEmitted();

  // --- The evaluator (FormulaEvaluator.cpp).
  // A fetched operand: a series viewing values the object keeps (a variable, a line, a data word)
  // or holding a buffer of the pool (a constant, a consumed temporary) that goes back after use.
  struct Operand {
    ARRAY_BE series;
    double* owned = nullptr;
    bool oneValue = false;  // a number of the text: the same value on every bar
    double number = 0;      // that value
    std::shared_ptr<const double[]> constant;  // its values, shared and read-only
    double firstValue = 0;  // the one slot of a number that is read at its first bar only
  };
  int Execute(int pc);
  // The extremes request for the value computed at `pc` when it goes straight to an output line.
  SeriesExtremes* ExtremesFor(int pc);
  int CallOperator(int id, SeriesExtremes* extremes);
  // "(A op B) op2 K" with the number K already on the stack under A and B: both steps in one pass.
  // -1 when the pattern does not apply (nothing popped).
  int CallOperatorThenNumber(int pc);
  int CallAssign(int id);
  bool HandOver(Operand& operand, SeriesBuffer& buffer, ARRAY_BE& to);
  int CallFunction(int pc, SeriesExtremes* extremes);
  // Numbers come without values when `numberValues` is false: the caller gives them what it reads
  // (GiveNumberValues), or reads `number` alone.
  int PopOperands(int count, bool numberValues = true);
  bool FetchOperand(int token, Operand& out, bool numberValues = true);
  // Gives a number fetched without values a slot for each bar (kept from run to run), or, when
  // `firstOnly`, one slot at its first bar.
  void GiveNumberValues(Operand& operand, bool firstOnly = false);
  // A temporary that is a number (the result of an operator on two numbers): no buffer, no pass.
  int NewNumberTemporary(double value);
  void ReleaseOperand(Operand& operand);
  void ReleaseOperands(int count);
  int NewTemporary();
  double* TakeBuffer();
  void GiveBuffer(double* buffer);
  const double* DataWord(int token);
  // The price and volume words the program reads outside block runs, when there are more than one,
  // out of the bars in one pass.
  void ReadBarFields();
  // Bars [from, to) of a data word into out[0 .. to - from).
  void ReadDataWord(int token, int from, int to, double* out) const;
  // --- Element-wise expressions run a block of bars at a time (FormulaBlockRun.cpp).
  bool IsNumberToken(int token) const;
  double NumberOf(int token) const;
  bool IsSeriesToken(int token) const;
  // Finds the subtrees of the program made of + - * / and REF(series, number) alone.
  void PlanBlockRuns();
  // Runs steps [first, root] (a planned subtree) into one temporary; false, with nothing done,
  // when the operands at run time call for the operator-by-operator road.
  bool RunBlocks(int first, int root);
  void CollectLeftovers();

  std::vector<std::unique_ptr<double[]>> pool_;  // every buffer of barCount doubles the run took
  std::vector<double*> freeBuffers_;
  std::array<bool, kMaxTemporaries> temporaryIsNumber_{};
  std::array<double, kMaxTemporaries> temporaryNumbers_{};
  std::unordered_map<int, double*> dataWords_;   // a data word is read from the bars once per run
  std::vector<int> blockRunRoot_;  // per step: the last step of a subtree run in blocks from it, or -1
  std::array<Operand, 22> operands_;             // the operands of the call being made
  bool evaluated_ = false;
  bool skipNext_ = false;  // the step after the one just run was done with it
  // Extremes a kernel kept for the temporary `extremesTemporary_` (-1: none), for the line it is
  // assigned to next.
  SeriesExtremes pendingExtremes_;
  int extremesTemporary_ = -1;

  const FormulaKeywordTable* keywords_ = nullptr;
  std::unordered_map<std::u16string, int, FormulaKeywordTable::Hash, std::equal_to<>> ownNames_;
  std::unordered_map<int, int> ownArgumentCounts_;
  std::vector<int> match_;  // index of the matching parenthesis, per statement token
  std::vector<Emitted> emitted_;
  bool compiled_ = false;
};
