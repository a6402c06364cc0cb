#include "web/WebPageDlg1.h"

#include "core/Config.h"
#include "platform/win/qt/DialogTemplate.h"
#include "web/WebMessage.h"

namespace {

DialogTemplate WebPageDlg1Template() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 849, 353};
  t.caption = u"消息中心";
  t.fontPoints = 8;
  return t;
}

}  // namespace

CWebPageDlg1::CWebPageDlg1() : CDHtmlDialog(kTemplateId, CString(), CString()) {
  RegisterDialogTemplate(kTemplateId, &WebPageDlg1Template);
}

CWebPageDlg1::~CWebPageDlg1() = default;

BOOL CWebPageDlg1::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  SetWindowText(u"消息中心");
  LoadReadIds();
  return TRUE;
}

void CWebPageDlg1::LoadReadIds() {
  if (!m_strReadIds.IsEmpty()) return;
  m_strAccount = CConfig::GetInstance()->GetAccountName();
  m_strReadIds = ReadLastReadIds(m_strAccount);
}

void CWebPageDlg1::RequestWebLogin(std::int64_t) {}

void CWebPageDlg1::RefreshLanguage() { SetWindowText(u"消息中心"); }
