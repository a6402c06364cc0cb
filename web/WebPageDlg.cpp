/*
 * Runs the latest-notice dialog and the exchange with the version service. QueryLatestNotices
 * hides the page and asks for the list; when its download is reported, OnDownloadDone parses the
 * reply into m_records and asks for the first record's detail, whose reply goes to
 * ShowNoticeDetail. Request ids tell the answers apart, and the notice replies travel through
 * files named after the window. RequestVersionInfo and ReadVersionReply form a separate pair
 * joined by one fixed file. Closing hides the dialog, which is kept for the next notice.
 */
#include "web/WebPageDlg.h"

#include <json/json.h>

#include "trading/JsonReply.h"

#include <cstdlib>
#include <cstring>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/VersionNotesPage.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ShellOpen.h"
#include "web/NoticeDialogs.h"
#include "web/WebDlgResources.h"

namespace {

DialogTemplate WebPageDlgTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 393, 212};
  t.caption = u"最新公告";
  t.fontFace = u"MS Shell Dlg";
  t.fontPoints = 8;
  return t;
}

constexpr const char16_t* kReplyFile = u"config/MsgVersion.txt";
constexpr const char16_t* kNotesPage = u"updateInfo.html";
constexpr char kWebPageDlgSuccessMarker[] = "{\"code\":\"success\"";



// The window's caption in the list's language (the list follows Lexora's language type).
CString WebPageDlgCaption() {
  return CTextRes::GetInstance()->GetLangType() == 2 ? CString(u"Latest Notices") : CString(u"最新公告");
}

}  // namespace

CWebPageDlg::CWebPageDlg()
    : CDHtmlDialog(kTemplateId, LoadHtmlResource(kLatestNoticePageResource), u"file://" + GetModuleFolder() + u"/") {
  RegisterDialogTemplate(kTemplateId, &WebPageDlgTemplate);
}

CWebPageDlg::~CWebPageDlg() = default;

BOOL CWebPageDlg::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  if (IWebView* view = GetWebView()) view->SetSilent(true);
  // Replaces the template's size with 850 by 550 pixels; the zeros for the position are ignored.
  // CreateNoticeDialogs centres the window afterwards, by this size.
  SetWindowPos(nullptr, 0, 0, 850, 550, SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  SetWindowText(WebPageDlgCaption());
  BindClick(u"ButtonOK", [this] { CDialog::OnOK(); });
  BindClick(u"ButtonCancel", [this] { CDialog::OnCancel(); });
  // The box carries this id only in the markup of SkipCheckBoxHtml; in the built-in page it has
  // none.
  BindClick(u"zk_chk1", [this] { OnCheckSkipOldMsg(); });
  LoadNoticeSettings();
  return TRUE;
}

void CWebPageDlg::OnDocumentComplete(const CString&) {
  Document().RunScript(u"document.body.style.overflow = 'auto';");
}

WebLinkAction NoticeLinkPolicy(const CString& url) {
  // The markers begin like web addresses, so they are tested first; after the check below, the
  // close link would open in the browser. Find accepts them anywhere in the address, so a slash
  // added at the end does no harm.
  if (url.Find(kWebCommandMarker) >= 0 || url.Find(kWebCloseMarker) >= 0) return WebLinkAction::kHide;
  // Only an address that is itself a web address leaves the program; a local page that merely
  // mentions one in its query stays.
  if (!IsHttpAddress(url)) return WebLinkAction::kProceed;
  return WebLinkAction::kOpenOutside;
}

BOOL CWebPageDlg::OnBeforeNavigate(const CString& url) { return ApplyLinkAction(NoticeLinkPolicy(url), url); }

void CWebPageDlg::OnClose() { HideToParent(); }

LRESULT CWebPageDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == DownloadFinished) OnDownloadDone(wParam, lParam);
  if (msg == WM_CLOSE) {
    OnClose();
    return 0;
  }
  return CDHtmlDialog::WindowProc(msg, wParam, lParam);
}

void CWebPageDlg::Fetch(const CString& url, const CString& file, int id) {
  if (!m_pTask) m_pTask = std::make_unique<CHttpDownloadTask>();
  if (url.Left(7) != u"http://") m_pTask->StartPost(url, file, m_hWnd, 0, id);
  else m_pTask->StartGet(url, file, m_hWnd, id);
}

