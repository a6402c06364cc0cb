// CQtDispatcher: delivers the message queue's sends, posts and timers from the Qt event loop
// of the UI thread, nested loops (modal dialogs, menus) included. Start-up installs it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>

class CQtDispatcher : public QObject {
 public:
  // Runs by itself when a QCoreApplication is constructed; callable again on the UI thread
  // (does nothing while the application has one). The calling thread becomes the UI thread.
  static void Install();
  // The installed dispatcher, null without an application.
  static CQtDispatcher* Instance();
  // The event type of the one wake-up event posted per batch.
  static QEvent::Type WakeEventType();

  ~CQtDispatcher() override;

 protected:
  bool event(QEvent* e) override;

 private:
  explicit CQtDispatcher(QObject* parent);
  void RunBatch();
  void ArmTimer();

  QTimer timer_;  // fires when the next message-queue timer is due on the real clock
};
