// Core's formula search on the hub: the registered formula set's names and descriptions.
#include <gtest/gtest.h>

#include "formula/FormulaSet.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/HubMarketData.h"

namespace {

CFormularContent* Formula(const CString& name, const CString& description) {
  auto* f = new CFormularContent;
  f->name = name;
  f->description = description;
  return f;
}

// The search matches any part of the name and minds the case: MA finds MA and EMA but not ma2. The
// result map is emptied even when the search fails, which is why it starts with a stale entry.
TEST(FormulaSeamTest, CollectFormulasSearchesTheRegisteredSet) {
  CHubMarketData seam;
  std::map<CString, CString> found = {{u"old", u"x"}};
  EXPECT_FALSE(seam.CollectFormulas(u"MA", found));  // no registry yet
  EXPECT_TRUE(found.empty());

  CFormulaRegistry registry;
  registry.AddFormula(Formula(u"MA", u"均线"));
  registry.AddFormula(Formula(u"EMA", u"指数平均"));
  registry.AddFormula(Formula(u"KDJ", u"随机指标"));
  registry.AddFormula(Formula(u"ma2", u"lower case"));
  SetFormulaSetRegistry(&registry);
  EXPECT_TRUE(seam.CollectFormulas(u"MA", found));
  EXPECT_EQ(found, (std::map<CString, CString>{{u"EMA", u"指数平均"}, {u"MA", u"均线"}}));
  EXPECT_FALSE(seam.CollectFormulas(u"XYZ", found));
  EXPECT_TRUE(found.empty());
  // The registry is a local object, so its global pointer is cleared before the object goes out of
  // scope.
  SetFormulaSetRegistry(nullptr);
}

}  // namespace
