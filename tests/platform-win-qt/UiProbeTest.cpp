// The layout answer a driver outside the program reads: windows with their places in their
// top-level window, the spots a window offers, and the request/answer exchange over a folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>

#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WaitBudget.h"
#include "support/WndTestKit.h"

namespace {

class UiProbeTest : public WndTest {};

QJsonObject UiProbeTestWindow(const QByteArray& json, int id) {
  for (const QJsonValue& w : QJsonDocument::fromJson(json).object()["windows"].toArray())
    if (w.toObject()["id"].toInt() == id) return w.toObject();
  return QJsonObject();
}

TEST_F(UiProbeTest, TellsWhereWindowsAndTheirSpotsAreAndAnswersRequests) {
  RecordingWnd parent, child;
  ASSERT_TRUE(parent.CreatePopup({100, 100, 300, 250}));
  ASSERT_TRUE(child.Create(nullptr, u"Buy", WS_CHILD | WS_VISIBLE, RECT{20, 10, 70, 40}, &parent, 7));
  parent.ShowWindow(SW_SHOW);
  CUiProbe::SetSpotSource(child.m_hWnd, [] { return std::vector<UiProbeSpot>{{"price", RECT{1, 2, 11, 12}, u"1.0831"}}; });

  QJsonObject w = UiProbeTestWindow(CUiProbe::LayoutJson(), 7);
  ASSERT_FALSE(w.isEmpty());
  EXPECT_EQ(w["text"].toString(), QStringLiteral("Buy"));
  EXPECT_TRUE(w["visible"].toBool());
  EXPECT_EQ(w["rect"].toObject(), (QJsonObject{{"x", 20}, {"y", 10}, {"w", 50}, {"h", 30}}));
  const QJsonArray spots = w["spots"].toArray();
  ASSERT_EQ(spots.size(), 1);
  EXPECT_EQ(spots[0].toObject()["name"].toString(), QStringLiteral("price"));
  EXPECT_EQ(spots[0].toObject()["text"].toString(), QStringLiteral("1.0831"));
  EXPECT_EQ(spots[0].toObject()["rect"].toObject(), (QJsonObject{{"x", 1}, {"y", 2}, {"w", 10}, {"h", 10}}));

  // A request dropped into the folder is answered there and taken away.
  QTemporaryDir folder;
  ASSERT_TRUE(CUiProbe::Start(folder.path()));
  QFile ask(folder.filePath("ask-1"));
  ASSERT_TRUE(ask.open(QIODevice::WriteOnly));
  ask.close();
  const QString answer = folder.filePath("layout-1.json");
  const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(20));
  while (!QFile::exists(answer) && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  QFile answered(answer);
  ASSERT_TRUE(answered.open(QIODevice::ReadOnly)) << "no answer to the request";
  EXPECT_FALSE(UiProbeTestWindow(answered.readAll(), 7).isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("ask-1")));

  // A window that is gone is no longer told, and neither are its spots.
  child.DestroyWindow();
  EXPECT_TRUE(UiProbeTestWindow(CUiProbe::LayoutJson(), 7).isEmpty());
}

// A window of the toolkit's own (as a file dialog is) is told with its title and the cells its
// lists show, each with its text and its place in the window.
TEST_F(UiProbeTest, TellsTheToolkitsOwnWindowsAndTheCellsTheirListsShow) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("打开"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* list = new QTreeView;
  layout->addWidget(list);
  QStandardItemModel files(2, 2);
  files.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型")});
  files.setItem(0, 0, new QStandardItem(QStringLiteral("charts")));
  files.setItem(0, 1, new QStandardItem(QStringLiteral("文件夹")));
  files.setItem(1, 0, new QStandardItem(QStringLiteral("logo.png")));
  files.setItem(1, 1, new QStandardItem(QStringLiteral("PNG 图像")));
  list->setModel(&files);
  window.resize(300, 200);
  window.show();
  QCoreApplication::processEvents();

  const QJsonArray windows = QJsonDocument::fromJson(CUiProbe::LayoutJson()).object()["toolkitWindows"].toArray();
  const auto told = std::find_if(windows.begin(), windows.end(), [](const QJsonValue& v) {
    return v.toObject()["title"].toString() == QStringLiteral("打开");
  });
  ASSERT_NE(told, windows.end());
  const QJsonArray lists = told->toObject()["lists"].toArray();
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(lists[0].toObject()["titles"].toArray(), (QJsonArray{QStringLiteral("名称"), QStringLiteral("类型")}));
  const QJsonArray cells = lists[0].toObject()["cells"].toArray();
  ASSERT_EQ(cells.size(), 4);
  const QJsonObject kind = cells[3].toObject();
  EXPECT_EQ(kind["row"].toInt(), 1);
  EXPECT_EQ(kind["column"].toInt(), 1);
  EXPECT_EQ(kind["text"].toString(), QStringLiteral("PNG 图像"));
  // Inside the list, in the window.
  const QJsonObject r = kind["rect"].toObject(), l = lists[0].toObject()["rect"].toObject();
  EXPECT_GE(r["x"].toInt(), l["x"].toInt());
  EXPECT_GE(r["y"].toInt(), l["y"].toInt() + 1);
  EXPECT_LE(r["y"].toInt() + r["h"].toInt(), l["y"].toInt() + l["h"].toInt());
}

}  // namespace