// Works on the page in the global slot and does nothing without one. The result is empty in every
// case; the answer arrives later by message.
CString CWebPageDlg::QueryLatestNotices() {
  CWebPageDlg* page = GetLatestNoticePage();
  if (!page) return CString();
  page->UpdateSkipCheckBox();
  page->ShowWindow(SW_HIDE);
  // This page's own reply files: an old reply is never read as the new one.
  DeleteFileW(MessageListReplyPath(page->m_hWnd).GetString());
  DeleteFileW(MessageDetailReplyPath(page->m_hWnd).GetString());
  CConfig* config = CConfig::GetInstance();
  // The braces and quotes of the JSON values cannot stand in an address as they are, hence the
  // encoding.
  const CString sort = EncodeQueryValue(u"{\"createtime\":-1}");
  const CString query = EncodeQueryValue(
      FormatString(u"{\"companyId\":%s,\"type.column\":\"4\",\"lang\":\"%s\",\"channel.PLOQ\":\"1\"}",
                   config->GetLoginCompanyId(), QueryLanguageCode()));
  const CString url = FormatString(u"%s/queryMsg/query?_limit=10&_skip=0&_doc=%s&_sort=%s",
                                   config->GetNewsRedirectUrl(), query, sort);
  page->Fetch(url, MessageListReplyPath(page->m_hWnd), kListRequestId);
  return CString();
}

void CWebPageDlg::OnDownloadDone(WPARAM wParam, LPARAM id) {
  if (wParam == 0) return;
  if (id == kListRequestId) {
    const std::string text = ReadMessageReply(MessageListReplyPath(m_hWnd));
    // A reply that passes this test but does not parse leaves no records, and then no detail is
    // asked for.
    if (IsSuccessReply(text)) ParseNoticeList(text.c_str());
    // The records of an earlier reply still count when this one failed.
    if (m_nNoticeCount > 0) RequestNoticeDetail(m_records[0].dataid);
    return;
  }
  // Apart from the constant, ids above 100 that are not full hundreds count as details: 101 and
  // 250 do, 200 does not.
  if (id == kDetailRequestId || (id > 100 && id % 100 != 0)) {
    const std::string text = ReadMessageReply(MessageDetailReplyPath(m_hWnd));
    if (IsSuccessReply(text)) ShowNoticeDetail(text.c_str());
  }
}

void CWebPageDlg::ParseNoticeList(const char* reply) {
  Json::Value root;
  const bool parsed = reply && ParseJsonReply(reply, reply + std::strlen(reply), &root) && root.isObject();
  const Json::Value data = parsed ? root["data"] : Json::Value();
  // Cleared even when parsing failed, so the records match the last reply given to this method.
  FreeMessageRecords(m_records);
  m_nNoticeCount = 0;
  const auto take = [this](const Json::Value& element) {
    // Only a JSON true counts; the text "true" or a missing member drops the message.
    if (!element.isObject() || !JsonMemberTrue(element, "isvalid")) return;
    MessageRecord r;
    r.content = DupString(JsonMemberText(element, "content").c_str());
    r.timeText = DupString(JsonMemberText(element, "updatetime").c_str());
    r.url = DupString(JsonMemberText(element, "url").c_str());
    r.title = DupString(JsonMemberText(element, "title").c_str());
    r.dataid = JsonMemberInt64(element, "dataid");
    r.column = 4;
    m_records.push_back(std::move(r));
  };
  // data may be a list or a single message; anything else leaves the records empty.
  if (data.isArray()) {
    for (const Json::Value& element : data) take(element);
  } else if (data.isObject()) {
    take(data);
  }
  m_nNoticeCount = int(m_records.size());
}

void CWebPageDlg::RequestNoticeDetail(std::int64_t dataid) {
  CConfig* config = CConfig::GetInstance();
  CString sid;
  std::int64_t signOnTime = 0;
  // The sid goes with this request; the list request carries none.
  config->GetWebToken(sid, signOnTime);
  const CString sort = EncodeQueryValue(u"{\"createtime\":-1}");
  // The whole id: message ids are 64-bit.
  const CString query = EncodeQueryValue(FormatString(u"{\"dataid\":%lld}", static_cast<long long>(dataid)));
  const CString url = FormatString(u"%s/queryMsg/query?_sid=%s&_limit=1&_skip=0&_doc=%s&_sort=%s",
                                   config->GetNewsRedirectUrl(), EncodeQueryValue(sid), query, sort);
  Fetch(url, MessageDetailReplyPath(m_hWnd), kDetailRequestId);
}

void CWebPageDlg::LoadNoticeSettings() {
  CConfig* config = CConfig::GetInstance();
  m_strAccount = config->GetAccountName();
  // A settings file that cannot be read gives the defaults.
  const bool readable = FileExists(NoticeSettingsPath());
  // The account name is the section, so each account has its own setting. It is loaded before
  // UpdateSkipCheckBox, which draws the box from it.
  m_nSkipOldMsg = readable ? int(GetPrivateProfileIntW(m_strAccount, u"SkipOldMsg", 0, NoticeSettingsPath())) : 0;
  UpdateSkipCheckBox();
  m_strLastReadId = readable ? ReadLastReadIds(m_strAccount) : CString();
}

