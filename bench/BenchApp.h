// The one QApplication of a benchmark program, offscreen unless QT_QPA_PLATFORM says otherwise.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace benchapp {

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace benchapp
