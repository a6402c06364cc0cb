// The lexer of CFormularComputeParent: one statement of the prepared text into token ids.
#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/FormulaTexts.h"
#include "formula/FormularComputeParent.h"
#include "platform/win/CrtNumbers.h"

namespace T = FormulaToken;
namespace E = FormulaText;

namespace {

int ClassOf(char16_t ch) { return FormulaKeywordTable::CharClassOf(ch); }

// Clamps first, since a cast from outside the int32 range is undefined: 3000000000 gives
// 2147483647. The first test is a negated comparison so that a NaN, which fails every comparison,
// takes that branch too.
std::int32_t TruncateToInt32(double v) {
  if (!(v > double(std::numeric_limits<std::int32_t>::min()))) return std::numeric_limits<std::int32_t>::min();
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(v);
}

}  // namespace

bool CFormularComputeParent::AddToken(int id, int position) {
  if (int(statement.size()) >= kMaxStatementTokens) return FailInStatement(E::kFormulaTooLarge, position);
  statement.push_back({id, position});
  return true;
}

// Opens a span as blank; the routine that recognises the token then sets its kind through
// SetSpanKind. `position` counts from the start of the whole text, while errors are placed within
// the statement, hence the subtraction.
bool CFormularComputeParent::BeginSpan(int position) {
  if (!collectTokenKinds) return true;
  if (!tokenSpans) tokenSpans = std::make_unique<TokenSpan[]>(kMaxTokenSpans);
  if (tokenSpanCount >= kMaxTokenSpans) return FailInStatement(E::kFormulaTooLarge, position - statementStart);
  tokenSpans[std::size_t(tokenSpanCount++)] = {kSpanBlank, position};
  return true;
}

void CFormularComputeParent::SetSpanKind(TokenSpanKind kind) {
  if (collectTokenKinds && tokenSpanCount > 0) tokenSpans[std::size_t(tokenSpanCount - 1)].kind = kind;
}

