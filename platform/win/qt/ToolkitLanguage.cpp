#include "platform/win/qt/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "platform/win/LogSink.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

std::unique_ptr<QTranslator> g_toolkitWords;

}  // namespace

bool UseToolkitLanguage(int language) {
  if (!QCoreApplication::instance()) return false;
  if (g_toolkitWords) {
    QCoreApplication::removeTranslator(g_toolkitWords.get());
    g_toolkitWords.reset();
  }
  if (language != 0 && language != 1) return true;
  const QString name = language == 0 ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto words = std::make_unique<QTranslator>();
  if (!words->load(name, folder) || !QCoreApplication::installTranslator(words.get())) {
    vlog::Write(1, u"[lang] the toolkit's words stay English: %s not found in %s", FromQString(name),
                FromQString(folder));
    return false;
  }
  g_toolkitWords = std::move(words);
  return true;
}
