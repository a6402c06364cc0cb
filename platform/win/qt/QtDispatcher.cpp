#include "platform/win/qt/QtDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <mutex>

#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"

namespace {
// Guards the dispatcher pointer against wake-ups from workers while the application ends.
std::mutex g_mutex;
CQtDispatcher* g_dispatcher = nullptr;

void WakeDispatcher() {
  std::lock_guard lock(g_mutex);
  if (g_dispatcher) QCoreApplication::postEvent(g_dispatcher, new QEvent(CQtDispatcher::WakeEventType()));
}

void RunPendingQtEvents() {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    QCoreApplication::processEvents();
}

void QuitEventLoop(int exitCode) { QCoreApplication::exit(exitCode); }

void InstallWithApplication() { CQtDispatcher::Install(); }
}  // namespace

// A program that links the Qt half gets the dispatcher as soon as its application is made.
Q_COREAPP_STARTUP_FUNCTION(InstallWithApplication)

QEvent::Type CQtDispatcher::WakeEventType() {
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

CQtDispatcher* CQtDispatcher::Instance() {
  std::lock_guard lock(g_mutex);
  return g_dispatcher;
}

void CQtDispatcher::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  {
    std::lock_guard lock(g_mutex);
    if (g_dispatcher) return;
    g_dispatcher = new CQtDispatcher(app);  // deleted with the application
  }
  CMessageQueue::Instance().Open();
  CMessageQueue::Instance().SetEventLoop({&WakeDispatcher, &RunPendingQtEvents, &QuitEventLoop});
}

CQtDispatcher::CQtDispatcher(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { RunBatch(); });
}

CQtDispatcher::~CQtDispatcher() {
  CMessageQueue::Instance().SetEventLoop({});
  std::lock_guard lock(g_mutex);
  if (g_dispatcher == this) g_dispatcher = nullptr;
}

bool CQtDispatcher::event(QEvent* e) {
  QEvent::Type type;
  {
    // Pairs with the lock held while a worker posts the event: Qt's own hand-over is
    // invisible to ThreadSanitizer, which would otherwise report every wake-up.
    std::lock_guard lock(g_mutex);
    type = e->type();
  }
  if (type != WakeEventType()) return QObject::event(e);
  RunBatch();
  return true;
}

void CQtDispatcher::RunBatch() {
  CMessageQueue& queue = CMessageQueue::Instance();
  // Only what is queued now: a flood of posts must leave room for painting and input.
  std::size_t posts = std::max<std::size_t>(queue.PendingPostCount(), 1);
  queue.DispatchPending(posts);
  if (queue.HasPendingWork()) queue.Wake();
  ArmTimer();
}

void CQtDispatcher::ArmTimer() {
  std::int64_t ms = CMessageQueue::Instance().MsUntilNextTimer();
  // On the test clock time moves only when a test advances it, which wakes the queue.
  if (ms < 0 || vclock::IsTestClock()) {
    timer_.stop();
    return;
  }
  timer_.start(int(std::min<std::int64_t>(ms, 0x7FFFFFFF)));
}
