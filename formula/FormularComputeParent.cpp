/*
 * Compiles formula text into a flat program of token ids. Compile cuts the prepared text at
 * semicolons, and each statement is lexed, shaped (given a line, stripped of its attributes),
 * checked and converted, its code being appended to the program. The steps share the statement's
 * token list, the parenthesis table and the emitted list, so their order matters: conversion
 * relies on the checks having passed. ResetForCompile must come first, then own functions and
 * parameters, then Compile. The first error ends the compilation.
 */
#include "formula/FormularComputeParent.h"

#include <algorithm>

#include "formula/FormulaTexts.h"

namespace T = FormulaToken;

namespace {

// Lower-cases the text and blanks every "{...}" comment, braces included, so that positions in the
// result match the text as typed. An unclosed "{" stays and is refused by the lexer.
CString PrepareText(const CString& source) {
  // Blanks replace comments one for one: "ma{fast}(c" keeps its length, with six blanks before the
  // "(". Comments do not nest, since the first "}" closes: "{a{b}c}" leaves "c}" in the text.
  CString t = source;
  t.MakeLower();
  std::u16string& s = t.Str();
  std::size_t from = 0;
  for (;;) {
    std::size_t open = s.find(u'{', from);
    if (open == std::u16string::npos) break;
    std::size_t close = s.find(u'}', open + 1);
    if (close == std::u16string::npos) break;
    std::fill(s.begin() + std::ptrdiff_t(open), s.begin() + std::ptrdiff_t(close) + 1, u' ');
    from = close + 1;
  }
  return t;
}

// The thousands of an id give its binding strength: the lower the rank, the later the operation is
// applied. Id 8466 has rank 8, the rank of function calls.
int Rank(int id) { return id / 1000; }

}  // namespace

CFormularComputeParent::CFormularComputeParent(int first, int last, const KLineBar* barData,
                                               const CString& formulaText) {
  ResetForCompile(first, last, barData, formulaText);
}

CFormularComputeParent::~CFormularComputeParent() {
  // The next run over as many bars takes these again.
  for (auto& buffer : pool_) SeriesBufferCache::Give(std::move(buffer), std::max(barCount, 1));
}

// Returns the object to its state before compiling. Own names are cleared too, so functions and
// parameters have to be registered again afterwards, and the keyword table is set here because
// AddParameter and FindName need it.
void CFormularComputeParent::ResetForCompile(int first, int last, const KLineBar* barData,
                                             const CString& formulaText) {
  errorText = CString(u' ');
  errorTextId = 0;
  errorPosition = -1;
  statementIndex = -1;
  lineCount = variableCount = floatCount = integerCount = parameterCount = 0;
  referenceCount = textCount = colourLiteralCount = programLength = temporaryCount = 0;
  tokenSpanCount = 0;
  usesDeploy = 0;
  for (FormulaLine& line : lines) line.style = 0, line.colour = -1, line.width = 1;
  text = PrepareText(formulaText);
  firstIndex = first;
  // A last index of 99 gives 100 bars; a negative one gives none, and Compile then does nothing.
  barCount = last >= 0 ? last + 1 : 0;
  bars = barData;
  // Assumes that the array covers the whole run; a caller with fewer bars has to lower this after
  // the reset.
  barsHeld = barCount;
  ownNames_.clear();
  ownArgumentCounts_.clear();
  compiled_ = false;
  keywords_ = &InitFormulaKeywordTable();
}

// The formula text is lower-cased before lexing, so the name has to be given in lower case to be
// found.
void CFormularComputeParent::RegisterOwnFunction(const std::u16string& name, int id, int arguments) {
  ownNames_[name] = id;
  ownArgumentCounts_[id] = arguments;
}

