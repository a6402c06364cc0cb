// The toolkit in the interface language: a file dialog's list names the kinds of its entries and
// writes their dates in the language chosen, at the start and after every switch (the machine's
// own locale is C here, as on the machines the program runs on).
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/win/qt/ToolkitLanguage.h"
#include "support/MessageLoop.h"
#include "support/GuiApp.h"

namespace {

class ToolkitLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("charts"));
    QFile picture(folder.filePath("logo.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("\x89PNG\r\n\x1a\n", 8);
    picture.close();
    // Both modified at 2026-12-15 14:19:05 UTC.
    const timeval times[2] = {{kModified, 0}, {kModified, 0}};
    for (const char* name : {"charts", "logo.png"})
      ASSERT_EQ(::utimes(QFile::encodeName(folder.filePath(name)).constData(), times), 0);
  }
  void TearDown() override {
    UseToolkitLanguage(2);
    QLocale::setDefault(QLocale::c());
    ::unsetenv("TZ");
    ::tzset();
  }

  static constexpr time_t kModified = 1797344345;  // 2026-12-15 14:19:05 UTC
  QTemporaryDir folder;
};

// Each row a dialog opened in that language: a new list, as each dialog makes its own.
TEST_F(ToolkitLanguageTest, AFileListNamesKindsAndDatesInTheInterfaceLanguage) {
  const struct {
    int language;
    const char* locale;
    const char16_t* folderKind;
    const char16_t* pictureKind;
    const char16_t* date;
  } rows[] = {
      {0, "zh_CN", u"文件夹", u"PNG 图像", u"2026/12/15 14:19"},
      {2, "en_US", u"Folder", u"PNG image", u"12/15/26 14:19"},
      {1, "zh_TW", u"資料夾", u"PNG 影像", u"2026/12/15 14:19"},
      {0, "zh_CN", u"文件夹", u"PNG 图像", u"2026/12/15 14:19"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale);
    UseToolkitLanguage(row.language);
    EXPECT_EQ(QLocale().name().toStdString(), row.locale);
    QFileSystemModel files;
    const QModelIndex root = files.setRootPath(folder.path());
    std::unique_ptr<QAbstractProxyModel> list(NewFileListInLanguage(nullptr));
    list->setSourceModel(&files);
    ASSERT_TRUE(PumpUntil([&] { return files.rowCount(root) == 2; }, 10000)) << "the list did not load";
    const QModelIndex listRoot = list->mapFromSource(root);
    for (int n = 0; n < 2; ++n) {
      const QString name = list->index(n, 0, listRoot).data().toString();
      const QString kind = list->index(n, 2, listRoot).data().toString();
      EXPECT_EQ(kind.toStdString(), QString::fromUtf16(name == "charts" ? row.folderKind : row.pictureKind).toStdString())
          << name.toStdString();
      EXPECT_EQ(list->index(n, 3, listRoot).data().toString().toStdString(), QString::fromUtf16(row.date).toStdString())
          << name.toStdString();
    }
  }
}

}  // namespace
