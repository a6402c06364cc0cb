// CDLgBindDemoAccount: the modal dialog (template 124) that lists the customer's demo accounts as
// radio buttons; the chosen one is proven in the password confirmation dialog and its bind result
// handed on to the parent (the trading controller), which then logs in to that account.
#pragma once

#include "controls/SkinRadioButton.h"
#include "login/dialogs/BindDialogBase.h"
#include "platform/win/qt/GdiPlus.h"

class CDLgBindDemoAccount : public CBindDialogBase {
 public:
  static constexpr UINT kTemplateId = 124;
  static constexpr int kSlotCount = 10;
  static constexpr UINT kFirstRadioId = 1500;
  static constexpr UINT kFirstRadioMsg = 1604;
  static constexpr UINT kTextPrompt = 64639;

  explicit CDLgBindDemoAccount(CWnd* parent = nullptr);
  ~CDLgBindDemoAccount() override;

  // Replaces the list with a copy of `accounts`; only the first ten get a radio button.
  void SetDemoList(const CustomerList& accounts);
  // Checks slot `id` - 1500 and unchecks every other; ids outside the shown slots do nothing.
  void SelectAccount(UINT id);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int mode = 0;
  CString m_strLoginAccount;
  CustomerList m_demoList;
  int m_nAccountCount = 0;  // the radio buttons shown (at most ten)
  CMySkinRadioButton m_radios[kSlotCount];

 protected:
  void OnConfirm() override;
  void OnBindResult(UINT message, int status, BindResult* record) override;
  void Layout() override;

 private:
  Gdiplus::Image* m_pRadioImages[4] = {};
};
