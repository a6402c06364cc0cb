// What the notice page and the message centre share: the in-memory form of one message of the web
// message service (MessageRecord), the per-account notice settings file, the reply files of each
// dialog, the two command addresses the pages use, and the checked readers of reply JSON.
// UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/qt/WndTypes.h"

namespace Json {
class Value;
}

// One message of the web message service; it owns its texts.
struct MessageRecord {
  std::int64_t dataid = 0;
  int unread = 0;          // 1 when the message was never listed before (message centre)
  std::string title;       // UTF-8
  std::string content;     // UTF-8 HTML, or an address beginning "http://"
  std::string timeText;
  std::string url;         // UTF-8
  int spare = 0;
  int column = 0;          // "type.column"
  int subcolumn = 0;       // "type.subcolumn" (message centre)
};

// A copy of a zero-terminated text; null gives "".
std::string DupString(const char* text);
// Empties the records (each owns its texts).
void FreeMessageRecords(std::vector<MessageRecord>& records);
// The program folder without its final separator.
CString GetModuleFolder();

// The addresses the pages use as commands: navigations to them never leave the dialog.
inline constexpr char16_t kWebCommandMarker[] = u"http://zkcommand";
inline constexpr char16_t kWebCloseMarker[] = u"http://zkclose";

// TRUE for an address that begins with "http://" or "https://" (any case): only such addresses are
// opened outside the program or followed as web pages.
bool IsHttpAddress(const CString& url);

// "<program folder>/config/webmsg_account.ini".
CString NoticeSettingsPath();
// The account's "LastReadId1", read whole (no length limit); "" when absent or unreadable.
CString ReadLastReadIds(const CString& account);

// A dialog's own reply files, config/webmsg.<window>.txt (lists) and config/webmsgD.<window>.txt
// (details): two dialogs never read each other's replies.
CString MessageListReplyPath(HWND window);
CString MessageDetailReplyPath(HWND window);
// The message centre's reply files, one per request: config/webmsg.<window>.<id>.txt (lists) and
// config/webmsgD.<window>.<id>.txt (details), so two requests under way never share a file.
CString MessageRequestReplyPath(HWND window, bool detail, int id);
// The whole reply file, which is deleted afterwards (a reply is read once); "" when missing.
std::string TakeMessageReply(const CString& path);
// The whole reply file; "" when it is missing or unreadable.
std::string ReadMessageReply(const CString& path);
// TRUE when the text begins with {"code":"success".
bool IsSuccessReply(const std::string& text);

// Query values as the web message service reads them: UTF-8, percent-encoded.
CString EncodeQueryValue(const CString& value);
// "zh_CN" for the text library's language type 0, "zh_TW" for every other.
CString QueryLanguageCode();

// Members of server JSON, read only after their type is checked: a member of another type reads
// as absent. Integers also from numeric text.
std::string JsonMemberText(const Json::Value& object, const char* name);
std::int64_t JsonMemberInt64(const Json::Value& object, const char* name);
bool JsonMemberTrue(const Json::Value& object, const char* name);
