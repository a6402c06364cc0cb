// The toolkit in the interface language: a file dialog's list names the kinds of its entries and
// writes their dates in the language chosen, at the start and after every switch (the machine's
// own locale is C here, as on the machines the program runs on).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/win/qt/CommonDialog.h"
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

// The dialog the formula manager's import opens ("*.xj||": a kind that is its own pattern), made
// as the program makes it and shown offscreen: its list gives the files' sizes in the interface
// language, its type box the kind without an empty description, and no word it shows is English
// in Chinese (a mnemonic's letter aside).
TEST_F(ToolkitLanguageTest, TheFileDialogWritesSizesAndItsTypeBoxInTheInterfaceLanguage) {
  const struct {
    const char* name;
    qint64 bytes;
  } files[] = {{"a.xj", 131}, {"b.xj", 6206}, {"c.xj", 10271}, {"d.xj", 5000000}};
  for (const auto& f : files) {
    QFile file(folder.filePath(f.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(f.bytes));
  }
  const struct {
    int language;
    bool english;
    std::vector<const char16_t*> sizes;  // of a.xj .. d.xj
  } rows[] = {
      {0, false, {u"131 字节", u"6.06 KB", u"10.03 KB", u"4.77 MB"}},
      {1, false, {u"131 位元組", u"6.06 KB", u"10.03 KB", u"4.77 MB"}},
      {2, true, {u"131 bytes", u"6.06 KiB", u"10.03 KiB", u"4.77 MiB"}},
  };
  const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    UseToolkitLanguage(row.language);
    FileDialogRequest request;
    request.open = true;
    request.fileName = u"*.xj";
    request.filter = u"*.xj||";
    request.initialFolder = CString::FromUtf8(folder.path().toStdString());
    std::unique_ptr<QFileDialog> dialog(NewFileDialog(request, nullptr));
    dialog->show();
    auto* list = dialog->findChild<QTreeView*>();
    ASSERT_NE(list, nullptr);
    // The four files (the folder and the picture are no *.xj files, the folder is listed).
    ASSERT_TRUE(PumpUntil([&] { return list->model()->rowCount(list->rootIndex()) == 5; }, 10000))
        << "the list did not load: " << list->model()->rowCount(list->rootIndex());
    for (int n = 0; n < 5; ++n) {
      const QString name = list->model()->index(n, 0, list->rootIndex()).data().toString();
      const QString size = list->model()->index(n, 1, list->rootIndex()).data().toString();
      if (name == QStringLiteral("charts")) {
        EXPECT_EQ(size.toStdString(), "") << "a folder has no size";
        continue;
      }
      const int k = name.at(0).unicode() - u'a';
      ASSERT_TRUE(k >= 0 && k < 4) << name.toStdString();
      EXPECT_EQ(size.toStdString(), QString::fromUtf16(row.sizes[std::size_t(k)]).toStdString()) << name.toStdString();
    }
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentText().toStdString(), "*.xj");
    if (!row.english) {
      QStringList words;
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisibleTo(dialog.get())) words << label->text();
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(dialog.get())) words << button->text() << button->toolTip();
      for (int c = 0; c < list->model()->columnCount(list->rootIndex()); ++c)
        words << list->model()->headerData(c, Qt::Horizontal).toString();
      words << dialog->windowTitle();
      for (QString word : words) {
        word.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)|&")));
        EXPECT_FALSE(word.contains(latin)) << "an English word: " << word.toStdString();
      }
    }
  }
}

}  // namespace
