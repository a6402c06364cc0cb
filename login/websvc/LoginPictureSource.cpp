/*
 * Fetches a JSON list of pictures, downloads each one and announces it to a window.
 * FetchLoginPictures drives the run: ParseLoginPictureConfig turns the reply into three records,
 * LoginPictureDownload stores each picture on disk, and only then does the record enter the cache
 * and the message go out. That order matters, because the window reads the cache and the file as
 * soon as the message arrives. Each slot stands alone, so a failed picture does not hold back the
 * others.
 */
#include "login/websvc/LoginPictureSource.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/HttpClient.h"
#include "core/Log.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/WinThread.h"

namespace {

constexpr std::size_t kLoginPictureMaxBytes = 2 * 1024 * 1024;
constexpr std::size_t kLoginPictureMaxConfig = 64 * 1024;
constexpr UINT kLoginPictureReady = 0x28B8;

bool LoginPictureIsWebAddress(const std::string& text) {
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// An empty source marks a rejected slot: an image without a web address, or a non-empty link that
// is none, returns the untouched record, which LoginPictureDownload then refuses without a log
// line. An empty link is accepted and gives a picture that opens nothing.
ImageRecord LoginPictureRecord(const Json::Value& v) {
  ImageRecord r;
  if (!v.isObject()) return r;
  const std::string link = v.get("link", "").isString() ? v.get("link", "").asString() : std::string();
  const std::string image = v.get("image", "").isString() ? v.get("image", "").asString() : std::string();
  if (!LoginPictureIsWebAddress(image) || (!link.empty() && !LoginPictureIsWebAddress(link))) return r;
  r.link = link;
  r.source = image;
  r.text = v.get("text", "").isString() ? v.get("text", "").asString() : std::string();
  return r;
}

// Downloads `record`'s picture to the cache's file of `kind` in `demo`; false (logged) on failure.
bool LoginPictureDownload(const ImageRecord& record, int kind, int demo) {
  if (record.source.empty()) return false;
  std::string bytes;
  int length = 0;
  const int result = CHttpClient::GetInstance()->Post("", record.source.c_str(), "", bytes, length, false, false, false);
  if (result != 0 || length <= 0 || std::size_t(length) > kLoginPictureMaxBytes) {
    WriteLog(1, u"[login] picture %d not loaded (result %d, %d bytes)", kind, result, length);
    return false;
  }
  const std::filesystem::path folder = (GetProgramFolder() + u"ad/").ToUtf8();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / MakeImageFileName(kind, demo, record.source);
  // The bytes go to a neighbour file first, so the final name appears only once the picture is
  // complete, and the rename stays within one folder.
  const std::filesystem::path part = file.string() + ".part";
  if (!WriteNativeFile(part.string(),
                       std::string_view(bytes).substr(0, std::min<std::size_t>(bytes.size(), std::size_t(length))), false)) {
    WriteLog(1, u"[login] picture %d not written", kind);
    return false;
  }
  // The rename replaces an older picture of the same name and sets ec afresh, so an error left by
  // create_directories does not decide the result.
  std::filesystem::rename(part, file, ec);
  if (ec) WriteLog(1, u"[login] picture %d not put in place", kind);
  return !ec;
}

}  // namespace

bool ParseLoginPictureConfig(const std::string& json, LoginPictureConfig* out) {
  if (json.size() > kLoginPictureMaxConfig) return false;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors) || !root.isObject()) return false;
  if (root.get("code", "").asString() != "success") return false;
  const Json::Value data = root.get("data", Json::Value());
  if (!data.isObject()) return false;
  // Filled locally and copied at the end, so a refused reply leaves the caller's struct as it was.
  LoginPictureConfig c;
  c.login = LoginPictureRecord(data.get("login", Json::Value()));
  const Json::Value top = data.get("topLogo", Json::Value());
  if (top.isObject()) {
    c.topLogoReal = LoginPictureRecord(top.get("real", Json::Value()));
    c.topLogoDemo = LoginPictureRecord(top.get("demo", Json::Value()));
  }
  *out = c;
  return true;
}

void FetchLoginPictures(const CString& centerUrl, HWND window) {
  if (!LoginPictureIsWebAddress(centerUrl.ToUtf8())) return;
  const std::string url = centerUrl.ToUtf8() + kLoginPicturesPath;
  std::string reply;
  int length = 0;
  if (CHttpClient::GetInstance()->Post("", url.c_str(), "", reply, length, false, false, false) != 0 || length <= 0) {
    WriteLog(1, u"[login] no login pictures from the login configuration");
    return;
  }
  LoginPictureConfig config;
  if (!ParseLoginPictureConfig(reply.substr(0, std::size_t(length)), &config)) {
    WriteLog(1, u"[login] the login configuration's pictures are unreadable");
    return;
  }
  LoginImageCache* cache = LoginImageCache::GetInstance();
  if (LoginPictureDownload(config.login, LoginImageCache::kLoginPicture, 0)) {
    cache->SetRecords(false, LoginImageCache::kLoginPicture, {config.login});
    ::PostMessageW(window, kLoginPictureReady, LoginImageCache::kLoginPicture, 0);
  }
  // Both environments share one message: it goes out once after both downloads, when at least one
  // of them succeeded.
  bool topLogo = false;
  if (LoginPictureDownload(config.topLogoReal, LoginImageCache::kTopLogoPicture, 0)) {
    cache->SetRecords(false, LoginImageCache::kTopLogoPicture, {config.topLogoReal});
    topLogo = true;
  }
  if (LoginPictureDownload(config.topLogoDemo, LoginImageCache::kTopLogoPicture, 1)) {
    cache->SetRecords(true, LoginImageCache::kTopLogoPicture, {config.topLogoDemo});
    topLogo = true;
  }
  if (topLogo) ::PostMessageW(window, kLoginPictureReady, LoginImageCache::kTopLogoPicture, 0);
}
