#include "kline/ReferenceLineFile.h"

#include <cmath>

#include "core/EnvironmentFiles.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"

namespace {

constexpr const char16_t* kElement = u"ReferenceLine";
constexpr const char16_t* kReferenceLineFilePrice = u"price";
constexpr const char16_t* kFolder = u"DrawLineData";

// The whole trimmed text must be a finite number: "12abc", "" and "nan" are not prices, and a
// line at price 0 the user never set is worse than no line.
bool ParsePrice(CString text, float& price) {
  text.Trim();
  if (text.IsEmpty()) return false;
  const WCHAR* begin = text.GetString();
  WCHAR* end = nullptr;
  const double value = wcstod(begin, &end);
  if (end == begin || *end != 0 || !std::isfinite(value)) return false;
  price = float(value);
  return true;
}

}  // namespace

bool ReferenceLineFile::GetPath(int productId, CString& path, bool forWriting) {
  CString folder;
  if (!GetUserFilePath(kFolder, folder, forWriting)) return false;
  if (forWriting) MakeFolders(folder);
  path = FormatString(u"%s/%d.xml", folder, productId);
  return true;
}

std::vector<float> ReferenceLineFile::ParseText(const CString& doc) {
  std::vector<float> prices;
  // The file has no root element, which Parse answers false for; only a document marked
  // ill-formed is refused.
  CXmlDocument xml(doc);
  if (xml.GetElementPos(0).flags & CXmlDocument::kIllFormed) return prices;
  for (int at = xml.FindElementUnder(0, 0, kElement); at != 0; at = xml.FindElementUnder(0, at, kElement)) {
    float price = 0;
    if (ParsePrice(xml.GetAttribute(kReferenceLineFilePrice), price)) prices.push_back(price);
  }
  return prices;
}

std::vector<float> ReferenceLineFile::Load(int productId) {
  CString path, doc;
  if (!GetPath(productId, path) || !CXmlDocument::LoadFile(path, doc)) return {};
  return ParseText(doc);
}

CString ReferenceLineFile::MakeText(const std::vector<float>& prices) {
  CXmlDocument xml(CString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  for (float price : prices) {
    xml.AddElement(kElement);
    xml.SetAttribute(xml.GetCurrentPos(), kReferenceLineFilePrice, FormatString(u"%f", double(price)));
  }
  return xml.GetDoc();
}

bool ReferenceLineFile::Save(int productId, const std::vector<float>& prices) {
  CString path, status;
  if (!GetPath(productId, path, true)) return false;
  if (CXmlDocument::SaveFile(MakeText(prices), path, &status)) return true;
  WriteLog(1, u"[kline] reference lines of %d not written to %s: %s", productId, path, status);
  return false;
}
