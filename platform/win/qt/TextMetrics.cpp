#include "platform/win/qt/TextMetrics.h"

#include <QFontMetrics>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/win/qt/GdiObjectData.h"

namespace {

// Measuring goes through Qt's shaper, which costs more than drawing the text; every paint asks
// the same few fonts for the same short texts (axis labels, titles, read-out rows), so the
// answers are kept per font. Both tables are emptied if they ever grow large.
class QtTextMetrics : public ITextMetrics {
 public:
  SIZE Extent(const LOGFONTW& lf, std::u16string_view text) override {
    std::lock_guard<std::mutex> g(lock_);
    FontEntry& font = Entry(lf);
    if (auto it = font.extents.find(text); it != font.extents.end()) return it->second;
    QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
    const SIZE size{LONG(font.metrics.horizontalAdvance(s)), LONG(font.metrics.height())};
    if (font.extents.size() >= kTextMetricsTexts) font.extents.clear();
    font.extents.emplace(std::u16string(text), size);
    return size;
  }
  TEXTMETRICW Metrics(const LOGFONTW& lf) override {
    std::lock_guard<std::mutex> g(lock_);
    return Entry(lf).tm;
  }
  int Fit(const LOGFONTW& lf, std::u16string_view text, int maxWidth) override {
    return FitByExtents(*this, lf, text, maxWidth);
  }

 private:
  static constexpr std::size_t kTextMetricsFonts = 256;
  static constexpr std::size_t kTextMetricsTexts = 4096;
  // Texts are looked up by view: a measurement makes no string unless it is new.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
  };
  struct FontEntry {
    explicit FontEntry(const QFont& f) : metrics(f) {}
    QFontMetrics metrics;
    TEXTMETRICW tm;
    std::unordered_map<std::u16string, SIZE, TextHash, std::equal_to<>> extents;
  };

  FontEntry& Entry(const LOGFONTW& lf) {
    // Measurements come in long runs of one font: the same bytes are the same font.
    if (last_ && std::memcmp(&lastFont_, &lf, sizeof lf) == 0) return *last_;
    FontEntry& entry = Lookup(lf);
    lastFont_ = lf;
    last_ = &entry;
    return entry;
  }

  FontEntry& Lookup(const LOGFONTW& lf) {
    std::string key = vgdi::FontKeyOf(lf);
    if (auto it = fonts_.find(key); it != fonts_.end()) return *it->second;
    if (fonts_.size() >= kTextMetricsFonts) fonts_.clear(), last_ = nullptr;
    const QFont qfont = vgdi::QFontOf(lf);
    auto entry = std::make_unique<FontEntry>(qfont);
    const QFontMetrics& fm = entry->metrics;
    TEXTMETRICW& tm = entry->tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmInternalLeading = std::max(0, fm.height() - qfont.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmCharSet = lf.lfCharSet;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    return *fonts_.emplace(std::move(key), std::move(entry)).first->second;
  }

  std::mutex lock_;
  std::unordered_map<std::string, std::unique_ptr<FontEntry>> fonts_;
  FontEntry* last_ = nullptr;  // the entry of lastFont_, in fonts_
  LOGFONTW lastFont_{};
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
