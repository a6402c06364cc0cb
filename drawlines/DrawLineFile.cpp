#include "drawlines/DrawLineFile.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "core/DamagedFiles.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "drawlines/DrawLineTools.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

constexpr const char16_t* kDrawLineElement = u"DrawLine";
// A drawn-line file that did not read whole (%s the file, %d lines read, %d it holds, %s the copy
// the next save keeps).
constexpr UINT kTextLinesDamaged = 5167;

const char16_t* LineFamilyFolder(LineFamily family) {
  switch (family) {
    case LineFamily::kKLine: return u"DrawLineData";
    case LineFamily::kIntraday: return u"FenShi_DrawLineData";
    case LineFamily::kTick: return u"TickDrawLineData";
  }
  return u"DrawLineData";
}

// One integer of the font value as the C library's "%d" reads it: blanks, a sign, digits (held
// within the int range); false when there is no digit.
bool ReadLineFontInt(std::u16string_view s, std::size_t& at, long long& value) {
  while (at < s.size() && (s[at] == u' ' || s[at] == u'\t' || s[at] == u'\r' || s[at] == u'\n')) ++at;
  bool negative = false;
  if (at < s.size() && (s[at] == u'-' || s[at] == u'+')) negative = s[at++] == u'-';
  const std::size_t digits = at;
  value = 0;
  while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
    if (value < INT_MAX) value = value * 10 + (s[at] - u'0');
    ++at;
  }
  if (at == digits) return false;
  if (negative) value = -value;
  value = std::clamp<long long>(value, INT_MIN, INT_MAX);
  return true;
}

// "h,w,esc,orient,weight,italic,underline,strike,charset,out,clip,quality,pitch,face": false
// (the font untouched) when the thirteen numbers with their commas are not all there.
bool ParseLineFont(const CString& text, LOGFONTW& font) {
  const std::u16string_view s(text.GetString(), std::size_t(text.GetLength()));
  long long v[13];
  std::size_t at = 0;
  for (long long& value : v) {
    if (!ReadLineFontInt(s, at, value) || at >= s.size() || s[at] != u',') return false;
    ++at;
  }
  LOGFONTW f{};
  f.lfHeight = LONG(v[0]), f.lfWidth = LONG(v[1]), f.lfEscapement = LONG(v[2]), f.lfOrientation = LONG(v[3]);
  f.lfWeight = LONG(v[4]);
  BYTE* bytes[] = {&f.lfItalic,   &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                   &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
  for (int i = 0; i < 8; ++i) *bytes[i] = BYTE(v[5 + i]);
  const std::u16string face(s.substr(at, std::min<std::size_t>(s.size() - at, LF_FACESIZE - 1)));
  SetFaceName(f, face.c_str());
  font = f;
  return true;
}

CString LineFontText(const LOGFONTW& f) {
  return FormatString(u"%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s", int(f.lfHeight), int(f.lfWidth),
                      int(f.lfEscapement), int(f.lfOrientation), int(f.lfWeight), int(f.lfItalic),
                      int(f.lfUnderline), int(f.lfStrikeOut), int(f.lfCharSet), int(f.lfOutPrecision),
                      int(f.lfClipPrecision), int(f.lfQuality), int(f.lfPitchAndFamily), f.lfFaceName);
}

int LineHexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "RRGGBB"; false for anything shorter or not hexadecimal.
bool ParseLineColour(const CString& text, COLORREF& colour) {
  if (text.GetLength() < 6) return false;
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = LineHexDigit(text[2 * i]), lo = LineHexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = hi * 16 + lo;
  }
  colour = RGB(bytes[0], bytes[1], bytes[2]);
  return true;
}

int ReadLineInt(const CXmlDocument& xml, const char16_t* name) {
  const CString v = xml.GetAttribute(name);
  return _wtoi(v.GetString());
}

double ReadLineDouble(const CXmlDocument& xml, const char16_t* name) {
  const CString v = xml.GetAttribute(name);
  const double d = _wtof(v.GetString());
  return std::isfinite(d) ? d : 0.0;
}

