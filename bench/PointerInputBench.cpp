// A press and a release of the pointer on a shown window, as the window system hands them to the
// program: through the toolkit's window, the program's input router and the window's procedure,
// with `state.range(0)` other widgets in the program (the terminal holds thousands: its panes,
// boards, hidden dialogs and menus). What one press and release cost should not grow with them.
#include <benchmark/benchmark.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

#include "bench/BenchApp.h"
#include "platform/win/qt/Wnd.h"

namespace {

class Target : public CWnd {
 public:
  long presses = 0;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) ++presses;
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
};

void BM_PressAndRelease(benchmark::State& state) {
  benchapp::EnsureApp();
  // The other widgets: hidden top-level windows of twenty children each.
  std::vector<std::unique_ptr<QWidget>> others;
  for (int made = 0; made < state.range(0); made += 21) {
    others.push_back(std::make_unique<QWidget>());
    for (int i = 0; i < 20; ++i) new QWidget(others.back().get());
  }
  Target target;
  target.CreateEx(0, nullptr, u"target", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0);
  QWidget* widget = WidgetOfWindow(target.m_hWnd);
  QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
  if (!window) {
    state.SkipWithError("the window has no toolkit window");
    return;
  }
  const QPointF at(50, 50);
  const QPointF global = window->mapToGlobal(at);
  int timestamp = 0;
  for (auto _ : state) {
    // The window system's events (QTest's entry for them), far enough apart in time that each
    // press is one of its own, not a double click's second.
    timestamp += 1000;
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, timestamp);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, timestamp + 1);
  }
  if (target.presses != long(state.iterations())) state.SkipWithError("a press did not reach the window");
  state.counters["widgets"] = double(QApplication::allWidgets().size());
  target.DestroyWindow();
}
BENCHMARK(BM_PressAndRelease)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
