/*
 * Lists demo accounts as radio buttons and binds the one picked. SetDemoList has to run before the
 * dialog opens, because OnInitDialog creates the buttons from the stored count. A click arrives as
 * a message whose offset is the slot, and the slot leads back to a customer number in the list.
 * OnConfirm runs the password dialog with this window as parent, and the result it posts comes
 * back through OnBindResult.
 */
#include "login/dialogs/DlgBindDemoAccount.h"

#include <algorithm>
#include <memory>

#include "controls/ColorManager.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "login/dialogs/DlgConfirmPwd.h"

namespace {
DialogTemplate BindDemoTemplate() { return BindDialogTemplate(false); }
constexpr UINT kBindDemoRadioImages[4] = {463, 464, 461, 462};
constexpr int kBindDemoButtonTextEntry = 93;
constexpr int kBindDemoBackgroundEntry = 48;
constexpr int kBindDemoTextEntry = 89;
}  // namespace

CDLgBindDemoAccount::CDLgBindDemoAccount(CWnd* parent) : CBindDialogBase(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &BindDemoTemplate);
}

// The radio buttons share these four images, so they are freed once here and not per button.
CDLgBindDemoAccount::~CDLgBindDemoAccount() {
  for (Gdiplus::Image*& image : m_pRadioImages) {
    delete image;
    image = nullptr;
  }
}

void CDLgBindDemoAccount::SetDemoList(const CustomerList& accounts) {
  m_demoList = accounts;
  // This cap bounds the indexes into m_radios and m_demoList. Twelve accounts give ten buttons and
  // a log line naming 2 left out, while the list keeps all twelve.
  m_nAccountCount = int(std::min<size_t>(accounts.size(), kSlotCount));
  if (accounts.size() > size_t(kSlotCount))
    WriteLog(1, u"[realdemo] bind demo: %d demo accounts left out", int(accounts.size()) - kSlotCount);
}

BOOL CDLgBindDemoAccount::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strPrompt = LoadTextRes(kTextPrompt);
  for (int i = 0; i < 4; ++i)
    if (!m_pRadioImages[i]) LoadPngResource(kBindDemoRadioImages[i], &m_pRadioImages[i]);
  const COLORREF background = CColorManager::GetInstance()->GetColor(kBindDemoBackgroundEntry);
  for (int i = 0; i < m_nAccountCount; ++i) {
    CMySkinRadioButton& radio = m_radios[i];
    const CString number = StdStringToCString(m_demoList[size_t(i)].customerNumber);
    // The owner-drawn button style is child, visible, clipping, multi-line and bottom-aligned.
    radio.Create(number, CRect(0, 0, 130, 30), this, kFirstRadioId + UINT(i), kFirstRadioMsg + UINT(i));
    for (int s = 0; s < 4; ++s) radio.m_pStateImages[s] = m_pRadioImages[s];
    radio.m_clrBase = background;
    // The label in the dialog's text colour, readable in both skins.
    radio.m_clrText = CColorManager::GetInstance()->GetColor(kBindDemoTextEntry);
    radio.m_nState = CMySkinRadioButton::kUnchecked;
  }
  // The last argument grows by the 30 pixel row pitch that Layout uses: three accounts give 220.
  InitLook(kBindDemoButtonTextEntry, 350, 30 * m_nAccountCount + 130);
  return TRUE;
}

void CDLgBindDemoAccount::Layout() {
  CBindDialogBase::Layout();
  CRect client;
  GetClientRect(&client);
  // In a client 350 wide, slot 2 lands at (110, 110).
  for (int i = 0; i < m_nAccountCount; ++i)
    if (m_radios[i].m_hWnd) m_radios[i].MoveWindow((client.Width() - 130) / 2, 50 + 30 * i, 130, 30, TRUE);
}

void CDLgBindDemoAccount::SelectAccount(UINT id) {
  if (id < kFirstRadioId || id >= kFirstRadioId + UINT(kSlotCount)) return;
  const int chosen = int(id - kFirstRadioId);
  for (int i = 0; i < m_nAccountCount; ++i) {
    CMySkinRadioButton& radio = m_radios[i];
    if (!radio.m_hWnd) continue;
    if (i == chosen) {
      radio.SetCheck(TRUE);
    } else if (radio.m_nState == CMySkinRadioButton::kChecked || radio.m_nState == CMySkinRadioButton::kCheckedLocked) {
      radio.SetCheck(FALSE);
      radio.Invalidate(FALSE);
    }
  }
}

BOOL CDLgBindDemoAccount::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg >= kFirstRadioMsg && msg < kFirstRadioMsg + UINT(kSlotCount)) {
    // Message 1606 becomes id 1502, which SelectAccount turns into slot 2.
    SelectAccount(kFirstRadioId + (msg - kFirstRadioMsg));
    *result = 0;
    return TRUE;
  }
  return CBindDialogBase::OnWndMsg(msg, wParam, lParam, result);
}

void CDLgBindDemoAccount::OnConfirm() {
  CString chosen;
  for (int i = 0; i < m_nAccountCount; ++i) {
    const int state = m_radios[i].m_nState;
    if (state == CMySkinRadioButton::kChecked || state == CMySkinRadioButton::kCheckedLocked) {
      chosen = StdStringToCString(m_demoList[size_t(i)].customerNumber);
      break;
    }
  }
  // With no button checked the dialog stays open and nothing is sent.
  if (chosen.IsEmpty()) return;
  CDlgConfirmPwd confirm(this);
  confirm.mode = mode;
  confirm.SetLoginName(m_strLoginAccount);
  confirm.SetAccount(chosen);
  // Decides whether the password is first tried on the login account; the flag below makes the
  // reported account the demo one.
  confirm.verifyLoginFirst = IsLoginFirstMode(mode) ? TRUE : FALSE;
  confirm.reportLoginAccount = FALSE;
  // Must follow SetAccount, since the prompt is formatted at once from the stored account.
  confirm.SetPromptMode(2);
  confirm.DoModal();
}

void CDLgBindDemoAccount::OnBindResult(UINT, int status, BindResult* received) {
  // Only the confirmation dialog's success comes here (its failures stay in it).
  std::unique_ptr<BindResult> record(received);
  // A failure leaves this dialog open for another choice; the record is freed on every path.
  if (status != 0) return;
  if (record) PostCopyToParent(WM_BIND_DEMO_RESULT, *record);
  EndDialog(IDOK);
}
