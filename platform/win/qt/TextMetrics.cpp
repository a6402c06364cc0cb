#include "platform/win/qt/TextMetrics.h"

#include <QFontMetrics>

#include <atomic>

#include "platform/win/qt/GdiObjectData.h"

namespace {

class QtTextMetrics : public ITextMetrics {
 public:
  SIZE Extent(const LOGFONTW& lf, std::u16string_view text) override {
    QFontMetrics fm(vgdi::QFontOf(lf));
    QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
    return SIZE{LONG(fm.horizontalAdvance(s)), LONG(fm.height())};
  }
  TEXTMETRICW Metrics(const LOGFONTW& lf) override {
    QFontMetrics fm(vgdi::QFontOf(lf));
    TEXTMETRICW tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmInternalLeading = std::max(0, fm.height() - vgdi::QFontOf(lf).pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmCharSet = lf.lfCharSet;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    return tm;
  }
};

QtTextMetrics& DefaultMetrics() {
  static QtTextMetrics m;
  return m;
}

std::atomic<ITextMetrics*> g_provider{nullptr};

}  // namespace

ITextMetrics& TextMetrics() {
  ITextMetrics* p = g_provider.load();
  return p ? *p : DefaultMetrics();
}

void SetTextMetrics(ITextMetrics* provider) { g_provider = provider; }

TEXTMETRICW FixedTextMetrics::Metrics(const LOGFONTW& font) {
  TEXTMETRICW tm;
  tm.tmHeight = height_;
  tm.tmDescent = height_ / 5;
  tm.tmAscent = height_ - tm.tmDescent;
  tm.tmAveCharWidth = advance_;
  tm.tmMaxCharWidth = advance_;
  tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  tm.tmItalic = font.lfItalic;
  tm.tmUnderlined = font.lfUnderline;
  tm.tmStruckOut = font.lfStrikeOut;
  tm.tmCharSet = font.lfCharSet;
  return tm;
}
