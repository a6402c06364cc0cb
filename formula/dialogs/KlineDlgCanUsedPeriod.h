// CKlineDlgCanUsedPeriod: the usable-period dialog (template 142) of the formula editor: one check
// box per formula period slot, which the caller sets before DoModal and reads back after IDOK.
// At least one period must stay checked.
#pragma once

#include <array>
#include <cstdint>

#include "formula/dialogs/FormulaPeriodSlots.h"
#include "platform/win/qt/Dialog.h"

class CKlineDlgCanUsedPeriod : public CDialog {
 public:
  static constexpr UINT kTemplateId = 142;
  // The check box of each slot.
  static constexpr std::array<UINT, kFormulaPeriodSlotCount> kCheckIds = {1031, 892, 1087, 895, 893, 887, 884,
                                                                          871,  1115, 873, 1136, 881, 862, 1137};

  explicit CKlineDlgCanUsedPeriod(CWnd* parent = nullptr);

  // Check value j = flags[j]; before DoModal.
  void SetPeriods(const std::uint8_t (&flags)[kFormulaPeriodSlotCount]);
  // flags[j] = the low byte of check value j; after DoModal answered IDOK.
  void GetPeriods(std::uint8_t (&flags)[kFormulaPeriodSlotCount]) const;

  BOOL OnInitDialog() override;
  // IDOK with at least one box checked; otherwise text 4709 and the dialog stays.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  std::array<int, kFormulaPeriodSlotCount> m_checks{};
};

void RegisterKlineDlgCanUsedPeriodTemplate();
