/*
 * Runs one cpp-httplib server on a fixed pool of threads and passes each request to the handler
 * registered for its path. A request first meets the length check; a POST body is then read,
 * either as a form or whole, and the handler's answer is copied or streamed into the library's
 * response. Registration and serving share the handler maps under one mutex, which is held for a
 * lookup or a replacement but not while a handler runs. Start binds the port and waits for the
 * serving loop, and Stop ends the loop and joins its thread. The functions at the end decode and
 * split form text and read JSON.
 */
#include "demoserver/HttpService.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/LogSink.h"

namespace demo {

namespace {

// Serving threads with a bounded backlog: when every thread is busy and the backlog is full, the
// accepting thread waits, so connections queue in the kernel instead of in memory.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(int threads, std::size_t backlog) : backlog_(backlog) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Stopping also ends this wait, so the accepting thread cannot hang on a full backlog. A job
    // that arrives then is still queued, and may exceed the limit.
    room_.wait(lock, [this] { return jobs_.size() < backlog_ || stopping_; });
    jobs_.push_back(std::move(fn));
    work_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    // The threads leave only once the queue is empty, so this join also waits for the connections
    // still in the backlog.
    for (auto& t : threads_) t.join();
  }

 private:
  void Serve() {
    for (;;) {
      // Declared inside the loop so that a finished job and all it captured are released before
      // the thread waits for the next one.
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;  // stopping with nothing left
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Taking a job freed one place, so one waiting enqueue is woken. The job itself runs without
      // the lock, or the pool would serve one connection at a time.
      room_.notify_one();
      fn();  // serves one connection and closes its socket
    }
  }

  const std::size_t backlog_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The value of one hex digit in either case, or -1 for any other character, which FormDecode uses
// to recognise a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The form of one request, read through the library's multipart reader.
class LibraryFormStream : public FormStream {
 public:
  LibraryFormStream(const httplib::Request& in, const httplib::ContentReader& reader) : in_(in), reader_(reader) {}
  bool Read(const PartFn& part, const DataFn& data) override {
    if (!in_.is_multipart_form_data()) return false;
    return reader_(
        [&](const httplib::MultipartFormData& head) { return part(PartHead{head.name, head.filename}); },
        [&](const char* bytes, std::size_t size) { return data(bytes, size); });
  }

 private:
  // Both references belong to the request being served, so the stream must not be kept after the
  // form handler returns.
  const httplib::Request& in_;
  const httplib::ContentReader& reader_;
};

HttpRequest HeadOf(const httplib::Request& in) {
  HttpRequest request;
  request.method = in.method;
  request.path = in.path;
  // The query is cut from the raw target and stays encoded: "/a?x=1%20&y=2" gives "x=1%20&y=2".
  // Handlers split it first and decode afterwards, or an encoded "&" would split a value.
  const std::size_t mark = in.target.find('?');
  if (mark != std::string::npos) request.query = in.target.substr(mark + 1);
  for (const auto& [name, value] : in.headers) request.headers.emplace(name, value);
  return request;
}

void Answer(httplib::Response& out, const HttpResponse& answer) {
  out.status = answer.status;
  for (const auto& [name, value] : answer.headers) out.set_header(name, value);
  if (!answer.stream) {
    out.set_content(answer.body, answer.contentType.c_str());
    return;
  }
  // The library calls the provider after Answer has returned and `answer` is gone, so the stream
  // function is kept alive by a shared pointer that the provider lambda holds.
  auto stream = std::make_shared<std::function<bool(const HttpResponse::Writer&)>>(answer.stream);
  if (answer.streamLength >= 0) {
    // The library asks again until the announced length went out: the stream writes it all in its
    // first call, so a second call means it came up short and the answer is cut off.
    auto called = std::make_shared<bool>(false);
    // With 1000 bytes announced and 600 written, the library calls again, `called` is already
    // true, and the false return ends the connection instead of sending the stream's start a
    // second time.
    out.set_content_provider(std::size_t(answer.streamLength), answer.contentType,
                             [stream, called](std::size_t, std::size_t, httplib::DataSink& sink) {
                               if (*called) return false;
                               *called = true;
                               return (*stream)([&sink](const char* d, std::size_t n) { return sink.write(d, n); });
                             });
  } else {
    out.set_chunked_content_provider(answer.contentType, [stream](std::size_t, httplib::DataSink& sink) {
      if (!(*stream)([&sink](const char* d, std::size_t n) { return sink.write(d, n); })) return false;
      // Marks the end of the chunked body. Without it the library would call the provider again
      // and the whole stream would be repeated.
      sink.done();
      return true;
    });
  }
}

}  // namespace

