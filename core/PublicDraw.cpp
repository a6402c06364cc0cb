/*
 * Builds one shared set of fonts, bitmaps and an image list on first request and hands out
 * pointers into it by index, along with a table of colours. Constant tables tie each index to its
 * font, resource or colour, and the constructor fills the member arrays from them. The getters
 * check the index, then settle what depends on the moment of the call: the language for three
 * fonts, the colour scheme for two colours. The free functions draw text and lines on a caller's
 * DC and put its font or pen back afterwards.
 */
#include "core/PublicDraw.h"

#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PriceColor.h"
#include "platform/win/qt/Pen.h"

namespace {

CPublicDraw* g_pPublicDraw = nullptr;

constexpr int kEnglish = 2;

struct FontSpec {
  int height;
  int weight;
  const char16_t* face;
  BYTE charset;
  BOOL underline;
};

constexpr const char16_t* kSong = u"宋体";
constexpr const char16_t* kArial = u"Arial";
constexpr const char16_t* kSansSerif = u"Microsoft Sans Serif";

// The Chinese (or only) form of each index; height 0 marks the indexes without a font.
constexpr FontSpec kFonts[CPublicDraw::kFontCount] = {
    {17, 700, kArial, 1, FALSE},       // 0
    {12, 600, kSong, 136, FALSE},      // 1
    {12, 400, kSong, 136, FALSE},      // 2
    {14, 700, kSong, 136, FALSE},      // 3 (English at creation: see CreateFonts)
    {14, 900, kArial, 136, FALSE},     // 4
    {32, 700, kArial, 136, FALSE},     // 5
    {13, 400, kSong, 136, FALSE},      // 6
    {12, 700, kSong, 136, TRUE},       // 7
    {16, 700, kSansSerif, 136, FALSE}, // 8
    {15, 700, kArial, 1, FALSE},       // 9
    {12, 400, kSong, 136, FALSE},      // 10
    {0, 0, nullptr, 0, FALSE},         // 11
    {0, 0, nullptr, 0, FALSE},         // 12
    {0, 0, nullptr, 0, FALSE},         // 13
    {0, 0, nullptr, 0, FALSE},         // 14
    {12, 400, kSong, 136, FALSE},      // 15
    {12, 400, kSong, 136, FALSE},      // 16
    {12, 700, kSong, 136, FALSE},      // 17
    {14, 400, kSong, 136, FALSE},      // 18
    {14, 700, kSong, 136, FALSE},      // 19
    {17, 400, kArial, 1, FALSE},       // 20
    {17, 700, kArial, 1, FALSE},       // 21
    {15, 700, kSansSerif, 136, FALSE}, // 22
    {29, 700, kSansSerif, 136, FALSE}, // 23
};
// The English forms of indexes 1, 2 and 10.
constexpr int kLanguageFontIndexes[3] = {1, 2, 10};
// In the order of kLanguageFontIndexes: GetFont uses the position found there as the index into
// m_englishFonts, so the two arrays must change together.
constexpr FontSpec kEnglishFonts[3] = {
    {14, 600, kSansSerif, 136, FALSE},
    {14, 400, kSansSerif, 136, FALSE},
    {14, 400, kSansSerif, 136, FALSE},
};

// Bitmap kinds: a resource id, kEmpty for an object without a picture, kNull for no object.
constexpr int kEmpty = 0;
// This marker and the next are negative, so LoadBitmaps, which loads only ids above 0, passes over
// both while GetBrush can still tell them apart.
constexpr int kNull = -1;
constexpr int kSameAs86 = -2;
constexpr int BitmapOfKind(int kind) {
  switch (kind) {
    case 0: return 329;
    case 1: return 51010;
    case 2: return 51007;
    case 3: return 51000;
    case 4: return 51003;
    case 5: return 51001;
    case 6: return 51002;
    case 7: return 51009;
    case 8: return 51004;
    case 9: return 51012;
    case 10: return 51011;
    case 11: return 51015;
    case 12: return 51014;
    case 73: return int(CPublicDraw::kListHeaderBitmap);
    case 84: return 492;
    case 86: return 491;
    case 92: return kSameAs86;
    case 90: return 485;
    case 93: return 489;
    case 94: return 490;
    case 95: return 488;
    case 96: return 487;
    case 97: return 486;
    case 98: return 498;
    case 16: case 17: case 19: case 91: return kNull;
    // A kind outside both ranges and without a case, such as 29 or 47, gives kEmpty: GetBrush then
    // returns a bitmap object into which nothing was loaded.
    default: return (kind >= 23 && kind <= 28) || (kind >= 30 && kind <= 46) ? kNull : kEmpty;
  }
}
constexpr UINT kSpareBitmaps[5] = {51017, 51018, 51006, 51005, 51008};
constexpr UINT kImageListBitmap = 266;
constexpr COLORREF kImageListMask = 0xFF00FF;

// A COLORREF holds blue, green and red from the high byte down: kind 25, 0x5543FF, is red 255,
// green 67, blue 85. The zeros at 12 and 13 are not read, since GetColor answers those kinds from
// the colour scheme.
constexpr COLORREF kColors[CPublicDraw::kColorKinds] = {
    0x494949, 0x000000, 0xFBFDF3, 0x62BCD7, 0xFFFFFF, 0x62BCD7, 0x000000, 0xFFFFFF, 0xCC824E, 0xAEAEAE,
    0xE39935, 0xD2D2D2, 0,        0,        0xFFFFFF, 0x92A6A6, 0x814827, 0xCC824E, 0xFFFFFF, 0xDF4400,
    0xFFFBF9, 0xFFF0E6, 0xDE9A69, 0xF8E0CF, 0xFFF8F4, 0x5543FF, 0x38BC6A, 0xDDDDDD, 0x4D3ED5, 0x359F5D,
    0xAAAAAA, 0x684100, 0x684100, 0x000000, 0xAFF7FF, 0x000000, 0x000000, 0xFFF0E6, 0x7D7D7D,
};
constexpr int kRiseColorKind = 12;
constexpr int kFallColorKind = 13;

void MakeFont(CFont& font, const FontSpec& spec) {
  font.CreateFont(spec.height, 0, 0, 0, spec.weight, FALSE, BYTE(spec.underline), FALSE, spec.charset,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, spec.face);
}

}  // namespace

