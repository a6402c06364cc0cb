/*
 * Turns a LOGFONTW into a QFont with about the same size, weight and width. The creation functions
 * merely store the LOGFONTW in a font object and hand out its handle; QFontOf does the conversion
 * and keeps the result under a key built from the fields. On a miss, FontMakeQFont maps the face
 * through the table, works out the pixel size with CellRatio and then sets the styles and the
 * stretch. The caches are shared by all threads, each behind its own mutex.
 */
#include "platform/win/qt/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/win/qt/GdiObjectData.h"

namespace {

constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

// The installed sans family used for the Latin faces (the platform's default
// general font, else DejaVu Sans).
QString SansFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    // DejaVu Sans wins when it is installed; otherwise Qt names its default sans serif. The lookup
    // runs once, as the result is static.
    if (families.contains(QStringLiteral("DejaVu Sans"))) return QStringLiteral("DejaVu Sans");
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    return f.defaultFamily();
  }();
  return family;
}

// Face names the program uses, and what stands in for them here.
struct FaceRow {
  const char16_t* face;
  bool cjk;
};
// Whole names are compared without regard to case. `true` leads to the CJK family, `false` to the
// sans family; the empty name has a row too, so a font without a face gets the sans family.
constexpr FaceRow kFaces[] = {
    {u"宋体", true},        {u"新宋体", true},      {u"SimSun", true},        {u"NSimSun", true},
    {u"微软雅黑", true},    {u"Microsoft YaHei", true}, {u"黑体", true},      {u"SimHei", true},
    {u"细明体", true},      {u"新细明体", true},    {u"PMingLiU", true},      {u"MingLiU", true},
    {u"Arial", false},      {u"Microsoft Sans Serif", false}, {u"MS Shell Dlg", false},
    {u"MS Shell Dlg 2", false}, {u"MS Sans Serif", false}, {u"Tahoma", false}, {u"Verdana", false},
    {u"Segoe UI", false},   {u"System", false},     {u"", false},
};

// Pixel size per unit of cell height (ascent + descent) of a family.
double CellRatio(const QString& family) {
  static QMutex lock;
  static QHash<QString, double> cache;
  QMutexLocker g(&lock);
  auto it = cache.find(family);
  if (it != cache.end()) return *it;
  QFont f(family);
  f.setPixelSize(1000);
  QFontMetricsF fm(f);
  double cell = fm.ascent() + fm.descent();
  // This is cell height per pixel of font size, measured at 1000 pixels to keep rounding small: an
  // ascent of 900 and a descent of 250 give 1.15. The fallback of 1.0 keeps the caller's division
  // valid when the metrics are empty.
  double r = cell > 0 ? cell / 1000.0 : 1.0;
  cache.insert(family, r);
  return r;
}

QFont FontMakeQFont(const LOGFONTW& lf);

}  // namespace