struct HttpService::Impl {
  struct FormRoute {
    std::size_t maxBody = 0;
    FormHandler handler;
  };
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;  // handlers, forms
  std::map<std::string, Handler> handlers;
  std::map<std::string, Handler> prefixes;
  std::map<std::string, FormRoute> forms;
  std::atomic<bool> ended{false};  // the serving loop has returned

  std::size_t LimitOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = forms.find(path);
    return it == forms.end() ? kMaxBody : it->second.maxBody;
  }

  // Refuses a body beyond the path's limit before it is read.
  httplib::Server::HandlerResponse CheckLength(const httplib::Request& in, httplib::Response& out) {
    const std::string length = in.get_header_value("Content-Length");
    // A missing or non-numeric length cannot be judged here and goes on to routing; the read in
    // ServePost still counts the bytes of a plain body.
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    // The digit count is tested first because std::stoull throws on a number too large for it;
    // more than 12 digits is refused outright. On a path that is no form, "262144" passes and
    // "262145" gets 413.
    if (length.size() <= 12 && std::stoull(length) <= LimitOf(in.path)) return httplib::Server::HandlerResponse::Unhandled;
    out.status = 413;
    out.set_content("{\"code\":\"TOO_LARGE\",\"error\":\"body too large\"}", "application/json;charset=UTF-8");
    return httplib::Server::HandlerResponse::Handled;
  }

  // A POST with a body: a form path streams it to its handler; any other path reads it whole, up to
  // the common limit (a body without a length is cut off there).
  void ServePost(const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
    // The route is copied under the lock and called outside it, so a long upload does not block
    // registration or other requests, and a replaced handler stays valid until this call ends.
    FormRoute form;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto it = forms.find(in.path);
      if (it != forms.end()) form = it->second;
    }
    if (form.handler) {
      LibraryFormStream stream(in, reader);
      Answer(out, form.handler(HeadOf(in), stream));
      return;
    }
    std::string body;
    const bool whole = reader([&](const char* data, std::size_t size) {
      // Checked before appending, so `body` never grows past kMaxBody. The false return makes the
      // reader fail, which leads to the 413 below.
      if (body.size() + size > kMaxBody) return false;
      body.append(data, size);
      return true;
    });
    if (!whole) {
      out.status = 413;
      out.set_content("{\"code\":\"TOO_LARGE\",\"error\":\"body too large\"}", "application/json;charset=UTF-8");
      return;
    }
    Serve(in, body, out);
  }

  // Looks for an exact path first and then for the longest matching prefix. The handler is copied
  // out so that it runs without the lock and may register handlers itself.
  void Serve(const httplib::Request& in, const std::string& body, httplib::Response& out) {
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto it = handlers.find(in.path);
      if (it != handlers.end()) {
        handler = it->second;
      } else {
        // With prefixes "/a" and "/a/b", the path "/a/b/c" ends at "/a/b" whatever the map order.
        // Starting at 0 means an empty prefix matches nothing.
        std::size_t longest = 0;
        for (const auto& [prefix, h] : prefixes)
          if (prefix.size() > longest && in.path.compare(0, prefix.size(), prefix) == 0) handler = h, longest = prefix.size();
      }
    }
    if (!handler) {
      out.status = 404;
      out.set_content("{\"code\":\"NOT_FOUND\",\"error\":\"no such service\"}", "application/json;charset=UTF-8");
      return;
    }
    HttpRequest request = HeadOf(in);
    request.body = body;
    Answer(out, handler(request));
  }
};