CPublicDraw* CPublicDraw::GetInstance() {
  if (!g_pPublicDraw) g_pPublicDraw = new CPublicDraw;
  return g_pPublicDraw;
}

CPublicDraw::CPublicDraw() {
  CreateFonts();
  LoadBitmaps();
}

CPublicDraw::~CPublicDraw() {
  // Lets a later GetInstance build a new object instead of returning a pointer to the destroyed
  // one.
  if (g_pPublicDraw == this) g_pPublicDraw = nullptr;
}

void CPublicDraw::CreateFonts() {
  for (int i = 0; i < kFontCount; ++i)
    if (kFonts[i].height) MakeFont(m_fonts[std::size_t(i)], kFonts[i]);
  // Index 3 keeps the language in force now; 1, 2 and 10 exist in both forms.
  if (GetCurrentLanguage() == kEnglish) {
    // The loop above has already created the 14-high form in this CFont, so that font is released
    // before the 16-high one takes its place.
    m_fonts[3].DeleteObject();
    MakeFont(m_fonts[3], FontSpec{16, 700, kSansSerif, 136, FALSE});
  }
  for (int i = 0; i < 3; ++i) MakeFont(m_englishFonts[std::size_t(i)], kEnglishFonts[i]);
  MakeFont(m_spareFont, FontSpec{14, 400, kSong, 136, FALSE});
}

