/*
 * Holds the picture records in two tables behind one mutex and turns a record into a caption, a
 * link and a local path. SetRecords replaces the whole list of a kind, and GetImage reads its
 * first entry back. The path comes from MakeImageFileName, which the downloader uses too, so both
 * sides must keep agreeing on that name.
 */
#include "login/websvc/LoginImageCache.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "core/ClientConfig.h"
#include "platform/win/Paths.h"

namespace {

std::atomic<bool> g_loginPictureEnabled{false};

bool LoginImageCacheIsPlainExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 8) return false;
  for (unsigned char c : ext)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

LoginImageCache* LoginImageCache::GetInstance() {
  static LoginImageCache cache;
  return &cache;
}

void LoginImageCache::GetImage(int kind, int demo, std::string& text, std::string& link, std::string& path) {
  std::string folder = (GetProgramFolder() + u"ad/").ToUtf8();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::map<int, std::vector<ImageRecord>> table;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The table is copied so that the lock ends before the lookup; the references below point into
    // the local copy, which a concurrent SetRecords cannot change.
    table = (kind != kLoginPicture && demo == 1) ? tableB_ : tableA_;
  }
  const auto it = table.find(kind);
  if (it == table.end() || it->second.empty()) return;
  const ImageRecord& first = it->second.front();
  text = first.text;
  link = first.link;
  path = folder + MakeImageFileName(kind, demo, first.source);
}

void LoginImageCache::SetRecords(bool demoTable, int kind, std::vector<ImageRecord> records) {
  std::lock_guard<std::mutex> hold(mutex_);
  (demoTable ? tableB_ : tableA_)[kind] = std::move(records);
}

bool IsLoginPictureEnabled() {
  g_loginPictureEnabled = ReadClientIniInt(clientini::kLoginEnable) != 0;
  return g_loginPictureEnabled;
}

std::string MakeImageFileName(int kind, int demo, const std::string& source) {
  const std::size_t dot = source.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : source.substr(dot + 1);
  // A source ending in "logo.jpg?v=2" gives "jpg?v=2", whose "?" fails the check, so the file
  // becomes "100.png" for kind 100.
  if (!LoginImageCacheIsPlainExtension(ext)) ext = "png";
  std::string name = std::to_string(kind) + (kind == LoginImageCache::kTopLogoPicture && demo == 1 ? "(demo)." : ".") + ext;
  return name;
}
