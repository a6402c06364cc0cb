// The package job: fetch, extract, install and report, with the network, the archive reader and
// the installation replaced by scripted ones; the dialog is a recording window. Every run leaves
// no file of its own in the temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fakes/RecordingWindow.h"
#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateWorker.h"
#include "updater/ZipException.h"

namespace {

// Text 113 of the simplified dialog, as the user reads it.
const CString kAllAddressesFailed =
    u"所有下载地址都不可用，请确保您的网络能够正常使用，再尝试一次！\n如果还是不能成功，请联系在线客服！谢谢！";

namespace fs = std::filesystem;

// Returns the bytes unchanged, and an empty string when the file can't be opened.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scripted world for one run: what each address answers, what extraction and installation do.
struct Script {
  std::map<std::string, int> sizes;                           // size query: > 0, or -error
  std::map<std::string, std::pair<int, std::string>> answers;  // download: (error, archive); error 0 succeeds
  std::function<void()> duringDownload;                        // called inside each download
  int extractCause = 0;                                        // a CZipException cause raised by extraction
  // An empty text means that the installation succeeded; other text becomes the run's report.
  std::function<CString()> install = [] { return CString(); };
};

class PackageJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old, hadTmp_ = true;
    tmp_ = home_.Path("tmp");
    fs::create_directories(tmp_);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    // Pauses are recorded instead of slept, so a test can check their lengths without waiting.
    SetVandrelSleepService([this](DWORD ms) { pauses.push_back(ms); });
    SetUpdateDialogWindow(window_.hwnd);
    // Sorts what the window receives into the fixture's lists. The status text arrives as a
    // pointer in lParam and is copied, since it need not outlive the message. Progress stays out
    // of `messages`, so the number of reports doesn't disturb the comparison of sequences.
    window_.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == WM_UPDATE_STATUS) statuses.emplace_back(wParam, CString(reinterpret_cast<const WCHAR*>(lParam)));
      if (message == WM_UPDATE_PROGRESS) progress.emplace_back(int(wParam), int(lParam));
      if (message == WM_UPDATE_STATUS || message == WM_UPDATE_FAILED || message == WM_UPDATE_FINISHED)
        messages.push_back(message);
      return 0;
    };
  }
  // The services, the sleep hook and the window are global and refer to this fixture, so they are
  // taken back before it is destroyed. TMPDIR gets its old value, or is removed if it wasn't set.
  void TearDown() override {
    SetPackageJobServices({});
    SetVandrelSleepService(nullptr);
    SetUpdateDialogWindow(nullptr);
    if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  // Installs services that refer to `script` and `job` without owning them; both must live until
  // the job has finished. A later call replaces the services of the earlier one.
  void Use(Script& script, CInnerThread* job) {
    PackageJobServices s;
    s.querySize = [&script, this](const CString& url, int* error, const std::atomic<bool>*) {
      queried.push_back(url.ToUtf8());
      // An address without a size counts as -404, which yields the error 404 and the result -1. On
      // success `error` is left alone.
      const int n = script.sizes.count(url.ToUtf8()) ? script.sizes[url.ToUtf8()] : -404;
      if (n < 0) *error = -n;
      return n < 0 ? -1 : n;
    };
    s.download = [&script, job, this](const CString& url, const CString& file, const DownloadProgressFn& report,
                                      int total, int offset, const std::atomic<bool>*, int* error) {
      downloads.push_back(url.ToUtf8());
      // Takes the report as it stands when a download begins, so entry 1 shows what the failure of
      // the first address left behind.
      reportsAtDownload.push_back(job->m_strReport);
      tempNames.push_back(fs::path(file.ToUtf8()).filename().string());
      // Runs before the answer is looked up, so a cancel set here falls inside the download.
      if (script.duringDownload) script.duringDownload();
      const auto it = script.answers.find(url.ToUtf8());
      *error = it == script.answers.end() ? 404 : it->second.first;
      // A failed download writes no file and reports no progress.
      if (*error) return FALSE;
      const std::string& bytes = it->second.second;
      std::ofstream(file.ToUtf8(), std::ios::binary | std::ios::trunc) << bytes;
      // Reports once for each full 100 bytes: 1000 bytes give ten reports, while the 3 bytes of
      // "x=1" give none. With a total of 1500 and an offset of 1000, the first 100 bytes are
      // reported as (1500, 1100).
      for (std::size_t done = 100; done <= bytes.size(); done += 100)
        report(total < 0 ? int(bytes.size()) : total, offset + int(done));
      return TRUE;
    };
    // An "archive" is "name=content" lines; extraction writes them into the folder.
    s.unzip = [&script, this](const CString& archive, const CString& folder) -> BOOL {
      tempNames.push_back(fs::path(folder.ToUtf8()).filename().string());
      // Thrown before anything is extracted. The folder's name is already recorded by then.
      if (script.extractCause) throw CZipException(script.extractCause, archive);
      std::istringstream lines(Read(archive.ToUtf8()));
      for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=', so the content may contain more of them. An existing file is
        // overwritten, which lets a second package replace files of the first.
        const std::size_t eq = line.find('=');
        std::ofstream(folder.ToUtf8() + "/" + line.substr(0, eq), std::ios::binary | std::ios::trunc) << line.substr(eq + 1);
      }
      return TRUE;
    };
    s.install = [&script, this](CString& result) {
      ++installs;
      // Keeps the contents as the installer finds them, because the test looks only after the job
      // has cleaned up.
      for (const auto& e : fs::directory_iterator(g_strSourceFolder.ToUtf8()))
        installed[e.path().filename().string()] = Read(e.path().string());
      result = script.install();
    };
    SetPackageJobServices(s);
  }

  // Runs the job on this thread (its sends reach the window directly), then serves the posts.
  void RunJob(CUpdateApp& app, Script& script, BYTE run = 1) {
    CInnerThread job(1, run);
    Use(script, &job);
    EXPECT_FALSE(job.Run(0));
    PumpMessages();  // the posts, before the worker's own report as on a worker thread
    job.ReportStatus();
    // The job ends with this function, so its results are copied to the fixture for the test to
    // compare.
    failed = job.m_bFailed;
    cancelled = job.m_bCancelled;
    report = job.m_strReport;
  }
  std::vector<std::string> TmpEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename().string());
    return names;
  }

  TempHome home_;
  std::string tmp_;
  RecordingWindow window_;
  std::vector<UINT> messages;
  std::vector<std::pair<WPARAM, CString>> statuses;
  std::vector<std::pair<int, int>> progress;
  std::vector<DWORD> pauses;
  std::vector<std::string> queried, downloads, tempNames;
  std::vector<CString> reportsAtDownload;
  std::map<std::string, std::string> installed;
  int installs = 0;
  BYTE failed = 0;
  bool cancelled = false;
  CString report;

 private:
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// Builds the expected text for any error code; the retry test compares it with the literal text
// for 404.
CString Text105(int code) {
  CString t;
  t.Format(LoadUpdateTextIn(105, 0), code);
  return t;
}