void CPublicDraw::LoadBitmaps() {
  for (int kind = 0; kind < kBrushKinds; ++kind) {
    int id = BitmapOfKind(kind);
    if (id > 0) m_bitmaps[std::size_t(kind)].LoadBitmap(UINT(id));
  }
  for (std::size_t i = 0; i < m_spareBitmaps.size(); ++i) m_spareBitmaps[i].LoadBitmap(kSpareBitmaps[i]);
  // The list starts without images and grows by 8 at a time; Add below makes the magenta pixels of
  // the bitmap transparent.
  m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 8);
  CBitmap icons;
  if (icons.LoadBitmap(kImageListBitmap)) m_imageList.Add(&icons, kImageListMask);
}

CFont* CPublicDraw::GetFont(int index) {
  if (index < 0 || index >= kFontCount) {
    WriteLog(2, u"CPublicDraw::GetFont: index %d is out of range", index);
    return nullptr;
  }
  if (!kFonts[index].height) return nullptr;
  // Asked at each call, so one index can give different CFont objects before and after a language
  // change; in English, index 10 gives m_englishFonts[2].
  if (GetCurrentLanguage() == kEnglish)
    for (int i = 0; i < 3; ++i)
      if (kLanguageFontIndexes[i] == index) return &m_englishFonts[std::size_t(i)];
  return &m_fonts[std::size_t(index)];
}

CBitmap* CPublicDraw::GetBrush(int kind) {
  if (kind < 0 || kind >= kBrushKinds) {
    WriteLog(2, u"CPublicDraw::GetBrush: kind %d is out of range", kind);
    return nullptr;
  }
  int id = BitmapOfKind(kind);
  if (id == kNull) return nullptr;
  if (id == kSameAs86) return &m_bitmaps[86];
  return &m_bitmaps[std::size_t(kind)];
}

COLORREF CPublicDraw::GetColor(int kind) const {
  if (kind < 0 || kind >= kColorKinds) {
    WriteLog(2, u"CPublicDraw::GetColor: kind %d is out of range", kind);
    return 0;
  }
  // Only the sign of the argument matters here: 1 and -1 both lie well beyond the 0.000001 that
  // GetSignColor takes as unchanged.
  if (kind == kRiseColorKind) return GetSignColor(1.0f);
  if (kind == kFallColorKind) return GetSignColor(-1.0f);
  return kColors[kind];
}

void DrawCellText(const CString& text, const RECT& rect, int align, int fontNumber, BOOL multiLine, COLORREF color,
                  CDC* dc) {
  if (!dc) return;
  UINT format = multiLine ? (DT_WORDBREAK | DT_VCENTER | DT_END_ELLIPSIS) : (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  // DT_LEFT is 0, so alignment 1, like any value other than 0 and 2, needs no flag.
  if (align == 0) format |= DT_RIGHT;
  else if (align == 2) format |= DT_CENTER;
  int fontIndex = 18;
  switch (fontNumber) {
    case 0: fontIndex = 16; break;
    case 1: fontIndex = 17; break;
    case 3: fontIndex = 19; break;
    case 4: fontIndex = 20; break;
    case 5: fontIndex = 21; break;
    default: break;
  }
  // The background mode and the text colour stay set after the call; only the font is put back.
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(color);
  CFont* font = CPublicDraw::GetInstance()->GetFont(fontIndex);
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  RECT rc = rect;
  dc->DrawText(text, &rc, format);
  if (old) dc->SelectObject(old);
}

void DrawLine(CDC* dc, COLORREF color, int, int x1, int y1, int x2, int y2) {
  if (!dc) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  // The pen has to leave the DC before it is deleted, because GDI does not delete a pen that is
  // still selected.
  dc->SelectObject(old);
  pen.DeleteObject();
}

void DrawWrappedText(CDC* dc, const CString& text, const RECT& rect) {
  constexpr int kRowHeight = 20;
  constexpr UINT kRowFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXTERNALLEADING | DT_EDITCONTROL;      // 0x2A10
  constexpr UINT kLastRowFormat = DT_NOPREFIX | DT_EXTERNALLEADING | DT_EDITCONTROL | DT_END_ELLIPSIS; // 0xAA00
  if (!dc || rect.bottom - rect.top < kRowHeight) return;
  // Only whole rows count: a height of 50 gives 2 rows, and the lowest 10 pixels hold no text.
  const int rows = (rect.bottom - rect.top) / kRowHeight;
  const int length = text.GetLength();
  int shown = 0;
  for (int row = 0; row < rows && shown < length; ++row) {
    RECT rc{rect.left, rect.top + row * kRowHeight, rect.right, rect.top + (row + 1) * kRowHeight};
    CString rest = text.Mid(shown);
    // The last row gets all the remaining text without word-breaking, so whatever does not fit
    // ends in the ellipsis. With one row this is also the first.
    if (row == rows - 1) {
      dc->DrawText(rest, &rc, kLastRowFormat);
      break;
    }
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof(params);
    dc->DrawTextEx(rest, &rc, kRowFormat, &params);
    // uiLengthDrawn is the number of characters this row took: after 15 of 40, the next row starts
    // at character 15.
    shown += int(params.uiLengthDrawn);
  }
}

bool ReadsAsFigure(const CString& text) {
  bool digit = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c >= u'0' && c <= u'9') digit = true;
    else if (c != u'.' && c != u',' && c != u'-' && c != u'+' && c != u' ' && c != u'%') return false;
  }
  // An empty text or one of signs alone, such as "--", passes the loop without setting digit and
  // is no figure.
  return digit;
}

