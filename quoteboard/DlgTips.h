// CDlgTips: the tile host's one-line tip (template 454, a child without controls): shown at a
// rectangle for one second, then hidden, optionally telling its parent (0x401 kind 128).
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgTips : public CDialog {
 public:
  static constexpr UINT kTemplateId = 454;
  static constexpr UINT_PTR kHideTimer = 100;
  static constexpr UINT kShowMs = 1000;
  static constexpr int kHiddenKind = 128;
  static constexpr COLORREF kBackground = 0xA0D8E7;

  CDlgTips();
  // Creates the tip hidden as a child of `parent`.
  BOOL Create(CWnd* parent);
  // Stores the text; shows the tip for a second (or hides it at once).
  void Show(BOOL show, const CString& text, BOOL notifyParent);

  BOOL OnInitDialog() override { return TRUE; }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CString m_strText;
  int m_bNotifyParent = 0;

 private:
  void OnPaint();
};
