/*
 * Turns failure codes into display text by looking for known codes and loading the matching
 * language resource. The two code-based functions search for parts of the code, so extra
 * characters around a known code do not prevent a match.
 */
#include "login/websvc/AccountErrorText.h"

#include "core/HttpClient.h"
#include "core/LangPublic.h"
#include "core/StringConvert.h"

namespace {

constexpr UINT kTextBadReply = 26057;
constexpr UINT kTextNetworkError = 26264;
constexpr UINT kTextTooFrequent = 64648;

bool Holds(const std::string& code, const char* part) { return code.find(part) != std::string::npos; }

CString WithCode(UINT textId, const std::string& code) {
  return FormatString(u"%s(%s)", LoadTextRes(textId), StdStringToCString(code));
}

}  // namespace

// The 3000 is added in both cases: a transfer result of 7 shows as 3007.
std::string FormatNetworkErrorText(int transferResult) {
  // A reply too large to be any real answer is an unreadable reply, not a network failure.
  if (transferResult == CHttpClient::kReplyTooLarge)
    return CStringToStdString(FormatString(u"%s(%d)", LoadTextRes(kTextBadReply), transferResult + 3000));
  return CStringToStdString(FormatString(u"%s(%d)", LoadTextRes(kTextNetworkError), transferResult + 3000));
}

CString GetWebServiceErrorText(const std::string& code, const std::string& message) {
  // Tested first, so a code holding both patterns counts as 1026.
  if (Holds(code, "1026")) return WithCode(kTextTooFrequent, code);
  if (Holds(code, "NOT JSON FORMAT DATA")) return FormatString(u"%s(-1001)", LoadTextRes(kTextBadReply));
  return FormatString(u"%s %s", StdStringToCString(message), StdStringToCString(code));
}

CString GetAccountErrorText(const std::string& code, const std::string& message) {
  static const struct {
    const char* code;
    UINT text;
  } kRows[] = {
      {"RA0001", 64645}, {"RA0002", 64687}, {"RA0003", 64681},
      {"RA0004", 64684}, {"RA0005", 64690}, {"RA0007", kTextTooFrequent},
  };
  for (const auto& row : kRows)
    if (Holds(code, row.code)) return WithCode(row.text, code);
  // "0" must match exactly here, unlike the table's codes; with an empty message it falls through
  // to the unreadable-reply text.
  if (code == "0" && !message.empty()) return StdStringToCString(message);
  return LoadTextRes(kTextBadReply);
}
