#include "platform/win/qt/UiProbe.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSaveFile>
#include <QUrl>
#include <QWindow>

#include <deque>
#include <map>

#include "platform/win/MessageQueue.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

CUiProbe* g_uiProbe = nullptr;

std::map<HWND, CUiProbe::SpotSource>& UiProbeSources() {
  static std::map<HWND, CUiProbe::SpotSource> sources;
  return sources;
}

QJsonObject UiProbeRect(const QRect& r) {
  return QJsonObject{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

QString UiProbeHandle(HWND h) { return QString::number(quintptr(h)); }

// Where `w` lies in its top-level window, and that window's X id (0 while it has none: the
// probe never makes a native window itself).
void UiProbePlace(QJsonObject& o, QWidget* w) {
  QWidget* top = w->window();
  o["rect"] = UiProbeRect(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
  // The window handle's id, not the widget's: a flag change (stays-on-top) makes the top-level's
  // native window again, and the widget goes on reporting the one that is gone.
  QWindow* handle = top->testAttribute(Qt::WA_WState_Created) ? top->windowHandle() : nullptr;
  o["xid"] = QString::number(quint64(handle ? handle->winId() : top->internalWinId()));
}

// An open pop-up (a menu, a combo box's list): its items by text, so a driver can pick one, and
// which item of a menu the keys are on.
QJsonObject UiProbePopup(QWidget* popup) {
  QJsonObject o;
  UiProbePlace(o, popup);
  o["kind"] = QString::fromLatin1(popup->metaObject()->className());
  QJsonArray items;
  if (auto* menu = qobject_cast<QMenu*>(popup)) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      items.append(QJsonObject{{"text", a->text()},
                               {"enabled", a->isEnabled()},
                               {"active", menu->activeAction() == a},
                               {"rect", UiProbeRect(menu->actionGeometry(a))}});
    }
  } else if (auto* view = popup->findChild<QAbstractItemView*>()) {
    QAbstractItemModel* model = view->model();
    for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
      const QModelIndex index = model->index(row, 0, view->rootIndex());
      const QRect r = view->visualRect(index);
      if (r.isEmpty()) continue;
      const QRect inPopup(view->viewport()->mapTo(popup, r.topLeft()), r.size());
      items.append(QJsonObject{{"text", index.data().toString()}, {"enabled", true}, {"rect", UiProbeRect(inPopup)}});
    }
  }
  o["items"] = items;
  return o;
}

// The journal of posted commands, keys and closes handed to windows: a driver that sends a key
// reads which command reached which window. A ring of the latest entries, each numbered.
struct UiProbePosted {
  std::uint64_t seq;
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
constexpr std::size_t kUiProbeJournalSize = 256;
std::deque<UiProbePosted>& UiProbeJournal() {
  static std::deque<UiProbePosted> journal;
  return journal;
}
std::uint64_t g_uiProbePostedSeq = 0;

void UiProbeNotePosted(const MSG& m) {
  switch (m.message) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: break;
    default: return;
  }
  std::deque<UiProbePosted>& journal = UiProbeJournal();
  if (journal.size() == kUiProbeJournalSize) journal.pop_front();
  journal.push_back({++g_uiProbePostedSeq, m.hwnd, m.message, m.wParam, m.lParam});
}

// A window of the toolkit's own (a file dialog): its title, the lists it shows, each with its
// column titles and the cells in view (text and place in the window), and its drop-down boxes
// with the text each shows.
QJsonObject UiProbeToolkitWindow(QWidget* top) {
  QJsonObject o;
  UiProbePlace(o, top);
  o["kind"] = QString::fromLatin1(top->metaObject()->className());
  o["title"] = top->windowTitle();
  QJsonArray lists;
  constexpr int kMostRows = 200;
  for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
    QAbstractItemModel* model = view->model();
    if (!model || !view->isVisible() || qobject_cast<QHeaderView*>(view)) continue;
    QJsonObject list;
    list["rect"] = UiProbeRect(QRect(view->mapTo(top, QPoint(0, 0)), view->size()));
    QJsonArray titles;
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
      titles.append(model->headerData(column, Qt::Horizontal).toString());
    list["titles"] = titles;
    QJsonArray cells;
    const QRect shown = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(view->rootIndex()) && row < kMostRows; ++row)
      for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        const QRect r = view->visualRect(index);
        if (r.isEmpty() || !shown.intersects(r)) continue;
        cells.append(QJsonObject{{"row", row}, {"column", column}, {"text", index.data().toString()},
                                 {"rect", UiProbeRect(QRect(view->viewport()->mapTo(top, r.topLeft()), r.size()))}});
      }
    list["cells"] = cells;
    lists.append(list);
  }
  o["lists"] = lists;
  QJsonArray boxes;
  for (QComboBox* box : top->findChildren<QComboBox*>())
    if (box->isVisible())
      boxes.append(QJsonObject{{"name", box->objectName()}, {"text", box->currentText()},
                               {"rect", UiProbeRect(QRect(box->mapTo(top, QPoint(0, 0)), box->size()))}});
  o["boxes"] = boxes;
  return o;
}

}  // namespace