TEST_F(PackageJobTest, EachEndHasItsMessagesAndReport) {
  const CString cancelledText = LoadUpdateText(kTextInstallCancelled);
  struct Case {
    const char* name;
    std::vector<std::string> urls, companyUrls;
    // Gets the row's app as well, so that a script can set its cancel flag in the middle of a run.
    std::function<void(Script&, CUpdateApp&)> setUp;
    std::vector<UINT> messages;  // 1516 (the last one is the worker's report), 1518, 1519
    BYTE failed;
    bool cancelled;
    CString report;
    int installs;
  } cases[] = {
      {"one address answering 404", {"http://a/p.zip"}, {}, [](Script&, CUpdateApp&) {},
       {WM_UPDATE_FAILED, WM_UPDATE_STATUS}, 1, false, kAllAddressesFailed, 0},
      {"the first address fails, the second works", {"http://a/p.zip", "http://b/p.zip"}, {},
       [](Script& s, CUpdateApp&) {
         // The first failure must leave no WM_UPDATE_FAILED and no failure flag, since another
         // address still delivers the package.
         s.answers["http://a/p.zip"] = {500, ""};
         s.answers["http://b/p.zip"] = {0, "x=1"};
       },
       {WM_UPDATE_STATUS, WM_UPDATE_FINISHED, WM_UPDATE_STATUS}, 0, false, LoadUpdateText(108), 1},
      {"extraction raising cause 12", {"http://a/p.zip"}, {},
       [](Script& s, CUpdateApp&) {
         s.answers["http://a/p.zip"] = {0, "x=1"};
         s.extractCause = 12;
       },
       {WM_UPDATE_STATUS, WM_UPDATE_FAILED, WM_UPDATE_STATUS}, 1, false, u"无法解压更新包：更新包已损坏或不完整。", 0},
      {"the installation's error text", {"http://a/p.zip"}, {},
       [](Script& s, CUpdateApp&) {
         s.answers["http://a/p.zip"] = {0, "x=1"};
         s.install = [] { return CString(u"Failed to copy file, destination: /opt/vrm2"); };
       },
       {WM_UPDATE_STATUS, WM_UPDATE_FAILED, WM_UPDATE_STATUS}, 1, false, u"Failed to copy file, destination: /opt/vrm2",
       1},
      {"two packages, the size query failing everywhere", {"http://a/p.zip"}, {"http://c/p.zip"},
       [](Script&, CUpdateApp&) {}, {WM_UPDATE_FAILED, WM_UPDATE_STATUS}, 1, false, kAllAddressesFailed, 0},
      {"a cancel during the download", {"http://a/p.zip", "http://b/p.zip"}, {},
       [](Script& s, CUpdateApp& app) {
         // The cancel is set while the first address is being fetched. Error 4 must then not count
         // as a failed address: the run ends as cancelled, with the failure byte 0 and neither a
         // failed nor a finished message.
         s.duringDownload = [&app] { app.m_bCancel = true; };
         s.answers["http://a/p.zip"] = {4, ""};
       },
       {WM_UPDATE_STATUS}, 0, true, cancelledText, 0},
      {"a cancel during the installation", {"http://a/p.zip"}, {},
       [cancelledText](Script& s, CUpdateApp& app) {
         s.answers["http://a/p.zip"] = {0, "x=1"};
         // Holds its own copy of the text, because it runs long after setUp has returned. The
         // installation has started by then, so it is counted as 1 although the run is cancelled.
         s.install = [&app, cancelledText] {
           app.m_bCancel = true;
           return cancelledText;
         };
       },
       {WM_UPDATE_STATUS, WM_UPDATE_STATUS}, 0, true, cancelledText, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each row, so neither a cancel flag nor addresses carry over.
    CUpdateApp app;
    for (const std::string& u : c.urls) app.m_lstPackageUrls.push_back(u);
    for (const std::string& u : c.companyUrls) app.m_lstCompanyPackageUrls.push_back(u);
    Script script;
    c.setUp(script, app);
    // Clears the lists that this test compares. `failed`, `cancelled` and `report` need no reset,
    // as RunJob overwrites them.
    messages.clear();
    statuses.clear();
    downloads.clear();
    reportsAtDownload.clear();
    installs = 0;
    RunJob(app, script);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(cancelled, c.cancelled);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(installs, c.installs);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().first, WPARAM(c.failed));  // the worker's report: run bit clear, failure bit
    EXPECT_EQ(statuses.back().second, c.report);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(TmpEntries().empty()) << TmpEntries().front();
  }
}

