// vrm2_formula_setgen <formulas.json> <output>: writes the default formula set from its text source
// with the set writer of the terminal. Every formula must compile, or the build stops here.
#include <json/json.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "formula/FormulaSet.h"
#include "formula/FormularComputeParent.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

// Slots of the reference-line list that a formula does not use hold this value (about -1e21).
const float kNoLevel = std::bit_cast<float>(0xE258D727u);

// Returns the exit code, so main can report and stop in one statement.
int Fail(const std::string& what) {
  std::fprintf(stderr, "vrm2_formula_setgen: %s\n", what.c_str());
  return 1;
}

CString Text(const Json::Value& v) { return CString::FromUtf8(v.asString()); }

// The three language texts of `v` (an array of three strings); empty when absent.
bool Languages(const Json::Value& v, std::array<CString, 3>& out) {
  // Absence is no error and leaves out untouched; main tests the category for null itself because
  // that one is required.
  if (v.isNull()) return true;
  if (!v.isArray() || v.size() != 3) return false;
  for (Json::ArrayIndex l = 0; l < 3; ++l) out[l] = Text(v[l]);
  return true;
}

// Compiles the body with the record's parameters, as a run would; the error as text, or "".
std::string CompileError(const CFormularContent& r) {
  // Declared before the compute object, which receives its address, so the bar outlives it.
  KLineBar bar;
  bar.intVolume = -1;
  CFormularComputeParent check(0, 0, &bar, r.body);
  // The parameters go in before Compile, as the body may refer to them by name.
  for (int i = 0; i < r.paramCount; ++i)
    if (check.AddParameter(r.paramName[std::size_t(i)], r.paramDefault[std::size_t(i)]) != 0)
      return "parameter " + r.paramName[std::size_t(i)].ToUtf8() + " cannot be added";
  check.Compile();
  if (check.errorPosition == -1) return std::string();
  return "error " + std::to_string(check.errorTextId) + " at " + std::to_string(check.errorPosition);
}

}  // namespace

// Builds and checks one record per formula and stops at the first fault. The output is written
// after the loop, so a faulty formula leaves an existing output file as it was.
int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: vrm2_formula_setgen <formulas.json> <output>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Fail(errors);

  const Json::Value& categories = root["categories"];
  CFormulaRegistry registry;
  std::set<std::string> names;
  for (const Json::Value& f : root["formulas"]) {
    const std::string name = f["name"].asString();
    // The insert reports false for a name already seen, which catches repeats in the same step
    // that records the name.
    if (name.empty() || !names.insert(name).second) return Fail("missing or repeated name " + name);
    auto record = std::make_unique<CFormularContent>();
    CFormularContent& r = *record;
    r.name = CString::FromUtf8(name);
    r.isSystem = 1;
    r.onMainChart = f["mainChart"].asBool() ? 1 : 0;
    r.isCommon = f["common"].asBool() ? 1 : 0;

    const Json::Value& params = f["params"];
    // Checked before the count is narrowed to a byte and used to index the parameter arrays.
    if (params.size() > CFormularContent::kMaxParams) return Fail(name + ": more than 8 parameters");
    r.paramCount = BYTE(params.size());
    for (Json::ArrayIndex i = 0; i < params.size(); ++i) {
      // A parameter is an array of name, minimum, maximum and default: ["N", 1, 100, 5] is stored
      // as n with bounds 1 to 100 and default 5.
      const Json::Value& p = params[i];
      CString paramName = Text(p[0]);
      paramName.MakeLower();
      r.paramName[i] = paramName;
      r.paramMin[i] = p[1].asFloat();
      r.paramMax[i] = p[2].asFloat();
      r.paramDefault[i] = p[3].asFloat();
      // Both bounds are allowed values: with 1 to 100, a default of 1 passes and 0 stops the
      // build.
      if (!(r.paramMin[i] <= r.paramDefault[i] && r.paramDefault[i] <= r.paramMax[i]))
        return Fail(name + ": default of " + paramName.ToUtf8() + " outside its bounds");
    }
    r.overrideValue = r.paramDefault;
    r.ResetPeriodParams();

    const Json::Value& levels = f["levels"];
    if (levels.size() > 7) return Fail(name + ": more than 7 reference lines");
    // Every slot is marked unused first, then the given levels overwrite the front: [20, 80] fills
    // slots 0 and 1. A level of 0 thus stays distinct from an unused slot.
    r.hLines.fill(kNoLevel);
    for (Json::ArrayIndex i = 0; i < levels.size(); ++i) r.hLines[i] = levels[i].asFloat();

    // An unknown category name yields null, which the test below refuses.
    const Json::Value& category = categories[f["category"].asString()];
    if (!Languages(f["description"], r.descriptionByLang) || !Languages(category, r.categoryByLang) ||
        !Languages(f["explanation"], r.explanationByLang) || category.isNull())
      return Fail(name + ": texts need three languages and a known category");
    r.description = r.descriptionByLang[0];
    r.category = r.categoryByLang[0];
    r.explanation = r.explanationByLang[0];

    CString body;
    for (const Json::Value& line : f["body"]) {
      // The break goes before a line, so the body has none at its end; empty lines at the start
      // add nothing, as the body is still empty then.
      if (!body.IsEmpty()) body += u"\r\n";
      body += Text(line);
    }
    r.body = body;
    r.UpdateDeployFlag();
    if (std::string e = CompileError(r); !e.empty()) return Fail(name + ": " + e);
    // Until this point an early return frees the record; release gives up that ownership as the
    // registry receives it.
    registry.AddFormula(record.release());
  }
  // A missing "formulas" list runs the loop zero times and ends up here.
  if (registry.GetFormulaCount() == 0) return Fail("no formulas");

  const CString output = CString::FromUtf8(argv[2]);
  SerializeFormularSet(false, registry, output, CString());
  // Opening the output again is how a failed write is noticed, since the call above gives no
  // result that is looked at.
  std::ifstream check(argv[2], std::ios::binary);
  if (!check) return Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