// A price read as a double and narrowed; one outside the float range reads 0.
float ReadLinePrice(const CXmlDocument& xml, const char16_t* name) {
  const double d = ReadLineDouble(xml, name);
  return std::abs(d) <= double(FLT_MAX) ? float(d) : 0.0f;
}

bool LinePathExists(const CString& path) { return _waccess(path.GetString(), 0) == 0; }

// Moves a file the rewrite would lose something of out of its way: "<name>.<why>", or with a
// number when an earlier one is kept there already (`why`: "unreadable", "damaged").
bool SetFileAside(const CString& path, const CString& why) {
  for (int n = 1; n < 100; ++n) {
    const CString aside = n == 1 ? path + u"." + why : FormatString(u"%s.%s%d", path, why, n);
    if (LinePathExists(aside)) continue;
    if (!MoveFileW(path.GetString(), aside.GetString())) break;
    WriteLog(2, u"[drawlines] %s %s kept as %s", why, path, aside);
    return true;
  }
  WriteLog(2, u"[drawlines] %s %s could not be moved aside", why, path);
  return false;
}

// How many line elements the document holds, counted by their start tags alone: an element
// broken so that it swallows the ones after it hides them from the parser, not from this count.
int CountLineElements(const CString& doc) {
  const std::u16string_view text(doc.GetString(), std::size_t(doc.GetLength()));
  const std::u16string_view tag = u"<DrawLine";
  int count = 0;
  for (std::size_t at = text.find(tag); at != std::u16string_view::npos; at = text.find(tag, at + tag.size())) {
    const std::size_t next = at + tag.size();
    if (next < text.size() && (text[next] == u' ' || text[next] == u'\t' || text[next] == u'\r' ||
                               text[next] == u'\n' || text[next] == u'/' || text[next] == u'>'))
      ++count;
  }
  return count;
}

// The document at the path; false, with the reason in `why`, for something this program cannot
// read as a file (a folder, a file without read permission, one beyond the size budget).
bool ReadLineDoc(const CString& path, CString& doc, CString& why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(ResolvePath(path), ec);
  if (!ec && size > DrawLineFile::kMaxFileBytes) {
    why = FormatString(u"%I64d bytes", static_cast<__int64>(size));
    return false;
  }
  return CXmlDocument::LoadFile(path, doc, &why);
}

}  // namespace

bool DrawLineFile::GetPath(LineFamily family, int productId, int periodCode, int pane, CString& path,
                           bool forWriting) {
  CString folder;
  if (!GetUserFilePath(LineFamilyFolder(family), folder, forWriting)) return false;
  if (forWriting && !MakeFolders(folder)) WriteLog(2, u"[drawlines] folder %s could not be made", folder);
  if (family == LineFamily::kKLine)
    path = pane == 0 ? FormatString(u"%s/%d_%d.xml", folder, productId, periodCode)
                     : FormatString(u"%s/%d_%d_%d.xml", folder, productId, periodCode, pane);
  else
    path = pane == 0 ? FormatString(u"%s/%d.xml", folder, productId)
                     : FormatString(u"%s/%d_%d.xml", folder, productId, pane);
  return true;
}

CString DrawLineFile::MakeText(const std::vector<DrawLineItem>& lines) {
  CXmlDocument xml(CString(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  for (const DrawLineItem& line : lines) {
    xml.AddElement(kDrawLineElement);
    const int at = xml.GetCurrentPos();
    const COLORREF c = line.Color();
    xml.SetAttribute(at, u"type", FormatString(u"%d", line.type));
    xml.SetAttribute(at, u"text", line.text);
    xml.SetAttribute(at, u"font", LineFontText(line.font));
    xml.SetAttribute(at, u"color", FormatString(u"%02X%02X%02X", int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))));
    xml.SetAttribute(at, u"begin_time", FormatString(u"%d", int(line.beginTime)));
    xml.SetAttribute(at, u"begin_offset", FormatString(u"%f", line.beginOffset));
    xml.SetAttribute(at, u"begin_price", FormatString(u"%f", double(line.beginPrice)));
    xml.SetAttribute(at, u"end_time", FormatString(u"%d", int(line.endTime)));
    xml.SetAttribute(at, u"end_offset", FormatString(u"%f", line.endOffset));
    xml.SetAttribute(at, u"end_price", FormatString(u"%f", double(line.endPrice)));
  }
  return xml.GetDoc();
}

