// CFormulaRegistry: the K-line store's registry of indicator formulas and the one door through which
// every chart computes an indicator (RunFormula). The K-line store owns it and lends it its lock; the
// formula set loader, the formula dialogs, the indicator strip and the charts call it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/MyCriticalSection.h"
#include "formula/FormularContent.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineBar.h"
#include "platform/win/String.h"

// One entry of FindFormulasByName: the formula's name and its second text (the description).
struct FormulaNameEntry {
  CString name;
  CString secondText;
};

class CFormulaRegistry {
 public:
  static constexpr int kMaxFoundNames = 50;

  // `storeLock` is the K-line store's lock, which every operation takes; null: the registry's own.
  explicit CFormulaRegistry(CMyCriticalSection* storeLock = nullptr);
  ~CFormulaRegistry();
  CFormulaRegistry(const CFormulaRegistry&) = delete;
  CFormulaRegistry& operator=(const CFormulaRegistry&) = delete;

  // The registry owns its records: a pointer it hands out stays valid until that name is replaced
  // or removed, or the list is emptied. Callers that keep a formula keep its name.

  // Takes `record` over and appends it, first destroying a registered record of the same name
  // (exact, case-sensitive comparison). Null is ignored.
  void AddFormula(CFormularContent* record);
  // The same on the list of pristine copies made when the set was loaded.
  void AddFormulaCopy(CFormularContent* record);
  // The first registered record named `name`, or null.
  CFormularContent* FindFormula(const CString& name) const;
  // The first registered record that is enabled and not hidden, or null.
  CFormularContent* GetFirstFormula() const;
  // True when a registered record is named `name` and `own` (the record being renamed) is not.
  bool FormulaNameExists(const CString& name, const CFormularContent* own) const;
  // Destroys the registered record named like `record`; false when there is none.
  bool RemoveFormula(const CFormularContent* record);
  // Adds name -> {name, description} to `out` for each registered record whose name contains
  // `text`, in registry order, until `out` holds 50 entries.
  void FindFormulasByName(const CString& text, std::map<CString, FormulaNameEntry>& out) const;

  // Both lists in registry order (stable: appends go to the end, replacements too).
  int GetFormulaCount() const;
  CFormularContent* GetFormulaAt(int index) const;
  int GetCopyCount() const;
  CFormularContent* GetCopyAt(int index) const;
  // Destroys every registered record (the copy list stays).
  void RemoveAllFormulas();
  // Destroys every pristine copy.
  void RemoveAllCopies();

  // The lock every operation takes (the store's, or the registry's own); a caller that walks a list
  // holds it for the whole walk.
  CMyCriticalSection& Lock() const { return *lock_; }

  // Runs the formula `name` over `bars` and copies its lines into `out`. `end` is the run's last bar
  // index (callers pass their bar count, so the run reaches one bar past the array: that bar, and
  // every bar at or past `barsHeld`, reads as a zero bar); `firstValid` the first bar with data;
  // `minBegin` the lowest index a line may begin at; `periodKind` the chart's period (0 for ticks
  // and minute points). Each line's values cover [begin, end) and are reused while their capacity
  // suffices. False, with `out` holding no lines, for a null bar array, an unknown name or a failed
  // run; false when a line cannot be copied (that line's begin is -1, the lines before it stay).
  bool RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind, int minBegin, int end,
                  int firstValid, IndicatorResultSet* out);

  // Runs started since the program began, by every registry.
  static std::int64_t GetRunCount();

 private:
  using List = std::vector<std::unique_ptr<CFormularContent>>;
  static void Add(List& list, CFormularContent* record);

  CMyCriticalSection ownLock_;
  CMyCriticalSection* lock_;
  List formulas_;
  List copies_;
};
