// Records the addresses the desktop's URL opener would receive (QDesktopServices handlers).
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened << url.toString(); }
};