std::vector<DrawLineItem> DrawLineFile::ParseText(const CString& doc, COLORREF textXor) {
  std::vector<DrawLineItem> lines;
  CXmlDocument xml(doc);
  // The working record carries the font and colour of one element over to the next.
  DrawLineItem item;
  for (int at = xml.FindElementUnder(0, 0, kDrawLineElement); at != 0;
       at = xml.FindElementUnder(0, at, kDrawLineElement)) {
    item.type = ReadLineInt(xml, u"type");
    item.text = xml.GetAttribute(u"text");
    ParseLineFont(xml.GetAttribute(u"font"), item.font);
    COLORREF colour = 0;
    if (ParseLineColour(xml.GetAttribute(u"color"), colour)) item.Color() = colour;
    item.DrawColor() = item.type == linetool::kText ? item.Color() ^ textXor : item.Color();
    item.beginTime = ReadLineInt(xml, u"begin_time");
    item.beginOffset = ReadLineDouble(xml, u"begin_offset");
    item.beginPrice = ReadLinePrice(xml, u"begin_price");
    item.endTime = ReadLineInt(xml, u"end_time");
    item.endOffset = ReadLineDouble(xml, u"end_offset");
    item.endPrice = ReadLinePrice(xml, u"end_price");
    lines.push_back(item);
  }
  return lines;
}

DrawLineFile::Read DrawLineFile::Load(const CString& path, std::vector<DrawLineItem>& lines, COLORREF textXor) {
  lines.clear();
  if (!LinePathExists(path)) return Read::kNoFile;
  CString doc, why;
  if (!ReadLineDoc(path, doc, why)) {
    WriteLog(2, u"[drawlines] %s not read: %s", path, why);
    return Read::kUnreadable;
  }
  lines = ParseText(doc, textXor);
  if (const int elements = CountLineElements(doc); int(lines.size()) < elements) {
    WriteLog(2, u"[drawlines] %s: %d lines read of its %d elements; the file is kept aside before it is written again",
             path, int(lines.size()), elements);
    // The user hears of it once a session for each file (a chart reads its file at every change).
    static std::set<CString> told;
    if (told.insert(path).second) {
      const CString real = CString::FromUtf8(ResolvePath(path));
      NoteDamagedFile(FormatString(LoadTextRes(kTextLinesDamaged).GetString(), real, int(lines.size()), elements,
                                   real + u".damaged"));
    }
  }
  return Read::kRead;
}

bool DrawLineFile::Save(const CString& path, const std::vector<DrawLineItem>& lines) {
  // A file that cannot be read, or that reads fewer lines than it holds, goes aside whole first:
  // the rewrite holds only the lines that were read.
  CString doc, why;
  if (LinePathExists(path)) {
    CString aside;
    if (!ReadLineDoc(path, doc, why)) aside = u"unreadable";
    else if (int(ParseText(doc, 0).size()) < CountLineElements(doc)) aside = u"damaged";
    if (!aside.IsEmpty() && !SetFileAside(path, aside)) {
      WriteLog(2, u"[drawlines] %d lines not written to %s: the %s file there could not be kept", int(lines.size()),
               path, aside);
      return false;
    }
  }
  CString status;
  if (CXmlDocument::SaveFile(MakeText(lines), path, &status)) return true;
  WriteLog(2, u"[drawlines] %d lines not written to %s: %s", int(lines.size()), path, status);
  return false;
}
