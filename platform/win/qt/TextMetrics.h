// ITextMetrics: the one provider every text measurement goes through (DrawText,
// GetTextExtent, GetTextMetrics, and later layouts such as grid auto-size and tab
// widths). Qt font metrics by default; tests install fixed advances.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/win/qt/GdiTypes.h"

class ITextMetrics {
 public:
  virtual ~ITextMetrics() = default;
  // Width and height of `text` on one line in `font`, without character extra.
  virtual SIZE Extent(const LOGFONTW& font, std::u16string_view text) = 0;
  virtual TEXTMETRICW Metrics(const LOGFONTW& font) = 0;
  // How many leading characters of `text` fit within `maxWidth` pixels.
  virtual int Fit(const LOGFONTW& font, std::u16string_view text, int maxWidth) = 0;
};

// How many leading characters of `text` fit within `maxWidth` pixels as `metrics` measures them
// one prefix at a time (for providers without a faster way).
inline int FitByExtents(ITextMetrics& metrics, const LOGFONTW& font, std::u16string_view text, int maxWidth) {
  int n = 0;
  while (n < int(text.size()) && metrics.Extent(font, text.substr(0, std::size_t(n) + 1)).cx <= maxWidth) ++n;
  return n;
}

// The installed provider (Qt font metrics until a test or start-up installs
// another). The provider stays owned by the caller; null restores the default.
ITextMetrics& TextMetrics();
void SetTextMetrics(ITextMetrics* provider);

// Every UTF-16 unit advances the same width; the cell height is fixed. Makes text
// layouts independent of installed fonts.
class FixedTextMetrics : public ITextMetrics {
 public:
  FixedTextMetrics(int advance = 8, int height = 16) : advance_(advance), height_(height) {}
  SIZE Extent(const LOGFONTW&, std::u16string_view text) override {
    return SIZE{LONG(advance_ * int(text.size())), LONG(height_)};
  }
  TEXTMETRICW Metrics(const LOGFONTW& font) override;
  int Fit(const LOGFONTW&, std::u16string_view text, int maxWidth) override {
    return advance_ > 0 ? std::min<int>(int(text.size()), std::max(0, maxWidth / advance_)) : int(text.size());
  }

 private:
  int advance_;
  int height_;
};

// RAII install of a provider for one test or one scope.
class ScopedTextMetrics {
 public:
  explicit ScopedTextMetrics(ITextMetrics* provider) { SetTextMetrics(provider); }
  ~ScopedTextMetrics() { SetTextMetrics(nullptr); }
  ScopedTextMetrics(const ScopedTextMetrics&) = delete;
  ScopedTextMetrics& operator=(const ScopedTextMetrics&) = delete;
};
