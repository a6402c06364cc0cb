// CRenYiZhouqi: the custom period dialog (template 220). The user picks a unit (minutes, hours,
// days) and a count N within that unit's range; OK stores N in the configuration under the
// unit's period kind and answers IDOK, the kind in m_nPeriodKind for the chart to switch to.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/SpinButtonCtrl.h"

class CRenYiZhouqi : public CDialog {
 public:
  static constexpr UINT kTemplateId = 220;
  static constexpr UINT kCountEditId = 1000, kSpinId = 1079, kUnitComboId = 993, kLabelId = 2045;
  static constexpr UINT kOkMessage = 0x46F;

  // One unit of the combo box, in item order.
  struct Unit {
    UINT textId;
    int periodKind;
    int maxCount;
    int startCount;
  };
  static constexpr Unit kUnits[3] = {{4970, 16, 60, 10}, {4696, 17, 4, 2}, {4971, 15, 120, 5}};

  explicit CRenYiZhouqi(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  // The unit chosen: the spin's range and N follow it.
  void OnUnitChanged();

  int m_nCount = 10;
  CComboBox m_comboUnit;
  CSpinButtonCtrl m_spin;
  CPngButtonEx m_btnOk;
  CFont m_font;
  int m_nPeriodKind = 0;

 private:
  int SelectedUnit() const;
  void PlaceOkButton();
  HWND m_hTemplateOk = nullptr;
  CBrush m_brBackground;
};

void RegisterRenYiZhouqiTemplate();
