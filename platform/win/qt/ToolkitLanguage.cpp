#include "platform/win/qt/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <iterator>
#include <memory>

#include "platform/win/LogSink.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

// The file list's words that Qt's Chinese catalogues do not carry (the kinds of the entries that
// are no files of a known type).
class MissingToolkitWords : public QTranslator {
 public:
  explicit MissingToolkitWords(int language) : language_(language) {}
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    (void)disambiguation;
    (void)n;
    if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return QString();
    struct Word {
      const char16_t* simplified;
      const char16_t* traditional;
      const char16_t* english;  // what the toolkit asks for
    };
    static const Word kWords[] = {
        {u"文件夹", u"資料夾", u"Folder"},
        {u"驱动器", u"磁碟機", u"Drive"},
        {u"快捷方式", u"捷徑", u"Shortcut"},
        {u"未知", u"未知", u"Unknown"},
    };
    const QString asked = QString::fromUtf8(source);
    for (const Word& w : kWords)
      if (asked == QString::fromUtf16(w.english)) return QString::fromUtf16(language_ == 1 ? w.traditional : w.simplified);
    return QString();
  }

 private:
  int language_;
};

std::unique_ptr<QTranslator> g_toolkitWords;
std::unique_ptr<QTranslator> g_missingWords;

QLocale LocaleOfLanguage(int language) {
  switch (language) {
    case 0: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case 1: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
  }
}

// The size and modified-time columns of the toolkit's file list.
constexpr int kFileListSizeColumn = 1;
constexpr int kFileListTimeColumn = 3;

// A file's size in the default locale's language: the toolkit writes it with the machine's locale,
// and the catalogues of the Chinese locales keep the English "KiB" (and Taiwan's "byte").
QString SizeInLanguage(qint64 bytes) {
  const QLocale locale;
  if (locale.language() != QLocale::Chinese) return locale.formattedDataSize(bytes);
  const bool traditional = locale.script() == QLocale::TraditionalHanScript;
  struct Word {
    const char16_t* simplified;
    const char16_t* traditional;
    const char16_t* english;
  };
  static const Word kBytes = {u"字节", u"位元組", u"bytes"};
  if (bytes < 1024)
    return locale.toString(bytes) + u' ' + QString::fromUtf16(traditional ? kBytes.traditional : kBytes.simplified);
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = double(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit + 1 < int(std::size(kUnits))) value /= 1024, ++unit;
  return locale.toString(value, 'f', 2) + u' ' + QLatin1String(kUnits[unit]);
}

class FileListInLanguage : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kFileListSizeColumn) {
      // A folder has no size: the toolkit leaves it empty too.
      if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
      return SizeInLanguage(files->size(source));
    }
    if (index.column() != kFileListTimeColumn) return QIdentityProxyModel::data(index, role);
    const QDateTime time = files->lastModified(source);
    if (!time.isValid()) return QString();
    // The locale's short date and a 24-hour time: some locales' short time forms carry marks
    // this toolkit does not write (Taiwan's day period).
    const QLocale locale;
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' + time.time().toString(QStringLiteral("HH:mm"));
  }
};

}  // namespace

bool UseToolkitLanguage(int language) {
  if (!QCoreApplication::instance()) return false;
  QLocale::setDefault(LocaleOfLanguage(language));
  for (std::unique_ptr<QTranslator>* installed : {&g_toolkitWords, &g_missingWords}) {
    if (!*installed) continue;
    QCoreApplication::removeTranslator(installed->get());
    installed->reset();
  }
  if (language != 0 && language != 1) return true;
  auto missing = std::make_unique<MissingToolkitWords>(language);
  if (QCoreApplication::installTranslator(missing.get())) g_missingWords = std::move(missing);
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

QAbstractProxyModel* NewFileListInLanguage(QObject* parent) { return new FileListInLanguage(parent); }