CString SkipCheckBoxHtml(int languageType, int skip) {
  const CString box = skip ? u"<input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" checked />"
                           : u"<input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" />";
  const char16_t* label = languageType == 0   ? u"没有新消息时不再提示"
                          : languageType == 1 ? u"沒有新消息時不再提示"
                                              : u"Do not show when there is no new message";
  return u"<div> " + box + label + u"</div>";
}

CString CloseLinkHtml(int languageType) {
  const char16_t* label = languageType == 0 ? u"关闭" : languageType == 1 ? u"關閉" : u"Close";
  // NoticeLinkPolicy answers this address with kHide, so it works as a command and not as a page.
  return u"<a href=\"http://zkclose\">" + CString(label) + u"</a>";
}

void CWebPageDlg::UpdateSkipCheckBox() {
  const int language = CTextRes::GetInstance()->GetLangType();
  SetElementHtml(u"zk_text1", SkipCheckBoxHtml(language, m_nSkipOldMsg));
  SetElementHtml(u"zk_text2", CloseLinkHtml(language));
}

void CWebPageDlg::OnCheckSkipOldMsg() {
  // Flips the member instead of reading the box; the two agree because UpdateSkipCheckBox draws
  // the box from this member.
  m_nSkipOldMsg = m_nSkipOldMsg == 0 ? 1 : 0;
  WritePrivateProfileStringW(m_strAccount, u"SkipOldMsg", m_nSkipOldMsg ? u"1" : u"0", NoticeSettingsPath());
}

void CWebPageDlg::RefreshLanguage() {
  SetWindowText(WebPageDlgCaption());
  UpdateSkipCheckBox();
}

// Does not go through Fetch, which reports to this object's own window: here the answer goes to
// receiver, and this object may have no window at all.
void CWebPageDlg::RequestVersionInfo(HWND receiver) {
  CConfig::GetInstance();
  CString base, company;
  GetRealNewsRedirect(base, company);
  // Without a configured service there is nobody to ask: no request, no answer, no offer.
  if (base.IsEmpty()) return;
  CString url;
  url.Format(u"%s/queryVersion?plat_type_key=ploq2&company_id=%s", base, company);
  const CString file = GetAppDirectory() + kReplyFile;
  // The login window's copy asks from a worker of its own, on an object without a window.
  if (!m_pTask) m_pTask = std::make_unique<CHttpDownloadTask>();
  if (url.Left(7) != u"http://") m_pTask->StartPost(url, file, receiver, 0, kVersionRequestId);
  else m_pTask->StartGet(url, file, receiver, kVersionRequestId);
}

std::string WideToUtf8Buffer(const CString& text) { return text.ToUtf8(); }

void WriteVersionNotesPage(const CString& path, const CString& version, const CString& comment) {
  const CString page = BuildVersionNotesPage(CXmlDocument::EscapeText(version, true), comment,
                                             [](int) { return CString(u"\t\t\t\t "); });
  if (!AtomicWriteFile(path, WideToUtf8Buffer(page))) WriteLog(1, u"version notes page not written: %s", path);
}

// force is 0 on every failure, while version, comment and url are written only after all checks
// have passed.
BOOL ReadVersionReply(int id, CString& version, CString& comment, CString& url, int& force) {
  force = 0;
  if (id != CWebPageDlg::kVersionRequestId) return FALSE;
  const CString file = GetAppDirectory() + kReplyFile;
  if (!FileExists(file)) return FALSE;
  std::string text;
  const bool read = ReadWholeFile(file, text);
  // Removed before its content is judged, so a bad reply is not read a second time.
  DeleteFileW(file.GetString());
  // sizeof counts the closing zero, hence the 1: 17 characters are compared.
  if (!read || text.compare(0, sizeof(kWebPageDlgSuccessMarker) - 1, kWebPageDlgSuccessMarker) != 0) return FALSE;

  Json::Value reply;
  std::string errors;
  if (!ParseJsonReply(text, &reply, &errors) || !reply.isObject()) {
    WriteLog(1, u"version reply unreadable: %S", errors.c_str());
    return FALSE;
  }
  const Json::Value& data = reply["data"];
  if (!data.isObject()) return FALSE;
  const auto member = [&data](const char* name) {
    const Json::Value& v = data[name];
    return v.isString() ? v.asString() : std::string();
  };
  const std::string isForce = member("isForce");
  // isForce is read only as text: "1" gives 1, while a JSON number or text without a number leaves
  // 0.
  if (!isForce.empty()) force = std::atoi(isForce.c_str());
  version = CString::FromUtf8(member("version"));
  url = CString::FromUtf8(member("url"));
  CString notes = CString::FromUtf8(member("comment"));
  // The notes go into an HTML page, where a plain line break would show as a blank.
  notes.Replace(u"\r\n", u"<p/>");
  WriteVersionNotesPage(GetAppDirectory() + kNotesPage, version, notes);
  // The caller gets the name of the notes page, not the notes; a failed write is only logged and
  // does not change the result.
  comment = kNotesPage;
  return TRUE;
}
