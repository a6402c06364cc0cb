#include "shell/app/WebProtocolCommandLineInfo.h"

#include <memory>

#include "core/Aes.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/win/DebugOutput.h"

bool DecipherWebParam(const std::string& hex, std::string* text) {
  if (hex.empty() || hex.size() % 32 != 0) return false;
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  CAesHexDecoder decoder(std::make_unique<AES>(CWebProtocolCommandLineInfo::kParamKey));
  std::string plain = decoder.DecryptHex(hex);
  RemovePkcs7Padding(plain);
  while (!plain.empty() && plain.back() == '\n') plain.pop_back();
  *text = plain;
  return true;
}

CString MaskPasswordForLog(const CString& text) {
  CString out = text;
  int at = 0;
  while ((at = out.Find(u"pwd=", at)) >= 0) {
    at += 4;
    int end = out.Find(u'&', at);
    if (end < 0) end = out.GetLength();
    if (end > at) out = out.Left(at) + u"***" + out.Mid(end);
    at += 3;
  }
  return out;
}

void CWebProtocolCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last) {
  const CString argument = param ? CString(param) : CString();
  WriteLog(1, u"ParseParam...param=%s,flag=%d,last=%d", MaskPasswordForLog(argument), flag ? 1 : 0, last ? 1 : 0);
  if (argument.IsEmpty()) return;
  const CString prefix(kPrefix);
  if (argument.Left(prefix.GetLength()) != prefix) {
    OutputDebugStringW(u"**** Command Line Param ERROR.\r\n");
    return;
  }
  WriteLog(1, u"ParseParam... bRgsLogin");
  m_nLoginRequest = 1;
  CString rest = argument.Mid(prefix.GetLength());
  rest.TrimLeft(u'/');
  rest.TrimLeft(u'?');

  if (rest.Find(u'&') < 0) {
    WriteLog(1, u"ParseParam... before decrypt src=%s", rest);
    std::string plain;
    if (!DecipherWebParam(CStringToStdString(rest), &plain)) {
      // The argument is refused whole: the members stay as they were.
      WriteLog(1, u"ParseParam... the enciphered parameter is not whole hex blocks: ignored");
      m_nLoginRequest = !m_strLoginName.IsEmpty() && !m_strPassword.IsEmpty() ? 1 : 0;
      return;
    }
    rest = StdStringToCString(plain);
    WriteLog(1, u"ParseParam... after decrypt dst=%s", MaskPasswordForLog(rest));
    rest.Replace(u"&amp;", u"&");
  }

  // Items from the left; an empty item ends the walk, and a text without "&" is not examined.
  if (rest.Find(u'&') >= 0) {
    struct Field {
      const char16_t* prefix;
      CString* member;
    } fields[] = {{u"login_name=", &m_strLoginName}, {u"lang=", &m_strLanguage}, {u"account_type=", &m_strAccountType},
                  {u"token=", &m_strToken},          {u"pwd=", &m_strPassword}};
    int start = 0;
    while (start <= rest.GetLength()) {
      int end = rest.Find(u'&', start);
      if (end < 0) end = rest.GetLength();
      const CString item = rest.Mid(start, end - start);
      if (item.IsEmpty()) break;
      for (const Field& f : fields) {
        const int n = int(std::char_traits<char16_t>::length(f.prefix));
        if (item.Left(n) == f.prefix) {
          *f.member = item.Mid(n);
          break;
        }
      }
      start = end + 1;
    }
  }
  m_nLoginRequest = !m_strLoginName.IsEmpty() && !m_strPassword.IsEmpty() ? 1 : 0;
}