// Returns 0 when added, 1 when the table is full and 2 when a keyword or own name already has the
// name. The value becomes a float constant and the name maps to its slot, so the program reads a
// parameter as it reads a number.
int CFormularComputeParent::AddParameter(const CString& name, float value) {
  if (parameterCount >= kMaxParameters) return 1;
  if (keywords_->FindKeyword(name.Str()) || ownNames_.count(name.Str())) return 2;
  int slot = floatCount++;
  floatConstants[std::size_t(slot)] = value;
  ownNames_[name.Str()] = T::kFloat + slot;
  parameterNames[std::size_t(parameterCount++)] = name;
  return 0;
}

// The keyword table answers first; 0 from it means no count there, so the own functions are asked,
// and an id unknown to both counts as taking one argument.
int CFormularComputeParent::ArgumentCountOf(int id) const {
  if (int n = keywords_->ArgumentCount(id)) return n;
  auto it = ownArgumentCounts_.find(id);
  return it == ownArgumentCounts_.end() ? 1 : it->second;
}

// Keywords win over own names, so a line or parameter cannot hide a built-in word. 0 means the
// name is unknown.
int CFormularComputeParent::FindName(std::u16string_view name) const {
  if (int id = keywords_->FindKeyword(name)) return id;
  auto it = ownNames_.find(name);
  return it == ownNames_.end() ? 0 : it->second;
}

void CFormularComputeParent::SetError(int textId, int position) {
  errorTextId = textId;
  errorText = LoadFormulaText(UINT(textId));
  errorPosition = position;
  errorLength = 0;
}

// Returns the token index so that a check can report and leave in one statement: 0 or more means
// failure, -1 means passed.
int CFormularComputeParent::FailAtToken(int textId, int tokenIndex) {
  FailInStatement(textId, statement[std::size_t(tokenIndex)].position);
  return tokenIndex;
}

void CFormularComputeParent::Compile() {
  if (barCount <= 0 || compiled_) return;
  compiled_ = true;
  errorPosition = -1;
  statementIndex = -1;
  programLength = 0;
  const std::u16string& s = text.Str();
  const int n = int(s.size());
  int start = 0;
  for (int i = 0; i < n; ++i) {
    const bool atSemicolon = s[std::size_t(i)] == u';';
    // The last character closes a statement even without a semicolon, and then belongs to it: in
    // "a;b" the second statement starts at 2 and has length 2 - 2 + 1 = 1. In "a;;b" the second
    // semicolon finds length 0 and is refused.
    if (!atSemicolon && i != n - 1) continue;
    const int length = atSemicolon ? i - start : i - start + 1;
    if (length == 0) {
      SetError(FormulaText::kIllegal, i);
      return;
    }
    // What follows the last ";" (a line break, blanks, a comment) is no statement.
    const bool blankTail =
        i == n - 1 && std::all_of(s.begin() + start, s.begin() + start + length,
                                  [](char16_t ch) { return FormulaKeywordTable::CharClassOf(ch) == kCharBlank; });
    if (!blankTail && !CompileStatement(start, length)) return;
    start = i + 1;
  }
  // Runs after all statements, when the lines have their names; this also covers a formula's own
  // name given to its unnamed statements.
  for (int k = 0; k < lineCount; ++k) {
    if (PeriodCodeOfName(lines[std::size_t(k)].name.Str())) {
      SetError(FormulaText::kPeriodName, 0);
      return;
    }
  }
}

bool CFormularComputeParent::CompileStatement(int start, int length) {
  statementStart = start;
  // Shaping precedes checking because it adds the line and colon tokens and removes attributes,
  // which the operand count would otherwise refuse as empty segments after their commas.
  if (!LexStatement(start, length) || !ShapeStatement()) return false;
  if (CheckStatement() >= 0) return false;
  emitted_.clear();
  ConvertToPostfix(0, int(statement.size()) - 1);
  return AppendEmitted();
}

