// The inputs every numeric box of the order paths is tried with, entered as a user does: keys
// typed one by one into the emptied box, or a text pasted with Ctrl+V over its whole text.
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "platform/panelix/InputTip.h"
#include "support/WndTestKit.h"

namespace numberbox {

struct Input {
  const char* name;
  const char* typed;       // null: pasted
  const char16_t* pasted;  // null: typed
};

// The valid entry is the box's own; the others are the same for every box.
inline std::vector<Input> Inputs(const char* valid) {
  return {{"valid", valid, nullptr}, {"-1", "-1", nullptr},       {"1e3", "1e3", nullptr},
          {"0.005", "0.005", nullptr}, {"abc", "abc", nullptr}, {"pasted 1,000", nullptr, u"1,000"},
          {"empty", "", nullptr}};
}

// Ctrl+V as a keyboard sends it (the control character, not a "v").
inline void Paste(QWidget* keys, const char16_t* text) {
  QGuiApplication::clipboard()->setText(QString::fromUtf16(text));
  QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
}

// Enters `in` into the box (the widget that takes the keys: the box's own, or a combo box's edit).
inline void Enter(HWND box, QWidget* keys, const Input& in) {
  CInputTip::HideFor(nullptr);
  ::SetFocus(box);
  ::SetWindowTextW(box, u"");
  if (in.typed) {
    QTest::keyClicks(keys, in.typed);
  } else {
    Paste(keys, in.pasted);
  }
}
inline void Enter(HWND box, const Input& in) { Enter(box, input::Widget(box), in); }

inline CString Shown(HWND box) {
  WCHAR text[256] = {};
  ::GetWindowTextW(box, text, 256);
  return CString(text);
}

}  // namespace numberbox
