// CFormularContent: one indicator formula as stored in the formula set file and the exchange files,
// registered in the K-line store's registry, run by CFormularCompute and edited by the formula dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Archive.h"
#include "platform/win/String.h"

// The optional style block: 72 bytes that no operation interprets; carried and written back as read.
struct FormulaStyleBlock {
  static constexpr int kSize = 72;
  FormulaStyleBlock();  // the defaults a record gets when it flags a block it lacks
  std::array<std::uint8_t, kSize> bytes{};
  bool operator==(const FormulaStyleBlock&) const = default;
};

// One parameter's value in each of the 16 period slots (slot j: the period kind at position j of
// the configuration's period table).
using FormulaPeriodRow = std::array<float, 16>;

class CFormularContent : public CObject {
 public:
  static constexpr int kMaxParams = 8;
  static constexpr int kLanguages = 3;
  static constexpr std::int32_t kNeverSaved = 33134999;  // `saveMarker`: never written to the user's set
  static const CRuntimeClass classCFormularContent;      // "CFormularContent", schema 1
  static CObject* CreateObject();

  CFormularContent();
  ~CFormularContent() override;
  CFormularContent(const CFormularContent&) = delete;
  CFormularContent& operator=(const CFormularContent&) = delete;

  const CRuntimeClass* GetRuntimeClass() const override { return &classCFormularContent; }

  // Reads or writes one record: the current layout when the layout switch is on, else the legacy
  // one. A short or inconsistent record, or a `paramCount` above 8, throws CArchiveException.
  void Serialize(CArchive& ar) override;
  void SerializeCurrent(CArchive& ar);
  void SerializeLegacy(CArchive& ar);

  // Copies the numeric block, the style block, the period table and the strings of the current
  // language from `source` (nothing when null); the per-language copies are not copied.
  void CopyFrom(const CFormularContent* source);
  // `paramCount` rows, row i holding paramDefault[i] in all 16 slots.
  void ResetPeriodParams();
  // Compiles the body without data and sets `usesDeploy` when it calls DEPLOYREF, DEPLOYSUM or
  // DEPLOYWIN; returns the flag.
  BYTE UpdateDeployFlag();

  // The stored content: every field the current layout writes (reserved bytes, style block, period
  // rows and per-language texts included); `overrideValue` is never stored and not compared.
  bool operator==(const CFormularContent& other) const;

  // Fields that other subsystems read under other names.
  bool IsEnabled() const;  // usable in some chart: a period slot 0-13 is enabled
  bool IsHidden() const { return false; }  // no record is hidden
  int GetType() const;     // 0 when usable on the tick or intraday chart (slot 0 or 1), else 1
  const CString& GetNotes() const { return explanation; }
  const CString& GetSecondText() const { return description; }
  // Whether the indicator strip lists the formula on its second tab (the user's own indicators).
  bool IsOnUserTab() const { return userTabFlag != 0; }
  void SetOnUserTab(bool on) { userTabFlag = on ? 1 : 0; }

  // --- The numeric block (written raw, 240 bytes, by the current layout).
  std::array<float, kMaxParams> paramMax{};
  std::array<float, kMaxParams> paramMin{};
  std::array<float, kMaxParams> paramDefault{};
  std::array<float, kMaxParams> spareValues{};
  std::array<float, kMaxParams> hLines{};  // reference lines; a value below -1e20 ends the list
  std::array<std::uint8_t, 8> reserved160{};
  std::array<std::uint8_t, 16> periodEnabled{};
  std::int32_t isSystem = 1;
  std::int32_t isCommon = 0;
  std::int32_t hasPassword = 0;
  BYTE onMainChart = 0;
  BYTE paramCount = 0;
  BYTE reserved198 = 0;
  BYTE hasStyleBlock = 0;
  std::array<std::uint8_t, 8> reserved200{};
  BYTE useOverride = 0;
  BYTE usesDeploy = 0;
  std::array<std::uint8_t, 2> reserved210{};
  std::int32_t saveMarker = 0;
  // The indicator strip's user-tab flag, in bytes that were reserved: records written before read 0.
  std::int32_t userTabFlag = 0;
  std::array<std::uint8_t, 20> reserved220{};

  std::unique_ptr<FormulaStyleBlock> styleBlock;
  std::vector<FormulaPeriodRow> periodParams;  // one row per parameter

  CString name;  // the registry key, compared case-sensitively
  CString password;
  CString description;  // current language
  std::array<CString, kLanguages> descriptionByLang;
  CString paramGuide;
  std::array<CString, kLanguages> paramGuideByLang;
  std::array<CString, kMaxParams> paramName;  // lower case
  CString body;
  CString explanation;
  std::array<CString, kLanguages> explanationByLang;
  CString foreignText;  // not empty: never exported
  CString lockedText;   // not empty: locked, never exported
  CString spareText1;
  CString spareText2;
  CString category;
  std::array<CString, kLanguages> categoryByLang;
  CString horizon;  // "长期", "中期" or "短期"
  CString spareText3;

  std::array<float, kMaxParams> overrideValue{};  // the values used while `useOverride` is 1

 private:
  void WriteNumericBlock(CArchive& ar) const;
  void ReadNumericBlock(CArchive& ar);
};

// The layout switch: on while a file in the current layout is read or any file is written. Every
// reader and writer sets it before it starts; the exchange files leave it on.
void SetFormulaLayoutCurrent(bool current);
bool IsFormulaLayoutCurrent();

// The parameter value a run uses: overrideValue[index] under `useOverride`; else the period row's
// value at the slot of `periodKind` (slot 0 when the kind is not in the configuration's table)
// while that row exists; else paramDefault[index]. 0 for an index outside 0..7 or a null record.
float GetFormulaParamValue(int index, int periodKind, const CFormularContent* record);