// The statement's code is the reverse of the emitted order.
bool CFormularComputeParent::AppendEmitted() {
  // ConvertToPostfix puts each operator before its operands, so reading backwards puts it after
  // them. "a-b" is emitted as - a b and stored as b a -; the right operand comes first and the
  // left one lies nearest the operator.
  const int count = int(emitted_.size());
  for (int j = 0; j < count; ++j) {
    const Emitted& e = emitted_[std::size_t(count - 1 - j)];
    if (programLength >= kMaxProgram) {
      FailAtToken(FormulaText::kFormulaTooLarge, e.tokenIndex);
      return false;
    }
    program[std::size_t(programLength)] = e.id;
    programArgumentCounts[std::size_t(programLength)] = e.arguments;
    ++programLength;
  }
  return true;
}

bool CFormularComputeParent::AddLine(const CString& name, int position, int* token) {
  if (lineCount >= kMaxLines) return FailInStatement(FormulaText::kTooManyLines, position);
  FormulaLine& line = lines[std::size_t(lineCount)];
  line.name = name;
  line.buffer.Allocate(line.series, barCount);
  // No values until its statement assigns it: a run that stops earlier leaves the line empty.
  line.series.begin = 0;
  line.series.end = -1;
  *token = T::kLine + lineCount++;
  // Lets later statements refer to the line by name. When several unnamed statements share the
  // formula's name, it finds the newest of their lines.
  ownNames_[name.Str()] = *token;
  return true;
}

bool CFormularComputeParent::ShapeStatement() {
  bool assignment = false, named = false;
  for (const StatementToken& t : statement) {
    assignment |= t.id == T::kAssign;
    named |= t.id == T::kColon;
    // Any statement counts, assignments too: the flag says whether the formula computes a distribution.
    if (t.id >= T::kDeployRef && t.id <= T::kDeployWin) usesDeploy = 1;
  }
  // An assignment leaves before statementIndex moves on, so only the other statements are
  // numbered.
  if (assignment) return true;
  ++statementIndex;
  if (!named) {
    CString name = linesTakeFormulaName ? formulaName : FormatString(u"l%d", statementIndex);
    // Two tokens are about to be put in front, so their room is tested before a line is taken.
    if (int(statement.size()) + 2 > kMaxStatementTokens)
      return FailInStatement(FormulaText::kFormulaTooLarge, 0);
    int token = 0;
    if (!AddLine(name, 0, &token)) return false;
    // Makes an unnamed "close" look like a named statement, so the later steps need no case of
    // their own for it.
    statement.insert(statement.begin(), {{token, 0}, {T::kColon, 0}});
  }
  // Line attributes apply to the statement's line and leave the statement with their comma.
  for (std::size_t k = 0; k < statement.size();) {
    const int id = statement[k].id;
    if (id < T::kStyleFirst || id > T::kAttributeLast) {
      ++k;
      continue;
    }
    ApplyAttribute(id);
    statement.erase(statement.begin() + std::ptrdiff_t(k));
    if (k > 0 && statement[k - 1].id == T::kComma) {
      statement.erase(statement.begin() + std::ptrdiff_t(k - 1));
      --k;
    }
  }
  return true;
}

