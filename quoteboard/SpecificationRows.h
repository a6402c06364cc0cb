// BuildSpecificationRows: turns the JSON contract specification of one product into the label and
// value rows of the specification dialog, with the margin rows that depend on the account
// (currency, margin levels). The dialog calls it; the context answers what the account holds.
#pragma once

#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/wire/SessionRecords.h"

// What the rows need besides the JSON text.
class ISpecificationContext {
 public:
  virtual ~ISpecificationContext() = default;
  // Whether the account's margins come from the margin-level list.
  virtual bool UsesMarginLevels() = 0;
  // The symbol's margin-level records in the store's order.
  virtual std::vector<VRM2_SYMBOL_MARGIN_LEVEL> GetMarginLevels(int symbolId) = 0;
  virtual double ConvertUsdToAccountCurrency(double amount) = 0;
  virtual CString GetAccountCurrency() = 0;
  // The 24-bit type code of the product's dictionary entry; false when the dictionary lacks it.
  virtual bool GetDictionaryType(int productId, int* typeCode) = 0;
  // The today-deal-list time stamp (seconds since 1970).
  virtual __int64 GetDealListTime() = 0;
};

// The trading and market stores as the context.
ISpecificationContext& StoreSpecificationContext();

struct SpecificationRow {
  enum Kind {
    kPlain,
    kLevelMargin,  // the margin row of an account with margin levels (coloured value)
    kLevelHeader,  // the level table's header, a "|" split value
    kLevel,        // one margin level, a "|" split value
  };
  CString label;
  CString value;
  Kind kind = kPlain;
  // On a kLevelMargin row: the number of level rows below the header (0: no button).
  int levelCount = 0;
  bool operator==(const SpecificationRow&) const = default;
};

struct SpecificationSheet {
  bool valid = false;  // false: the text was no JSON object (no rows, no caption, no title)
  CString caption;
  CString title;
  std::vector<SpecificationRow> rows;
};

// The rows of the sheet in display order. A value of an unexpected JSON type counts as absent
// (0, "" or false); nothing in the text can make it fail.
SpecificationSheet BuildSpecificationRows(const std::string& json, int productId, ISpecificationContext& context);
