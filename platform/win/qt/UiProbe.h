// CUiProbe: answers "where is what" for a program driven from outside (the real-display tests):
// on each request file dropped into a folder it writes the live windows (handle, parent, class,
// id, text, visibility, rectangle within its top-level window, the top-level's X window id) and
// the named spots windows offer, the toolkit's own windows (file dialogs: title and the lists they
// show), and the latest posted commands, keys and closes that reached a window, as JSON. Started by main() only when VRM2_UI_PROBE names a folder.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/qt/WndTypes.h"

class QByteArray;

class QFileSystemWatcher;

// A named area inside a window that is no window of its own (a drawn link, a grid cell, a price),
// in the window's client coordinates.
struct UiProbeSpot {
  std::string name;
  RECT rect{};
  CString text;  // what the spot shows, when it shows text
};

class CUiProbe : public QObject {
 public:
  // UI thread, once the application exists. Watches `folder` (made when missing): a file
  // "ask-<n>" there is answered with "layout-<n>.json" (written whole, then renamed into place)
  // and removed. False when the folder cannot be made or watched.
  static bool Start(const QString& folder);
  static CUiProbe* Instance();

  // A window offers named spots while it lives (replaces its earlier source; null removes it).
  // The source runs on the UI thread when a request is answered.
  using SpotSource = std::function<std::vector<UiProbeSpot>()>;
  static void SetSpotSource(HWND h, SpotSource source);

  // The layout as the request's answer has it (for the layer's own tests).
  static QByteArray LayoutJson();

 private:
  explicit CUiProbe(const QString& folder);
  void AnswerRequests();

  QString folder_;
  QFileSystemWatcher* watcher_ = nullptr;
};
