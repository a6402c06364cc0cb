#include "platform/win/qt/HeldKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

#include "platform/win/qt/Keyboard.h"

namespace {

// How long a release waits for the press of its pair (ms). The server sends the two at once; the
// toolkit's reader may hand the press over a moment after the release.
constexpr int kPairWait = 50;

int g_pairsReported = -1;  // -1: by the platform

bool PairsReported() {
  if (g_pairsReported < 0) g_pairsReported = QGuiApplication::platformName() == QStringLiteral("xcb") ? 1 : 0;
  return g_pairsReported == 1;
}

bool IsModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

}  // namespace

CHeldKeys::CHeldKeys(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(kPairWait);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
}

void CHeldKeys::SetPairsReported(bool reported) { g_pairsReported = reported ? 1 : 0; }

CHeldKeys::Key CHeldKeys::KeyOf(const QKeyEvent* e) {
  return Key{e->nativeScanCode() ? e->nativeScanCode() : quint32(e->key()), e->timestamp()};
}

CHeldKeys::Verdict CHeldKeys::Judge(QWidget* receiver, QKeyEvent* e) {
  if (e == handing_) return Verdict::kNew;  // the release held back, handed on now
  const bool press = e->type() == QEvent::KeyPress;
  if (e->isAutoRepeat()) {
    // The toolkit saw the pair; a release of ours held back before it is the user's.
    if (held_ && !(heldKey_ == KeyOf(e))) Flush();
    if (held_) {
      held_.reset();
      timer_.stop();
    }
    return Verdict::kRepeat;
  }
  const Key key = KeyOf(e);
  if (!PairsReported() || key.time == 0 || IsModifier(e->key())) {
    Flush();
    return Verdict::kNew;
  }
  if (press && held_ && heldKey_ == key) {
    // The second half of the server's pair: the key never came up.
    held_.reset();
    timer_.stop();
    lastReleased_ = key;
    return Verdict::kRepeat;
  }
  Flush();
  if (press) return lastReleased_ == key ? Verdict::kRepeat : Verdict::kNew;
  receiver_ = receiver;
  held_.reset(static_cast<QKeyEvent*>(e->clone()));
  heldKey_ = key;
  timer_.start();
  return Verdict::kHeldBack;
}

void CHeldKeys::Flush() {
  if (!held_) return;
  timer_.stop();
  std::unique_ptr<QKeyEvent> release = std::move(held_);
  lastReleased_ = heldKey_;
  if (!receiver_) {
    // Its window went meanwhile: the key is up all the same.
    CKeyboardState::Instance().Release(VirtualKeyOfQtKey(release->key(), unsigned(release->modifiers())));
    return;
  }
  const QKeyEvent* outer = std::exchange(handing_, release.get());
  QCoreApplication::sendEvent(receiver_, release.get());
  handing_ = outer;
}
