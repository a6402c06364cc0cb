/*
 * Turns a symbol record into the settings the order dialogs use, and stores such settings in one
 * shared map. Pip size is chosen from the display name, the remaining values come from the
 * record's fields.
 */
#include "trading/ProductSettings.h"

#include "core/Config.h"
#include "platform/win/CodePage.h"
#include "trading/TradeStart.h"

namespace {

double PipSizeFor(const CString& name, double pointSize) {
  const CString silver = GetXagusdCode(), gold = GetXauusdCode();
  // The order decides: "JPY" wins over everything, and "CLWTI" must be tested before the "CL"
  // prefix, which would give it 0.01. The configured metal codes are tested for empty so that they
  // cannot match an empty name.
  if (name.Find(u"JPY") >= 0) return 0.01;
  if (!silver.IsEmpty() && name == silver) return 0.01;
  if (!gold.IsEmpty() && name == gold) return pointSize;
  if (name.Find(u"CLWTI") >= 0) return 0.0001;
  // Oil and Brent codes: one pip is a hundredth, whether the symbol is new or updated.
  if (name.Left(2) == u"CL" || name.Left(1) == u"B") return 0.01;
  return 0.0001;
}

}  // namespace

ProductSettings MakeProductSettings(const VRM2_DATA_SYMBOL& s) {
  ProductSettings p;
  p.name = WideToGbk(s.DipName.Str());
  p.source = WideToGbk(s.Source.Str());
  p.minVolume = s.minVolume;
  p.maxVolume = s.maxVolume;
  p.volumeStep = s.volumeStep;
  p.buyRate = float(s.buyRate);
  p.saleRate = float(s.saleRate);
  p.contract = s.Contract;
  p.spread = float(s.spread);
  p.spread2 = float(s.spread2);
  p.digits = s.Digits;
  p.pipsRatio = s.PipsRatio;
  p.largePipsRatio = s.LargePipsRatio;
  const DWORD ratio = s.LargePipsRatio ? s.LargePipsRatio : s.PipsRatio;
  // A StopLevel of 50 with a ratio of 10 gives 5 pips.
  p.stopDistance = p.stopDistance2 = ratio ? float(s.StopLevel) / float(ratio) : 0.0f;
  p.tradable = s.Tradable;
  p.enable = s.Enable;
  p.interestType = s.interestType;
  p.displayName = s.DipName;
  p.digitsValue = s.Digits;
  p.pointSize = PowInt(0.1, s.Digits);
  for (double lot : s.volumeList) p.lots.push_back(float(lot));
  // Needs pointSize already set, as gold takes it over.
  p.pipSize = PipSizeFor(s.DipName, p.pointSize);
  return p;
}

ProductSettingsMap& ProductSettingsMap::Instance() {
  static ProductSettingsMap map;
  return map;
}

void ProductSettingsMap::Set(const std::string& displayName, ProductSettings settings) {
  map_[displayName] = std::move(settings);
}

const ProductSettings* ProductSettingsMap::Find(const std::string& displayName) const {
  auto it = map_.find(displayName);
  // The pointer leads into the map: Set on the same name overwrites what it shows, Clear leaves it
  // dangling.
  return it == map_.end() ? nullptr : &it->second;
}