void SetFaceName(LOGFONTW& lf, const WCHAR* face) {
  int i = 0;
  // Stops one short of LF_FACESIZE, and the loop below zeroes the rest, so the name is terminated
  // even when cut. A null `face` leaves it empty.
  for (; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  for (; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = 0;
}

namespace vgdi {

QString ResolveFontFace(const QString& face) {
  for (const FaceRow& row : kFaces)
    if (face.compare(QString::fromUtf16(row.face), Qt::CaseInsensitive) == 0)
      return row.cjk ? QString::fromLatin1(kCjkFamily) : SansFamily();
  return face;  // an installed face, or fontconfig's substitute for it
}

std::string FontKeyOf(const LOGFONTW& lf) {
  // Every field that changes the Qt font or its metrics, the face up to its end.
  const LONG longs[] = {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight};
  const BYTE bytes[] = {lf.lfItalic,        lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                        lf.lfOutPrecision,  lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
  std::size_t faceLength = 0;
  while (faceLength < LF_FACESIZE && lf.lfFaceName[faceLength]) ++faceLength;
  // The length is passed because the bytes contain zeros. The numeric fields have a fixed size and
  // come first, so they cannot run into the face, and whatever follows the face's terminator
  // cannot split equal fonts into two entries.
  std::string key(reinterpret_cast<const char*>(longs), sizeof longs);
  key.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  key.append(reinterpret_cast<const char*>(lf.lfFaceName), faceLength * sizeof(WCHAR));
  return key;
}

QFont QFontOf(const LOGFONTW& lf) {
  // Painters make a CFont for every paint: resolving the face and its cell ratio each time
  // costs more than drawing the text. Fonts are few; the table is emptied if it ever grows.
  static QMutex lock;
  static std::unordered_map<std::string, QFont> made;
  std::string key = FontKeyOf(lf);
  {
    QMutexLocker g(&lock);
    if (auto it = made.find(key); it != made.end()) return it->second;
  }
  // Made outside the lock, so a slow build does not hold up other threads. Two threads may build
  // the same font; emplace keeps the first entry and both return equal fonts.
  QFont f = FontMakeQFont(lf);
  QMutexLocker g(&lock);
  // Callers hold copies, so emptying the table leaves their fonts intact.
  if (made.size() >= 1024) made.clear();
  made.emplace(std::move(key), f);
  return f;
}

}  // namespace vgdi

namespace {

QFont FontMakeQFont(const LOGFONTW& lf) {
  QString face = QString::fromUtf16(lf.lfFaceName);
  QFont f(vgdi::ResolveFontFace(face));
  // A negative height is the font size itself: -16 gives 16 pixels. A positive one is the cell
  // height and is divided by the ratio: 23 at 1.15 gives 20. Zero takes 12. The lower bound of 1
  // is there because Qt needs a positive pixel size.
  int h = lf.lfHeight;
  int px;
  if (h < 0) px = -h;
  else if (h > 0) px = std::max(1, int(std::lround(h / CellRatio(f.family()))));
  else px = 12;
  f.setPixelSize(px);
  // Zero or less means normal weight, 400; the clamp holds the rest to the 1 to 1000 that Qt
  // accepts.
  f.setWeight(QFont::Weight(lf.lfWeight <= 0 ? 400 : std::clamp<int>(lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfWidth > 0) {
    // A requested average width stretches the glyphs relative to their natural width.
    QFontMetricsF fm(f);
    // Measured after size, weight and italics are set, since they change the natural width. A
    // requested 6 against a natural 8 gives a stretch of 75 percent; a width of zero or less
    // leaves the font unstretched.
    double avg = fm.averageCharWidth();
    if (avg > 0) f.setStretch(std::clamp(int(std::lround(lf.lfWidth * 100.0 / avg)), 1, 4000));
  }
  return f;
}

}  // namespace

namespace vgdi {

std::shared_ptr<FontData> MakeFontData(const LOGFONTW& lf) {
  auto d = std::make_shared<FontData>();
  d->lf = lf;
  return d;
}

}  // namespace vgdi

HFONT CreateFontIndirectW(const LOGFONTW* lf) { return lf ? vgdi::AddObject(vgdi::MakeFontData(*lf)) : nullptr; }

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const WCHAR* face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Only the low byte of each of these DWORD arguments is kept.
  lf.lfItalic = BYTE(italic);
  lf.lfUnderline = BYTE(underline);
  lf.lfStrikeOut = BYTE(strikeOut);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  SetFaceName(lf, face);
  return CreateFontIndirectW(&lf);
}

// A CFont that already holds a handle returns FALSE before a new font is made, so nothing leaks
// and the old font stays.
BOOL CFont::CreateFontIndirect(const LOGFONTW* lf) { return !m_hObject && Attach(::CreateFontIndirectW(lf)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const WCHAR* face) {
  return !m_hObject && Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline,
                                            strikeOut, charSet, outPrecision, clipPrecision, quality,
                                            pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int pointSize10, const WCHAR* face, CDC*) {
  LOGFONTW lf;
  // Tenths of a point become pixels at 96 per inch: 90 gives 12 and 105 gives 14. The minus sign
  // marks it as the font size rather than the cell height, so FontMakeQFont uses it unscaled.
  lf.lfHeight = -std::max(1, int(std::lround(pointSize10 * 96.0 / 720.0)));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  SetFaceName(lf, face);
  return CreateFontIndirect(&lf);
}
