// CDLGKeyAngel: the keyboard wizard (template 172), created once after the first login and
// deleted at exit. An empty dialog until the product lookup is built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDLGKeyAngel : public CDialog {
 public:
  static constexpr UINT kTemplateId = 172;

  CDLGKeyAngel();
  // Creates the wizard modeless from template 172 without a parent.
  BOOL CreateModeless();

  // Set when the wizard took an Enter that the hot-key routing must swallow once.
  int m_nSwallowEnter = 0;
};
