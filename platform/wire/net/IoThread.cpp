#include "platform/wire/net/IoThread.h"

#include "platform/wire/net/IoThreadImpl.h"
#include "platform/win/LogSink.h"

namespace wire {

IoThread::IoThread() : impl_(std::make_unique<Impl>()) {}

IoThread::~IoThread() {
  if (IsCurrentThread()) {
    // Its own thread cannot join itself: let it end and leave it its state, which is never freed.
    vlog::Write(1, u"IoThread destroyed on its own thread");
    impl_->work.reset();
    impl_->io.stop();
    impl_->thread.detach();
    impl_.release();
    return;
  }
  Stop();
}

void IoThread::Start() {
  if (IsCurrentThread()) return;  // running, evidently
  std::lock_guard<std::mutex> lock(impl_->startStop);
  if (impl_->thread.joinable()) return;
  impl_->io.restart();
  impl_->work.emplace(impl_->io.get_executor());
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->id = std::this_thread::get_id();
    impl->io.run();
    impl->id = std::thread::id();
  });
}

bool IoThread::Stop() {
  if (IsCurrentThread()) {
    vlog::Write(1, u"IoThread::Stop called on the I/O thread; refused");
    return false;
  }
  std::lock_guard<std::mutex> lock(impl_->startStop);
  if (!impl_->thread.joinable()) return true;
  // Runs after every task posted so far, so pending closes take effect first.
  asio::post(impl_->io, [impl = impl_.get()] { impl->io.stop(); });
  impl_->thread.join();
  impl_->work.reset();
  return true;
}

bool IoThread::IsRunning() const {
  std::lock_guard<std::mutex> lock(impl_->startStop);
  return impl_->thread.joinable();
}

bool IoThread::IsCurrentThread() const { return impl_->id.load() == std::this_thread::get_id(); }

void IoThread::Post(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

}  // namespace wire