HttpService::HttpService() : impl_(std::make_unique<Impl>()) {
  httplib::Server& s = impl_->server;
  // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a second broker share the port.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // The library owns and deletes the pool. With 8 threads, up to 32 more connections wait in the
  // backlog before accepting pauses.
  s.new_task_queue = [] { return new BoundedPool(kServingThreads, 4 * kServingThreads); };
  // The library's own limit is the largest of any path; CheckLength holds each path to its own.
  s.set_payload_max_length(kMaxFormBody);
  s.set_read_timeout(kTimeoutSeconds, 0);
  s.set_write_timeout(kTimeoutSeconds, 0);
  s.set_keep_alive_timeout(kTimeoutSeconds);
  s.set_keep_alive_max_count(100);
  // The callbacks hold a plain pointer: the server that stores them is itself a member of Impl, so
  // they cannot outlive it.
  Impl* impl = impl_.get();
  s.set_pre_routing_handler([impl](const httplib::Request& in, httplib::Response& out) { return impl->CheckLength(in, out); });
  auto serve = [impl](const httplib::Request& in, httplib::Response& out) { impl->Serve(in, in.body, out); };
  s.Get(".*", serve);
  s.Post(".*", serve);  // a POST without a body
  s.Post(".*", [impl](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
    impl->ServePost(in, out, reader);
  });
}

HttpService::~HttpService() { Stop(); }

void HttpService::Handle(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->handlers[path] = std::move(handler);
}

void HttpService::HandlePrefix(const std::string& prefix, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->prefixes[prefix] = std::move(handler);
}

void HttpService::HandleForm(const std::string& path, std::size_t maxBody, FormHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A larger `maxBody` is cut to kMaxFormBody, because the library refuses bodies above that limit
  // whatever a route allows.
  impl_->forms[path] = Impl::FormRoute{std::min(maxBody, kMaxFormBody), std::move(handler)};
}

WORD HttpService::Start(const std::string& address, WORD port) {
  // Until Stop has joined the thread, a further call changes nothing and returns the port already
  // bound, ignoring its arguments.
  if (impl_->thread.joinable()) return port_;
  httplib::Server& s = impl_->server;
  int bound = 0;
  if (port == 0) {
    bound = s.bind_to_any_port(address);
  } else if (s.bind_to_port(address, port)) {
    bound = port;
  }
  // Covers both failures: a refused fixed port leaves 0, and the library returns a negative number
  // when it finds no free port.
  if (bound <= 0) {
    vlog::Write(1, u"Demo server: the HTTP service cannot listen on %S:%d", address.c_str(), int(port));
    return 0;
  }
  port_ = WORD(bound);
  Impl* impl = impl_.get();
  impl->thread = std::thread([impl] {
    impl->server.listen_after_bind();
    impl->ended = true;
  });
  // A stop before the loop runs would be lost (the server only stops a running loop), so Start
  // returns once it runs.
  while (!s.is_running() && !impl->ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

// Does nothing when the service never started or was already stopped, so the destructor can follow
// an explicit Stop. The join returns after the pool has finished its connections; a handler
// calling this would wait for itself.
void HttpService::Stop() {
  if (!impl_ || !impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}

// Decodes in one pass without looking at its own output again, so "%2B" gives a plus sign and not
// a blank. An incomplete or invalid escape is copied as it stands: "100%" and "%zz" stay
// unchanged.
std::string FormDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". The two digits are skipped here and the
      // loop's own step passes the "%".
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::map<std::string, std::string> SplitPairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  std::size_t start = 0;
  // The last piece sets `start` to one past the size, which ends the loop; an empty text takes one
  // round and adds nothing.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      // "a=1&&b&a=2&c=d=e" gives a as "1", b as empty and c as "d=e": emplace keeps the first "a",
      // and only the first "=" separates.
      pairs.emplace(piece.substr(0, eq), eq == std::string::npos ? std::string() : piece.substr(eq + 1));
    }
    start = end + 1;
  }
  return pairs;
}

bool ReadClientJson(const std::string& text, int depthLimit, Json::Value* out) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = depthLimit;
  std::string errors;
  bool ok = false;
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ok = reader->parse(text.data(), text.data() + text.size(), out, &errors);
  } catch (const std::exception&) {
    ok = false;
  }
  // A failed parse can leave the values read so far in `out`; they are cleared so that a caller
  // cannot take them for a whole document.
  if (!ok) *out = Json::Value();
  return ok;
}

}  // namespace demo
