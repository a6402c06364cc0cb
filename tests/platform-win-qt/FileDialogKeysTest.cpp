// The program's file dialog (the formula export's save, the import's open) by the keyboard alone:
// the name box has the keys as it opens; Tab walks the name box, the list, the kind box and both
// buttons and comes round; Return in the name box takes the typed name; Return or Space on the
// focused Cancel, Escape and the window's close leave it without a file. Open (or Save) is a stop
// once it can act.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/qt/CommonDialog.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"

namespace {

class FileDialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("a.xj"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The dialog as the program opens it: a save of "*.xj" (open: an open) in the folder.
  std::unique_ptr<QFileDialog> Open(bool open) {
    FileDialogRequest request;
    request.open = open;
    request.fileName = u"*.xj";
    request.filter = u"*.xj||";
    request.initialFolder = CString::FromUtf8(folder.path().toStdString());
    std::unique_ptr<QFileDialog> dialog(NewFileDialog(request, nullptr));
    dialog->open();
    dialog->activateWindow();
    PumpUntil([&] { return dialog->isVisible() && QApplication::focusWidget(); }, 5000);
    return dialog;
  }
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr) << "no widget has the keys";
    QTest::keyClick(f, key, modifiers);
    QApplication::processEvents();
  }
  static QAbstractButton* Button(QFileDialog& d, QDialogButtonBox::StandardButton which) {
    auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
  }
  QTemporaryDir folder;
};

TEST_F(FileDialogKeysTest, TheNameBoxHasTheKeysAndTabWalksRound) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "save");
    std::unique_ptr<QFileDialog> d = Open(open);
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the name box has not the keys as the dialog opens";
    std::vector<QWidget*> walk;
    for (int i = 0; i < 40; ++i) {
      walk.push_back(QApplication::focusWidget());
      Key(Qt::Key_Tab);
      if (QApplication::focusWidget() == name) break;
    }
    EXPECT_EQ(QApplication::focusWidget(), name) << "Tab did not come round to the name box";
    const auto reached = [&](QWidget* w) { return std::find(walk.begin(), walk.end(), w) != walk.end(); };
    EXPECT_TRUE(reached(d->findChild<QTreeView*>(QStringLiteral("treeView")))) << "Tab never reached the list";
    EXPECT_TRUE(reached(d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))) << "Tab never reached the kind";
    // Open stays off (no stop) until a file is named; Save takes the name the box shows.
    if (!open) {
      EXPECT_TRUE(reached(Button(*d, QDialogButtonBox::Save))) << "Tab never reached Save";
    }
    EXPECT_TRUE(reached(Button(*d, QDialogButtonBox::Cancel))) << "Tab never reached Cancel";
    for (QWidget* w : walk) EXPECT_TRUE(w && d->isAncestorOf(w)) << "Tab left the dialog";
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), walk.back()) << "Shift+Tab did not go back";
  }
}

TEST_F(FileDialogKeysTest, EachWayOutByTheKeys) {
  const struct Way {
    const char* what;
    std::function<void(QFileDialog&)> act;
    bool accepted;
  } ways[] = {
      {"a name typed and Return",
       [](QFileDialog& d) {
         d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setFocus();
         QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b.xj"));
         Key(Qt::Key_Return);
       },
       true},
      {"Space on Cancel",
       [](QFileDialog& d) {
         Button(d, QDialogButtonBox::Cancel)->setFocus();
         Key(Qt::Key_Space);
       },
       false},
      {"Return on Cancel",
       [](QFileDialog& d) {
         Button(d, QDialogButtonBox::Cancel)->setFocus();
         Key(Qt::Key_Return);
       },
       false},
      {"Escape in the name box", [](QFileDialog&) { Key(Qt::Key_Escape); }, false},
      {"Escape in the list",
       [](QFileDialog& d) {
         d.findChild<QTreeView*>(QStringLiteral("treeView"))->setFocus();
         Key(Qt::Key_Escape);
       },
       false},
      {"the window's close", [](QFileDialog& d) { d.close(); }, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    std::unique_ptr<QFileDialog> d = Open(false);
    way.act(*d);
    PumpUntil([&] { return !d->isVisible(); }, 3000);
    EXPECT_FALSE(d->isVisible()) << "the dialog stayed";
    EXPECT_EQ(d->result(), way.accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (way.accepted) {
      ASSERT_EQ(d->selectedFiles().size(), 1);
      EXPECT_EQ(d->selectedFiles().constFirst().toStdString(), folder.filePath("b.xj").toStdString());
    }
  }
}

}  // namespace