CUiProbe::CUiProbe(const QString& folder) : folder_(folder) {}

CUiProbe* CUiProbe::Instance() { return g_uiProbe; }

bool CUiProbe::Start(const QString& folder) {
  if (g_uiProbe) return true;
  if (!QCoreApplication::instance() || folder.isEmpty() || !QDir().mkpath(folder)) return false;
  auto* probe = new CUiProbe(QDir(folder).absolutePath());
  probe->setParent(QCoreApplication::instance());
  probe->watcher_ = new QFileSystemWatcher(probe);
  if (!probe->watcher_->addPath(probe->folder_)) {
    delete probe;
    return false;
  }
  QObject::connect(probe->watcher_, &QFileSystemWatcher::directoryChanged, probe, [probe] { probe->AnswerRequests(); });
  QObject::connect(probe, &QObject::destroyed, [] {
    g_uiProbe = nullptr;
    CMessageQueue::Instance().SetDeliveryObserver(nullptr);
  });
  g_uiProbe = probe;
  CMessageQueue::Instance().SetDeliveryObserver(&UiProbeNotePosted);
  probe->AnswerRequests();  // requests made before the program was up
  return true;
}

void CUiProbe::SetSpotSource(HWND h, SpotSource source) {
  if (source) UiProbeSources()[h] = std::move(source);
  else UiProbeSources().erase(h);
}

QByteArray CUiProbe::LayoutJson() {
  QJsonArray windows;
  for (NativeWindow* n : NativeWindow::All()) {
    QJsonObject o;
    o["hwnd"] = UiProbeHandle(n->hwnd);
    o["parent"] = UiProbeHandle(n->parent);
    o["class"] = ToQString(n->cls.name);
    o["id"] = qint64(n->id);
    o["text"] = ToQString(n->GetText());
    o["child"] = n->IsChild();
    o["visible"] = n->Visible();
    o["enabled"] = n->widget && n->widget->isEnabled();
    if (n->widget) {
      UiProbePlace(o, n->widget);
      // A web page the window shows (the engine's view, inside the window's own widget or the
      // place kept for it until the engine starts): its address and title, read through the view's
      // properties, so the layer needs no engine of its own.
      QJsonArray pages;
      for (QWidget* child : n->widget->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView") && child->isVisible() && NativeWindow::Owning(child) == n)
          pages.append(QJsonObject{{"url", child->property("url").toUrl().toString()}, {"title", child->property("title").toString()}});
      if (!pages.isEmpty()) o["pages"] = pages;
    }
    auto source = UiProbeSources().find(n->hwnd);
    if (source != UiProbeSources().end() && n->Visible()) {
      QJsonArray spots;
      for (const UiProbeSpot& s : source->second())
        spots.append(QJsonObject{{"name", QString::fromStdString(s.name)}, {"rect", UiProbeRect(ToQRect(s.rect))}, {"text", ToQString(s.text)}});
      o["spots"] = spots;
    }
    windows.append(o);
  }
  // Sources of windows that are gone go with them.
  for (auto it = UiProbeSources().begin(); it != UiProbeSources().end();)
    it = NativeWindow::Find(it->first) ? std::next(it) : UiProbeSources().erase(it);

  QJsonArray popups;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->windowFlags() & Qt::Popup) == Qt::Popup && !NativeWindow::OfWidget(w)) popups.append(UiProbePopup(w));

  QJsonArray toolkitWindows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->windowFlags() & Qt::Popup) != Qt::Popup && !NativeWindow::OfWidget(w))
      toolkitWindows.append(UiProbeToolkitWindow(w));

  QJsonArray posted;
  for (const UiProbePosted& p : UiProbeJournal())
    posted.append(QJsonObject{{"seq", qint64(p.seq)}, {"hwnd", UiProbeHandle(p.hwnd)}, {"message", qint64(p.message)},
                              {"wParam", qint64(p.wParam)}, {"lParam", qint64(p.lParam)}});

  QJsonObject root;
  root["windows"] = windows;
  root["popups"] = popups;
  root["toolkitWindows"] = toolkitWindows;
  root["posted"] = posted;
  CInputRouter* router = CInputRouter::Instance();
  root["focus"] = UiProbeHandle(router ? router->Focus() : nullptr);
  root["active"] = UiProbeHandle(router ? router->Active() : nullptr);
  root["capture"] = UiProbeHandle(router ? router->Capture() : nullptr);
  // What a click did is settled only once its release has come in (a drop-down list opened by the
  // press can still close on it).
  root["buttons"] = int(QGuiApplication::mouseButtons());
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void CUiProbe::AnswerRequests() {
  const QStringList asks = QDir(folder_).entryList(QStringList{QStringLiteral("ask-*")}, QDir::Files);
  if (asks.isEmpty()) return;
  const QByteArray layout = LayoutJson();
  for (const QString& ask : asks) {
    const QString n = ask.mid(4);
    QSaveFile out(folder_ + QStringLiteral("/layout-") + n + QStringLiteral(".json"));
    if (out.open(QIODevice::WriteOnly)) {
      out.write(layout);
      out.commit();
    }
    QFile::remove(folder_ + QLatin1Char('/') + ask);
  }
}
