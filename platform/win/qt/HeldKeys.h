// CHeldKeys: tells a held key's repeats from new presses among the key events the window system
// reports, so that the program's key messages carry the previous-state bit (bit 30) for every
// repeat. An X server repeats a held key as a release and a press stamped with the same time; the
// toolkit marks the pair as a repeat only when it has both in hand at once, and otherwise reports
// a release the user never made and a press it calls new. Here such a release is held back until
// the next key event shows whether a press with its time follows (a repeat: the release is
// dropped) or not (it is handed on, in its place before that event). The input router asks it
// about every key event first.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class CHeldKeys : public QObject {
 public:
  enum class Verdict {
    kNew,       // a press or release the user made: handle it
    kRepeat,    // a held key's repeat: a press with bit 30 set; a release that is no message
    kHeldBack,  // a release kept for now: handed to its widget again later, or dropped
  };

  explicit CHeldKeys(QObject* parent);
  // What key event `e` for `receiver` is. A held-back release comes again through the toolkit as
  // a copy sent to its widget, which is then kNew.
  Verdict Judge(QWidget* receiver, QKeyEvent* e);
  // Hands a held-back release on now: other input follows it.
  void Flush();
  // Whether the window system reports repeats as stamped release and press pairs (X does; the
  // offscreen platform of the tests does not unless a test says so).
  static void SetPairsReported(bool reported);

 private:
  struct Key {
    quint32 code = 0;  // the window system's key code, else the toolkit's key
    quint64 time = 0;
    bool operator==(const Key& o) const { return code == o.code && time == o.time; }
  };
  static Key KeyOf(const QKeyEvent* e);

  QPointer<QWidget> receiver_;
  std::unique_ptr<QKeyEvent> held_;
  Key heldKey_;
  Key lastReleased_;  // the last release handed on: a press with its time is its repeat still
  const QKeyEvent* handing_ = nullptr;  // the held-back release being handed on
  QTimer timer_;
};