void CFormularComputeParent::ApplyAttribute(int id) {
  // The statement index can pass the line table when statements only assign existing lines.
  if (statementIndex < 0 || statementIndex >= kMaxLines) return;
  FormulaLine& line = lines[std::size_t(statementIndex)];
  static constexpr COLORREF kNamedColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x0064FF,
                                               0xFF00FF, 0x000000, 0xFFFFFF, 0xFF00FF, 0xFFFF00};
  if (id <= T::kSellCase) {
    line.style = id - 9009;
    if (id == T::kBuyCase || id == T::kSellCase) line.style += 100;
  } else if (id >= T::kColourFirst && id < T::kColourFirst + 10) {
    line.colour = int(kNamedColours[id - T::kColourFirst]);
  } else if (id >= T::kColourLiteral && id < T::kColourLiteral + colourLiteralCount) {
    // "color" + h1..h6 reads blue, green, red: the first pair is the COLORREF's high byte.
    std::u16string_view hex = colourLiterals[std::size_t(id - T::kColourLiteral)].Str();
    // An empty view is passed when the literal is too short, because substr throws for a start
    // beyond the end.
    auto pair = [&](std::size_t at) { return HexByteOfText(hex.size() > at ? hex.substr(at) : std::u16string_view()); };
    // "ff0000" gives 0xFF0000, which is blue as a COLORREF; "0000ff" gives 255, red.
    line.colour = (pair(0) << 16) + (pair(2) << 8) + pair(4);
  } else if (id >= T::kLineThickFirst && id <= T::kLineThickLast) {
    line.width = id - 9299;
  } else if (id == T::kLineDot) {
    // Added to the width, not put in its place, so a thickness given before it is kept: the
    // default 1 becomes 101.
    line.width += 100;
  }
}

// ---- checks

int CFormularComputeParent::CheckStatement() {
  // Returns -1 when the statement is sound, else the index of the token at fault. Parentheses are
  // paired first, since the operand and function checks jump over groups through match_, as does
  // the conversion.
  const int n = int(statement.size());
  match_.assign(std::size_t(n), -1);
  std::vector<int> open;
  for (int k = 0; k < n; ++k) {
    const int id = statement[std::size_t(k)].id;
    if (id == T::kLeftParen) {
      open.push_back(k);
    } else if (id == T::kRightParen) {
      if (open.empty()) return FailAtToken(FormulaText::kUnopenedParen, k);
      // Both ends point at each other, so a group can be entered or skipped from either side;
      // other tokens keep -1.
      match_[std::size_t(k)] = open.back();
      match_[std::size_t(open.back())] = k;
      open.pop_back();
    }
  }
  if (!open.empty()) return FailAtToken(FormulaText::kUnclosedParen, open.front());

  if (int bad = CheckOperands(0); bad >= 0) return bad;
  // The whole statement was checked from 0; each "(" and "," starts a further segment, so nested
  // groups and separate arguments are covered too.
  for (int k = 0; k < n; ++k) {
    const int id = statement[std::size_t(k)].id;
    if (id != T::kLeftParen && id != T::kComma) continue;
    if (int bad = CheckOperands(k + 1); bad >= 0) return bad;
  }

  for (int k = 0; k < n; ++k) {
    const int id = statement[std::size_t(k)].id;
    if (id < T::kFunctionFirst || id > T::kFunctionLast) continue;
    if (id >= T::kReference) return FailAtToken(FormulaText::kReferenceUnsupported, k);
    if (k + 1 >= n || statement[std::size_t(k + 1)].id != T::kLeftParen)
      return FailAtToken(FormulaText::kFunctionWithoutParen, k);
    // Starts at one because a call without arguments has already been refused as an empty group.
    int arguments = 1;
    for (int j = k + 2; j < match_[std::size_t(k + 1)]; ++j) {
      const int inner = statement[std::size_t(j)].id;
      // Skips nested groups so that only the call's own commas count: "max(a,ma(b,5))" gives max
      // two arguments.
      if (inner == T::kLeftParen)
        j = match_[std::size_t(j)];
      else if (inner == T::kComma)
        ++arguments;
    }
    const bool ok = id == T::kPartLine ? (arguments % 2 == 1 && arguments <= ArgumentCountOf(id))
                                       : arguments == ArgumentCountOf(id);
    if (!ok) return FailAtToken(FormulaText::kWrongArgumentCount, k);
  }
  return -1;
}