void DrawTextFigureWhole(CDC* dc, const CString& text, CRect rect, UINT format) {
  if (!dc) return;
  // DrawTextFitted measures the text as one line, so a format that may wrap goes straight to
  // DrawText.
  if (!(format & DT_SINGLELINE) || !ReadsAsFigure(text)) {
    dc->DrawText(text, &rect, format);
    return;
  }
  // With an ellipsis flag left in, DrawText could still shorten a figure that is too wide even at
  // the smallest height.
  DrawTextFitted(dc, text, rect, format & ~UINT(DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS));
}

void DrawTextFitted(CDC* dc, const CString& text, CRect rect, UINT format) {
  if (!dc) return;
  const int room = rect.Width();
  LOGFONTW face{};
  CFont* current = dc->GetCurrentFont();
  // Without a current font, or a readable description of it, there is nothing to derive a smaller
  // one from, so the text is drawn as given.
  if (dc->GetTextExtent(text).cx <= room || !current || !current->GetLogFont(&face)) {
    dc->DrawText(text, &rect, format);
    return;
  }
  constexpr int kSmallest = 6;
  // The sign of lfHeight tells character height (negative) from cell height (positive), so it is
  // kept while the size shrinks: from -12 the loop tries -11, -10 and so on, at the latest ending
  // with -6.
  const bool negative = face.lfHeight < 0;
  int height = negative ? -face.lfHeight : face.lfHeight;
  // A height of 0 asks for a default size, so the search starts from the measured height of the
  // text.
  if (height == 0) height = dc->GetTextExtent(text).cy;
  CFont smaller;
  bool fits = false;
  while (height > kSmallest && !fits) {
    --height;
    face.lfHeight = negative ? -height : height;
    // Width 0 lets the width follow the height; a fixed width carried over could keep the text as
    // wide as before.
    face.lfWidth = 0;
    smaller.DeleteObject();
    if (!smaller.CreateFontIndirect(&face)) break;
    dc->SelectObject(&smaller);
    // Made smaller, it keeps two pixels clear of each edge: nothing reads as cut there.
    fits = dc->GetTextExtent(text).cx <= room - 4;
    // Taken out of the DC after each measurement, so the next round can delete the trial font.
    dc->SelectObject(current);
  }
  if (!fits) format = (format & ~UINT(DT_CENTER | DT_RIGHT)) | DT_LEFT;
  // There is no smaller font when the starting height was 6 or less or the creation failed; the
  // text is then drawn in the DC's own font.
  if (smaller.m_hObject) dc->SelectObject(&smaller);
  dc->DrawText(text, &rect, format);
  dc->SelectObject(current);
}
