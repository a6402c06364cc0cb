#include "platform/win/qt/TextRunCache.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/qt/GdiObjectData.h"

namespace {

// The bound of the table's fonts. A table past a bound is emptied, which costs one repaint's
// shaping.
constexpr std::size_t kTextRunFonts = 64;

struct TextRunStringHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

struct TextRunFont {
  LOGFONTW lf;
  int charExtra = 0;
  QFont font;
  std::unordered_map<std::u16string, QStaticText, TextRunStringHash, std::equal_to<>> runs;
};

struct TextRunTable {
  std::vector<std::unique_ptr<TextRunFont>> fonts;
  TextRunFont* last = nullptr;  // the font of the previous call: a paint draws runs of few fonts
  std::size_t held = 0;         // runs of every font
  std::size_t laidOut = 0;
};

TextRunTable& TextRunTableOfThread();

void ClearGuiThreadTextRuns() {
  TextRunTable& table = TextRunTableOfThread();
  table.fonts.clear();
  table.last = nullptr;
  table.held = 0;
}

TextRunTable& TextRunTableOfThread() {
  thread_local TextRunTable table;
  // The laid-out runs hold Qt's font engines: the GUI thread's go with the application, before
  // the font database does.
  thread_local const QCoreApplication* hooked = nullptr;
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && app != hooked && app->thread() == QThread::currentThread()) {
    hooked = app;
    qAddPostRoutine(&ClearGuiThreadTextRuns);
  }
  return table;
}

bool TextRunSameFont(const TextRunFont& f, const LOGFONTW& lf, int charExtra) {
  return f.charExtra == charExtra && vgdi::FontKeyOf(f.lf) == vgdi::FontKeyOf(lf);
}

TextRunFont& TextRunFontOf(TextRunTable& table, const LOGFONTW& lf, const QFont& font, int charExtra) {
  // The same bytes are the same font (bytes past the face's end may differ for the same font).
  if (table.last && table.last->charExtra == charExtra && std::memcmp(&table.last->lf, &lf, sizeof lf) == 0)
    return *table.last;
  for (const auto& f : table.fonts)
    if (TextRunSameFont(*f, lf, charExtra)) return *(table.last = f.get());
  if (table.fonts.size() >= kTextRunFonts) table.fonts.clear(), table.held = 0;
  auto made = std::make_unique<TextRunFont>();
  made->lf = lf;
  made->charExtra = charExtra;
  made->font = font;
  if (charExtra) made->font.setLetterSpacing(QFont::AbsoluteSpacing, charExtra);
  table.fonts.push_back(std::move(made));
  return *(table.last = table.fonts.back().get());
}

}  // namespace

namespace vgdi {

TextRunRef CachedTextRun(const LOGFONTW& lf, const QFont& font, int charExtra, std::u16string_view text) {
  TextRunTable& table = TextRunTableOfThread();
  TextRunFont& f = TextRunFontOf(table, lf, font, charExtra);
  if (auto it = f.runs.find(text); it != f.runs.end()) return {f.font, it->second};
  // The bound is of the whole table: a font's own would let every font fill its share, and the
  // texts of a ticking market are new all day (times, prices, volumes).
  if (table.held >= kTextRunsKept) {
    for (const auto& each : table.fonts) each->runs.clear();
    table.held = 0;
  }
  QStaticText run(QString::fromUtf16(text.data(), qsizetype(text.size())));
  run.setTextFormat(Qt::PlainText);
  run.prepare(QTransform(), f.font);
  ++table.laidOut;
  ++table.held;
  return {f.font, f.runs.emplace(std::u16string(text), std::move(run)).first->second};
}

std::size_t TextRunsLaidOut() { return TextRunTableOfThread().laidOut; }

std::size_t TextRunsHeld() { return TextRunTableOfThread().held; }

}  // namespace vgdi