// One segment: from `first` to the "," or the ")" that closes the group it lies in, or to the end.
// A segment must come to exactly one operand. Operands count +1, operators -1, a function 0 (its
// parenthesised group counts as the operand; the group's inside is a segment of its own).
int CFormularComputeParent::CheckOperands(int first) {
  // For "a+b" the balance runs 1, 0, 1 and passes. "a b" reaches 2 at b, an operator missing; "+a"
  // falls to -1 at once, an operand missing.
  const int n = int(statement.size());
  int balance = 0;
  for (int k = first; k < n; ++k) {
    const int at = k;  // the token a failure names: a group is named by its "("
    const int id = statement[std::size_t(k)].id;
    const bool parenFollows = k + 1 < n && statement[std::size_t(k + 1)].id == T::kLeftParen;
    if (id == T::kRightParen) {
      if (balance != 1) return FailAtToken(FormulaText::kEmptyGroup, k);
      return -1;
    }
    if (id == T::kComma) {
      if (balance != 1) return FailAtToken(FormulaText::kIllegal, k);
      return -1;
    }
    if (id == T::kLeftParen) {
      ++balance;
      // The group has already counted as one operand; jumping to its ")" leaves its inside to the
      // segment that starts after the "(".
      k = match_[std::size_t(k)];
    } else if (id > T::kAttributeLast || id == T::kZero) {
      ++balance;
    } else if (id < T::kFunctionFirst) {
      --balance;
    } else if (id <= T::kFunctionLast && !parenFollows) {
      // A reference string without "(" is an operand. So is a function without "(": the function
      // check then names the real fault.
      ++balance;
    }
    if (balance < 0) return FailAtToken(FormulaText::kOperandMissing, at);
    if (balance > 1) return FailAtToken(FormulaText::kOperatorMissing, at);
  }
  if (balance == 1) return -1;
  return FailAtToken(balance < 2 ? FormulaText::kOperandMissing : FormulaText::kOperatorMissing, n - 1);
}

// ---- conversion

void CFormularComputeParent::ConvertToPostfix(int first, int last) {
  // Works on tokens first to last, both included: outer parentheses are dropped, the operation
  // applied last is emitted, then its parts by recursion. An empty range emits nothing.
  auto id = [&](int k) { return statement[std::size_t(k)].id; };
  while (first < last && id(first) == T::kLeftParen && match_[std::size_t(first)] == last) ++first, --last;
  if (first > last) return;
  if (first == last) {
    emitted_.push_back({id(first), 0, first});
    return;
  }
  int depth = 0, root = -1, rootRank = 10;
  for (int k = first; k <= last; ++k) {
    if (id(k) == T::kLeftParen) ++depth;
    if (id(k) == T::kRightParen) --depth;
    if (depth != 0) continue;
    // Accepting an equal rank picks the rightmost operator, which groups from the left: "a-b-c"
    // splits at the second minus into "a-b" and "c".
    if (Rank(id(k)) <= rootRank) rootRank = Rank(id(k)), root = k;
  }
  if (root < 0) return;
  // Rank 8 as the lowest rank outside parentheses means no operator is left to split at, so the
  // range is a function call.
  if (rootRank == 8) {
    const int open = root + 1, close = open <= last ? match_[std::size_t(open)] : -1;
    if (close < 0) return;
    // Kept as an index, not a reference, because the recursion below appends to emitted_ and may
    // move its storage before the argument count is filled in.
    const std::size_t at = emitted_.size();
    emitted_.push_back({id(root), 0, root});
    int arguments = 0, argStart = open + 1;
    for (int k = open + 1; k <= close; ++k) {
      if (id(k) == T::kLeftParen) {
        k = match_[std::size_t(k)];
        continue;
      }
      // The closing parenthesis ends the last argument just as a comma ends the ones before it.
      if (id(k) != T::kComma && k != close) continue;
      ConvertToPostfix(argStart, k - 1);
      ++arguments;
      argStart = k + 1;
    }
    emitted_[at].arguments = arguments;
  } else if (rootRank < 8) {
    emitted_.push_back({id(root), 0, root});
    ConvertToPostfix(first, root - 1);
    ConvertToPostfix(root + 1, last);
  }
}