// The second address has no scripted answer and fails as well, but its download begins while the
// report still holds the first one's error and the note.
TEST_F(PackageJobTest, AFailedAddressLeavesItsErrorAndARetryNoteUntilTheNextOne) {
  CUpdateApp app;
  app.m_lstPackageUrls = {"http://a/p.zip", "http://b/p.zip"};
  Script script;
  script.answers["http://a/p.zip"] = {404, ""};
  RunJob(app, script);
  ASSERT_EQ(reportsAtDownload.size(), 2u);
  const CString note = u"\n继续尝试下一个升级地址.";
  // Counts the line break, eleven Chinese characters and the full stop.
  EXPECT_EQ(note.GetLength(), 13);
  EXPECT_EQ(reportsAtDownload[1], Text105(404) + note);
  EXPECT_EQ(Text105(404), CString(u"无法下载文件，HTTP 错误码：404"));
}

TEST_F(PackageJobTest, TwoPackagesProgressAsOneAndTheSecondReplacesTheFirstsFiles) {
  CUpdateApp app;
  g_strCompany = u"acme";
  app.m_lstPackageUrls = {"http://a/p.zip"};
  app.m_lstCompanyPackageUrls = {"http://c/q.zip"};
  Script script;
  // The three names and short values take 12 bytes, and the padding fills up to 1000 and 500. Both
  // sizes are multiples of 100, so the last report of each package falls exactly on its end.
  const std::string first = "a=1\nb=1\npad=" + std::string(988, '#');   // 1000 bytes
  const std::string second = "b=2\nc=2\npad=" + std::string(488, '#');  // 500 bytes
  ASSERT_EQ(first.size(), 1000u);
  // The queried sizes give the common total of 1500 before the first download starts.
  script.sizes = {{"http://a/p.zip", 1000}, {"http://c/q.zip", 500}};
  script.answers = {{"http://a/p.zip", {0, first}}, {"http://c/q.zip", {0, second}}};
  RunJob(app, script);
  EXPECT_EQ(queried, (std::vector<std::string>{"http://a/p.zip", "http://c/q.zip"}));
  EXPECT_EQ(report, LoadUpdateText(108));
  EXPECT_EQ(pauses, std::vector<DWORD>{1000});
  ASSERT_FALSE(progress.empty());
  // Report 9 is the end of the first package at 1000, and report 10 must be 1100, already from the
  // second. A last value of 1500 therefore means fifteen reports in all.
  for (std::size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].first, 1500);
    EXPECT_EQ(progress[i].second, int(100 * (i + 1)));  // no step between the packages
  }
  EXPECT_EQ(progress.back().second, 1500);
  // "a" exists only in the first package and must survive, "b" is in both and must come from the
  // second, and "c" is only in the second.
  EXPECT_EQ(installed["a"], "1");
  EXPECT_EQ(installed["b"], "2");
  EXPECT_EQ(installed["c"], "2");
  // The run's files were named as the job names them, in the temporary directory, and are gone.
  ASSERT_EQ(tempNames.size(), 4u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the name has
  // this prefix.
  EXPECT_EQ(tempNames[0].rfind("upd", 0), 0u);
  EXPECT_EQ(tempNames[1].rfind("updRS", 0), 0u);
  EXPECT_EQ(tempNames[2].rfind("ucupdate", 0), 0u);
  EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(PackageJobTest, WithoutTheRunFlagNothingHappensAndUnknownModesRunNothing) {
  CUpdateApp app;
  app.m_lstPackageUrls = {"http://a/p.zip"};
  Script script;
  RunJob(app, script, 0);
  EXPECT_TRUE(downloads.empty());
  ASSERT_EQ(messages, std::vector<UINT>{WM_UPDATE_STATUS});  // only the worker's own report
  // Bit 16 marks a job whose run flag was not set, and the low byte, the failure flag, stays 0. A
  // job that did run reports plain 0 or 1 here.
  EXPECT_EQ(statuses.back().first, WPARAM(1) << 16);
  // Here the run flag is set, so only the unknown mode 7 can keep the job from downloading.
  CInnerThread unknown(7, 1);
  Use(script, &unknown);
  EXPECT_FALSE(unknown.Run(0));
  EXPECT_TRUE(downloads.empty());
  EXPECT_TRUE(TmpEntries().empty());
}

TEST_F(PackageJobTest, OnItsWorkerThreadTheSentReportsAreAnsweredByTheDialogsThread) {
  CUpdateApp app;
  app.m_lstPackageUrls = {"http://a/p.zip"};
  Script script;
  script.answers["http://a/p.zip"] = {0, "x=1"};
  auto* job = new CInnerThread(1, 1);
  // The services must be in place before the thread starts, as the worker may call them at once.
  Use(script, job);
  ASSERT_TRUE(StartUcThread(job));
  // The wait has to serve messages: a message sent by the worker blocks it until this thread has
  // answered, so a plain join would hang both.
  ASSERT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
  // Posted messages may still be queued after the worker has ended.
  PumpMessages();
  // Sent messages may overtake the posted 1518, as on the desktop.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UINT(WM_UPDATE_STATUS)), 2);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UINT(WM_UPDATE_FINISHED)), 1);
  // Each message was handled on this thread, so the fixture's message lists need no lock.
  for (const RecordingWindow::Received& r : window_.received) EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_EQ(statuses.front().second, LoadUpdateText(107));
  EXPECT_EQ(statuses.back().second, LoadUpdateText(108));
}

}  // namespace