// Each pass opens a span and hands `i` to a routine that moves it past what it consumed; the first
// failure ends the statement. Only the token list is cleared here: the counts of constants,
// variables and texts run on, so numbering continues from the statement before.
bool CFormularComputeParent::LexStatement(int start, int length) {
  statement.clear();
  statementStart = start;
  const char16_t* s = text.GetString() + start;
  int i = 0;
  while (i < length) {
    if (!BeginSpan(start + i)) return false;
    bool ok = true;
    switch (ClassOf(s[i])) {
      case kCharBlank:
        ++i;
        break;
      case kCharBrace:
        return FailInStatement(E::kIllegal, i);
      case kCharNumber:
        ok = LexNumber(s, length, i);
        break;
      case kCharOperator:
        ok = LexOperator(s, length, i);
        break;
      case kCharReference:
        ok = LexQuoted(s, length, i, true);
        break;
      case kCharText:
        ok = LexQuoted(s, length, i, false);
        break;
      default:
        ok = LexName(s, length, i);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool CFormularComputeParent::LexNumber(const char16_t* s, int length, int& i) {
  int j = i;
  while (j < length && ClassOf(s[j]) == kCharNumber) ++j;
  if (j - i > kMaxNumberLength) return FailInStatement(E::kFormulaTooLarge, i);
  // Blank-filled with the zero in the last slot, so even a number of kMaxNumberLength characters
  // is followed by a blank and a terminator.
  char16_t buffer[kMaxNumberLength + 2];
  std::fill(std::begin(buffer), std::end(buffer), u' ');
  std::copy(s + i, s + j, buffer);
  buffer[kMaxNumberLength + 1] = 0;
  // Stops at the first character it cannot use: "1.2.3" reads 1.2.
  const double value = wcstod(buffer, nullptr);
  const bool hasPoint = std::find(s + i, s + j, u'.') != s + j;
  if (hasPoint && floatCount >= kMaxFloats) return FailInStatement(E::kTooManyFloats, i);
  if (!hasPoint && integerCount >= kMaxIntegers) return FailInStatement(E::kTooManyIntegers, i);
  // The count is both part of the id and the index of the stored value, so it rises only after
  // AddToken succeeds: with two floats held, the next gets 12002 and goes to floatConstants[2].
  if (!AddToken(hasPoint ? T::kFloat + floatCount : T::kInteger + integerCount, i)) return false;
  if (hasPoint)
    floatConstants[std::size_t(floatCount++)] = float(value);
  else
    integerConstants[std::size_t(integerCount++)] = TruncateToInt32(value);
  SetSpanKind(kSpanNumber);
  i = j;
  return true;
}

bool CFormularComputeParent::LexName(const char16_t* s, int length, int& i) {
  int j = i;
  while (j < length && (ClassOf(s[j]) == kCharName || ClassOf(s[j]) == kCharNumber)) ++j;
  const std::u16string_view name(s + i, std::size_t(j - i));
  int next = j;
  while (next < length && ClassOf(s[next]) == kCharBlank) ++next;
  const bool colonFollows = next < length && s[next] == u':';
  const bool firstToken = statement.empty();

  // The lookup comes before the colour literal test because "coloryellow" has 11 characters too
  // and would pass as a literal. A keyword before a colon gets through here; LexOperator refuses
  // it on reading the colon.
  if (int id = FindName(name)) {
    SetSpanKind(kSpanKnownName);
    // Parameters, variables and lines are defined once.
    if (colonFollows && firstToken && id > 9999) return FailInStatement(E::kNameDefined, i);
    if (!AddToken(id, i)) return false;
  } else if (colonFollows && firstToken) {
    SetSpanKind(kSpanDefinedName);
    if (int(name.size()) > kMaxNameLength) return FailInStatement(E::kNameTooLong, i);
    // A colon as the last character would define nothing; refusing it also keeps s[next + 1] below
    // inside the statement.
    if (next == length - 1) return FailInStatement(E::kColonAtEnd, i);
    const CString defined(name);
    int token = 0;
    if (s[next + 1] == u'=') {
      if (variableCount >= kMaxVariables) return FailInStatement(E::kTooManyVariables, i);
      FormulaSlot& v = variables[std::size_t(variableCount)];
      v.name = defined;
      v.buffer.Allocate(v.series, barCount);
      v.series.begin = 0;  // no values until assigned
      v.series.end = -1;
      token = T::kVariable + variableCount++;
      ownNames_[defined.Str()] = token;
    } else if (!AddLine(defined, i, &token)) {
      return false;
    }
    if (!AddToken(token, i)) return false;
  } else if (name.size() == 11 && name.substr(0, 5) == u"color") {
    SetSpanKind(kSpanLiteral);
    if (colourLiteralCount >= kMaxColourLiterals) return FailInStatement(E::kFormulaTooLarge, i);
    if (!AddToken(T::kColourLiteral + colourLiteralCount, i)) return false;
    colourLiterals[std::size_t(colourLiteralCount++)] = CString(name.substr(5));
  } else {
    FailInStatement(E::kUndefinedName, i);
    errorLength = j - i;  // the editor names and selects the word
    return false;
  }
  i = j;
  return true;
}

bool CFormularComputeParent::LexOperator(const char16_t* s, int length, int& i) {
  SetSpanKind(kSpanOperator);
  const char16_t ch = s[i];
  std::u16string op(1, ch);
  // These five may pair with the character right after them, so the statement must not end on one.
  // Blanks are not skipped: "> =" is read as two operators.
  if (std::u16string_view(u"!:<=>").find(ch) != std::u16string_view::npos) {
    if (i == length - 1) return FailInStatement(E::kOperatorIncomplete, i);
    const char16_t next = s[i + 1];
    // Only "><" and "<>" may end in an angle bracket, and both give 4009; ">>" and "=>" are
    // refused.
    if (next == u'<' || next == u'>') {
      if (!((ch == u'>' && next == u'<') || (ch == u'<' && next == u'>')))
        return FailInStatement(E::kInvalidOperatorPair, i);
      op += next;
    } else if (next == u'=') {
      if (ch == u'=') return FailInStatement(E::kInvalidOperatorPair, i);
      op += next;
    } else if (ch == u'!') {
      return FailInStatement(E::kOperatorIncomplete, i);
    }
  }
  const int id = keywords_->FindKeyword(op);
  if (!id) return FailInStatement(E::kIllegal, i);
  const int previous = statement.empty() ? 0 : statement.back().id;

  // ":" must follow the token of a line and ":=" that of a variable. After "ma" the previous id is
  // 8040, inside 8000-9900, so the error speaks of a keyword.
  if (id == T::kColon || id == T::kAssign) {
    const bool ok = id == T::kColon ? previous >= T::kLine && previous < T::kLine + lineCount
                                    : previous >= T::kVariable && previous < T::kVariable + variableCount;
    if (!ok) return FailInStatement(previous >= 8000 && previous <= 9900 ? E::kColonAfterKeyword : E::kColonAfterNonName, i);
  }
  if (id == T::kPlus || id == T::kMinus) {
    // A sign: "-X" is read as "0 - X". Any comparison may precede it, "<>" included.
    if (statement.empty() || previous == T::kLeftParen || previous == T::kComma ||
        (previous >= T::kColon && previous <= T::kNotEqual)) {
      // The zero gives the right order because a sign ranks 5 by id / 1000, tighter than the
      // comparisons at 4: "A>-1" is read as A > (0 - 1).
      if (!AddToken(T::kZero, i)) return false;
    } else if (id == T::kMinus && (previous == T::kTimes || previous == T::kDivide)) {
      // A zero here would change the value, since "*" binds tighter than "-": 6*0-2 is -2, but
      // 6*-2 is -12. So the operator already in the list becomes the combined one, and the sign
      // adds no token.
      statement.back().id = previous == T::kTimes ? T::kTimesMinus : T::kDivideMinus;
      i += 1;
      return true;
    }
  }
  if (!AddToken(id, i)) return false;
  i += int(op.size());
  return true;
}

// Keeps the blanks between the quotes but leaves out the other kind of quote mark: a'b between
// double quotes is stored as ab. An unclosed string is reported at its opening quote, a brace at
// its own position.
bool CFormularComputeParent::LexQuoted(const char16_t* s, int length, int& i, bool reference) {
  SetSpanKind(kSpanLiteral);
  const char16_t quote = reference ? u'"' : u'\'';
  const char16_t dropped = reference ? u'\'' : u'"';
  const int count = reference ? referenceCount : textCount;
  if (count >= (reference ? kMaxReferences : kMaxTexts)) return FailInStatement(E::kFormulaTooLarge, i);
  CString content;
  int j = i + 1;
  for (; j < length && s[j] != quote; ++j) {
    if (ClassOf(s[j]) == kCharBrace) return FailInStatement(E::kIllegal, j);
    if (s[j] != dropped) content.AppendChar(s[j]);
  }
  if (j >= length) return FailInStatement(reference ? E::kUnclosedReference : E::kUnclosedText, i);
  if (!AddToken(reference ? T::kReference + count : T::kText + count, i)) return false;
  if (reference)
    references[std::size_t(referenceCount++)] = content;
  else
    texts[std::size_t(textCount++)] = content;
  i = j + 1;
  return true;
}
