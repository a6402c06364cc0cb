// EnsureGuiApp: the one QApplication a test program needs for fonts, images and
// widgets (under QT_QPA_PLATFORM=offscreen, which ctest sets).
#pragma once

#include <QApplication>

#include <cstdlib>

inline void EnsureGuiApp() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vrm2-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}
