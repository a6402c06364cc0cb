// A notification area of the test's own on an Xvfb display: a desktop without a panel has none,
// and the toolkit then shows no tray icon. It owns the screen's tray selection, announces itself
// to the clients, and puts every icon that asks to dock into a small window of its own at a fixed
// place, where a scenario can click it as a user clicks the icon in a panel.
#pragma once

#include <QRect>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace xreal {

class TrayHost {
 public:
  // `display`: the X display's name (":N"); `area`: where on the screen the first icon goes.
  TrayHost(std::string display, QRect area);
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;
  // False, with the reason, when the display cannot be opened or another client holds the tray.
  bool Start(std::string* why);
  // Where the docked icon lies on the screen; nullopt until an icon asked to dock.
  std::optional<QRect> IconArea() const;

 private:
  void Run();
  std::string display_;
  QRect area_;
  void* dpy_ = nullptr;  // the host's own connection, read only by its thread once started
  unsigned long owner_ = 0, dock_ = 0;
  unsigned long opcode_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex lock_;
  bool docked_ = false;
};

}  // namespace xreal
