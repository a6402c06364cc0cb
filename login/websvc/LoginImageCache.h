// LoginImageCache: the promotional pictures of the login window (kind 100) and of the top logo bar
// (kind 101, one per environment): the link a click opens, a caption and the address the picture
// came from, and the local file of each picture in "ad/" of the program folder. The login window
// and the top logo bar look pictures up when told (0x28B8) that one is ready.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct ImageRecord {
  std::string link;    // opened on a click
  std::string text;    // UTF-8 caption
  std::string source;  // where the picture came from; its extension names the local file's
};

class LoginImageCache {
 public:
  static constexpr int kLoginPicture = 100;
  static constexpr int kTopLogoPicture = 101;

  // The cache, created on first use; it lives until the process ends. Any thread.
  static LoginImageCache* GetInstance();

  // The first record of `kind` (table A for kind 100 and for real; table B for other kinds in
  // demo): its caption, link and local path ("<program folder>ad/<file>", a native path). Outputs
  // without a record are left as they are. Creates the picture folder first.
  void GetImage(int kind, int demo, std::string& text, std::string& link, std::string& path);

  // The records of `kind` in table B (`demoTable`) or A: the login configuration's pictures
  // (LoginPictureSource), or a test's. Any thread.
  void SetRecords(bool demoTable, int kind, std::vector<ImageRecord> records);
  void SetRecordsForTests(bool demoTable, int kind, std::vector<ImageRecord> records) {
    SetRecords(demoTable, kind, std::move(records));
  }

 private:
  LoginImageCache() = default;
  std::mutex mutex_;
  std::map<int, std::vector<ImageRecord>> tableA_;  // kind 100, and the other kinds in real
  std::map<int, std::vector<ImageRecord>> tableB_;  // the kinds other than 100 in demo
};

// "LoginEnable" of [source] in config/zkclt.ini is not 0 (default 0). Any thread.
bool IsLoginPictureEnabled();

// The local file name of a picture: "101(demo).<ext>" for kind 101 in demo, else "<kind>.<ext>".
// The extension is the source's text after its last "."; "png" when there is none, or when that
// text is not 1 to 8 letters and digits (so no address part becomes a path).
std::string MakeImageFileName(int kind, int demo, const std::string& source);
