/*
 * Gives the web dialogs their shared file names, reply reading, address checks and JSON access. A
 * request names its reply file after the window that asks, the download fills it, and the same
 * path function finds it again for reading; IsSuccessReply then decides whether the text is parsed
 * at all. The helpers keep no state of their own, and missing or mistyped input gives an empty,
 * zero or false value instead of an error.
 */
#include "web/WebMessage.h"

#include <json/json.h>

#include <cctype>
#include <cstdlib>
#include <cstdint>

#include "core/CommonHelpers.h"
#include "core/StringConvert.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"

std::string DupString(const char* text) { return text ? std::string(text) : std::string(); }

void FreeMessageRecords(std::vector<MessageRecord>& records) { records.clear(); }

CString GetModuleFolder() {
  CString dir = GetAppDirectory();
  while (!dir.IsEmpty() && (dir[dir.GetLength() - 1] == u'/' || dir[dir.GetLength() - 1] == u'\\'))
    dir = dir.Left(dir.GetLength() - 1);
  return dir;
}

bool IsHttpAddress(const CString& url) {
  CString head = url.Left(8);
  head.MakeLower();
  return head.Left(7) == u"http://" || head == u"https://";
}

CString NoticeSettingsPath() { return GetModuleFolder() + u"/config/webmsg_account.ini"; }

CString ReadLastReadIds(const CString& account) {
  if (!FileExists(NoticeSettingsPath())) return CString();
  return GetProfileStringValue(account, u"LastReadId1", CString(), NoticeSettingsPath());
}

CString MessageListReplyPath(HWND window) {
  return FormatString(u"%sconfig/webmsg.%I64d.txt", GetAppDirectory(),
                      static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)));
}

CString MessageDetailReplyPath(HWND window) {
  return FormatString(u"%sconfig/webmsgD.%I64d.txt", GetAppDirectory(),
                      static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)));
}

CString MessageRequestReplyPath(HWND window, bool detail, int id) {
  return FormatString(u"%sconfig/%s.%I64d.%d.txt", GetAppDirectory(), detail ? u"webmsgD" : u"webmsg",
                      static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)), id);
}

std::string TakeMessageReply(const CString& path) {
  std::string text = ReadMessageReply(path);
  // Deleted even when the read failed, so a leftover cannot pass for the answer to a later
  // request.
  DeleteFileW(path.GetString());
  return text;
}

std::string ReadMessageReply(const CString& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return std::string();
  // The reply is read as text: it ends at its first zero byte.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// Compares characters, not JSON: a blank after the colon or another first member makes it false.
bool IsSuccessReply(const std::string& text) { return text.rfind("{\"code\":\"success\"", 0) == 0; }

CString EncodeQueryValue(const CString& value) { return Utf8ToCString(UrlEncodeUtf8(value).c_str()); }

CString QueryLanguageCode() { return CTextRes::GetInstance()->GetLangType() == 0 ? u"zh_CN" : u"zh_TW"; }

std::string JsonMemberText(const Json::Value& object, const char* name) {
  // jsoncpp's operator[] with a name does not accept a text or a number; a member that is absent
  // reads as null and fails the type test below.
  if (!object.isObject()) return std::string();
  const Json::Value& v = object[name];
  return v.isString() ? v.asString() : std::string();
}

std::int64_t JsonMemberInt64(const Json::Value& object, const char* name) {
  if (!object.isObject()) return 0;
  const Json::Value& v = object[name];
  if (v.isInt64()) return v.asInt64();
  // Reads leading digits: "123" gives 123, text without a number gives 0.
  if (v.isString()) return std::strtoll(v.asCString(), nullptr, 10);
  return 0;
}

bool JsonMemberTrue(const Json::Value& object, const char* name) {
  if (!object.isObject()) return false;
  const Json::Value& v = object[name];
  return v.isBool() && v.asBool();
}
