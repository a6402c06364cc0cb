#include "shell/app/WebProtocolCommandLineInfo.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Aes.h"
#include "core/AesCipher.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "shell/frame/MainFrame.h"

namespace {

constexpr const char16_t* kPrefix = u"zkvrm2://rgs";
constexpr int kPrefixLength = 12;
constexpr const char16_t* kProtocol = u"zkvrm2";
constexpr const char16_t* kEntryGroup = u"Desktop Entry";

// The parameter after the prefix, without its leading "/" and then "?" characters.
CString ParameterAfterPrefix(const CString& arg) {
  CString rest = arg.Mid(kPrefixLength);
  rest.TrimLeft(u'/');
  rest.TrimLeft(u'?');
  return rest;
}

// Why an enciphered parameter cannot be deciphered, or null when it can: only whole 16-byte
// blocks of hex digits are (the decoder would otherwise drop a tail or read a non-hex digit as
// some byte without telling).
const char16_t* CheckEnciphered(const std::string& hex) {
  if (hex.size() % 2) return u"an odd number of hex digits";
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return u"a character that is no hex digit";
  if (hex.size() % 32) return u"a length that is not whole 16-byte blocks";
  return nullptr;
}

std::string WithoutTrailingLineFeeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The full path of an optional desktop tool found on PATH, or empty when it is not installed.
std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    const std::string dir = list.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = colon + 1;
  }
  return std::string();
}

}  // namespace

CString MaskCommandLineForLog(const CString& text) {
  if (text.Left(kPrefixLength) == kPrefix) {
    const CString rest = ParameterAfterPrefix(text);
    if (!rest.IsEmpty() && rest.Find(u'&') < 0) return text.Left(text.GetLength() - rest.GetLength()) + u"***";
  }
  CString out;
  int pos = 0;
  for (;;) {
    const int at = text.Find(u"pwd=", pos);
    if (at < 0) break;
    const int valueStart = at + 4;
    int valueEnd = text.Find(u'&', valueStart);
    if (valueEnd < 0) valueEnd = text.GetLength();
    out += text.Mid(pos, valueStart - pos);
    if (valueEnd > valueStart) out += u"***";
    pos = valueEnd;
  }
  return out + text.Mid(pos);
}

void CWebProtocolCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL last) {
  const CString arg = param ? CString(param) : CString();
  WriteLog(1, u"ParseParam...param=%s,flag=%d,last=%d", MaskCommandLineForLog(arg), flag ? 1 : 0, last ? 1 : 0);
  if (arg.IsEmpty()) return;
  if (arg.Left(kPrefixLength) != kPrefix) {
    OutputDebugStringW(u"**** Command Line Param ERROR.\r\n");
    return;
  }
  WriteLog(1, u"ParseParam... bRgsLogin");
  m_nLoginRequest = 1;
  CString text = ParameterAfterPrefix(arg);

  bool usable = true;
  if (text.Find(u'&') < 0) {
    WriteLog(1, u"ParseParam... before decrypt src=%s", u"***");
    const std::string hex = CStringToStdString(text);
    if (const char16_t* why = CheckEnciphered(hex)) {
      WriteLog(1, u"ParseParam... enciphered parameter ignored: %s", why);
      usable = false;
    } else {
      CAesHexDecoder decoder(std::make_unique<AES>(kWebParamKey));
      std::string plain = decoder.DecryptHex(hex);
      RemovePkcs7Padding(plain);
      text = StdStringToCString(WithoutTrailingLineFeeds(plain));
      WriteLog(1, u"ParseParam... after decrypt dst=%s", MaskCommandLineForLog(text));
      text.Replace(u"&amp;", u"&");
    }
  }

  // Items at "&", from the left; an empty item ends the walk, and a text without any "&" holds
  // no item at all.
  if (usable && text.Find(u'&') >= 0) {
    struct Field {
      const char16_t* prefix;
      CString CWebProtocolCommandLineInfo::*member;
    };
    static const Field kFields[] = {
        {u"login_name=", &CWebProtocolCommandLineInfo::m_strLoginName},
        {u"lang=", &CWebProtocolCommandLineInfo::m_strLanguage},
        {u"account_type=", &CWebProtocolCommandLineInfo::m_strAccountType},
        {u"token=", &CWebProtocolCommandLineInfo::m_strToken},
        {u"pwd=", &CWebProtocolCommandLineInfo::m_strPassword},
    };
    int pos = 0;
    for (;;) {
      const int amp = text.Find(u'&', pos);
      const CString item = amp < 0 ? text.Mid(pos) : text.Mid(pos, amp - pos);
      if (item.IsEmpty()) break;
      for (const Field& f : kFields) {
        const int n = int(std::char_traits<char16_t>::length(f.prefix));
        if (item.Left(n) == f.prefix) {
          this->*f.member = item.Mid(n);
          break;
        }
      }
      if (amp < 0) break;
      pos = amp + 1;
    }
  }
  m_nLoginRequest = !m_strLoginName.IsEmpty() && !m_strPassword.IsEmpty() ? 1 : 0;
}

BOOL CreateClassesRootKey(const CString& folder) {
  if (folder.IsEmpty()) return FALSE;
  CString path = folder;
  if (path[path.GetLength() - 1] != u'/') path += u'/';
  for (int i = 1; i < path.GetLength(); ++i) {
    if (path[i] != u'/') continue;
    const CString level = path.Left(i);
    if (!FolderExists(level) && !CreateDirectoryW(level) && !FolderExists(level)) return FALSE;
  }
  return TRUE;
}

BOOL WriteExpandString(const CString& entryPath, const CString& key, const CString& value) {
  return WritePrivateProfileStringW(kEntryGroup, key, value, entryPath);
}

int RegisterUrlProtocol(const CString& exePath) {
  if (exePath.IsEmpty()) return 0;
  const CString folder = GetXdgDataHome() + u"/applications";
  const CString entry = folder + u"/zkvrm2.desktop";
  if (FileExists(entry)) return 2;

  CString name;
  name.Format(u"%sProtocol", kProtocol);
  CString mime;
  mime.Format(u"x-scheme-handler/%s;", kProtocol);
  const CString configHome = GetXdgConfigHome();
  if (!CreateClassesRootKey(folder) || !CreateClassesRootKey(configHome)) return 0;

  // The entry is what marks the scheme as registered, so it takes its name only when every key
  // and the association are in place; a start that fails half-way leaves nothing that counts.
  const CString staging = entry + u".part";
  DeleteFileW(staging);
  const bool written = WriteExpandString(staging, u"Type", u"Application") &&
                       WriteExpandString(staging, u"Name", EscapeDesktopString(name)) &&
                       WriteExpandString(staging, u"Exec", FormatExecLine(exePath, u"%u")) &&
                       WriteExpandString(staging, u"Icon", EscapeDesktopString(MainIconPath())) &&
                       WriteExpandString(staging, u"MimeType", mime) &&
                       WriteExpandString(staging, u"NoDisplay", u"true") &&
                       // The scheme's default handler for this user.
                       WritePrivateProfileStringW(u"Default Applications", mime.Left(mime.GetLength() - 1),
                                                  u"zkvrm2.desktop", configHome + u"/mimeapps.list") &&
                       MoveFileW(staging, entry);
  if (!written) {
    DeleteFileW(staging);
    return 0;
  }

  // Desktops that keep a cache of the handlers learn of the new one when the tool is there.
  const std::string tool = FindTool("update-desktop-database");
  if (!tool.empty()) StartProgram(tool, {folder.ToUtf8()});
  return 1;
}
