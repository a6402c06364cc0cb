/*
 * Answers a terminal's version query and collects start-up reports. SetOffer stores what to
 * announce; ServeVersion turns it into JSON, a bare "latest" reply while no version is set,
 * otherwise a record with a download link built for the asking client. ServeStartLog stores report
 * bodies for StartReports to copy out. One mutex guards offer and reports, and it is not held
 * while JSON is built.
 */
#include "demoserver/VersionService.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/win/LogSink.h"

namespace demo {

namespace {

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

std::string HeaderValue(const HttpRequest& request, const char* name) {
  // Header names match without regard to case. The lengths are compared first because this form of
  // std::equal takes no end for the second range and would run past a shorter name.
  for (const auto& [key, value] : request.headers)
    if (key.size() == std::char_traits<char>::length(name) &&
        std::equal(key.begin(), key.end(), name, [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return value;
  return std::string();
}

}  // namespace

VersionService::VersionService(HttpService& http) {
  http.Handle(kVersionPath, [this](const HttpRequest& request) { return ServeVersion(request); });
  http.Handle(kStartLogPath, [this](const HttpRequest& request) { return ServeStartLog(request); });
}

void VersionService::SetOffer(const std::string& version, bool force) {
  std::lock_guard<std::mutex> lock(mutex_);
  offerVersion_ = version;
  force_ = force;
}

std::vector<std::string> VersionService::StartReports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<std::string>(reports_.begin(), reports_.end());
}

HttpResponse VersionService::ServeVersion(const HttpRequest& request) {
  std::string version;
  bool force = false;
  {
    // Both values are copied under one lock, so a concurrent SetOffer cannot pair the old version
    // with the new force flag.
    std::lock_guard<std::mutex> lock(mutex_);
    version = offerVersion_;
    force = force_;
  }
  Json::Value reply;
  if (version.empty()) {
    // Nothing newer: the terminal reads no version record and offers nothing.
    reply["code"] = "latest";
    reply["msg"] = "no newer version";
    return HttpResponse{200, Compact(reply)};
  }
  const std::string host = HeaderValue(request, "Host");
  Json::Value data;
  data["version"] = version;
  data["isForce"] = force ? "2" : "0";
  data["url"] = "http://" + (host.empty() ? std::string("127.0.0.1") : host) + kUpdatePath + "vrm2-" + version + ".zip";
  data["comment"] = "VRM2 " + version + "\r\nA newer terminal for the demo broker.";
  reply["code"] = "success";
  reply["data"] = data;
  return HttpResponse{200, Compact(reply)};
}

HttpResponse VersionService::ServeStartLog(const HttpRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Making room before the push keeps the deque at 1000 entries at most.
    if (reports_.size() >= kMaxReports) reports_.pop_front();
    reports_.push_back(request.body);
  }
  vlog::Write(1, u"Demo server: start-up report received (%d bytes)", int(request.body.size()));
  return HttpResponse{200, "{\"code\":\"success\"}"};
}

}  // namespace demo
