// The log upload of command 40026: which daily logs are chosen, the archive, the request the
// service receives, what its reply does to the archive, and that the UI thread never waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <regex>

#include "FrameTestKit.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "platform/win/Clock.h"
#include "platform/win/PrivateProfile.h"
#include "shell/frame/LogUpload.h"
#include "support/HttpTestServer.h"
#include "support/MessageLoop.h"
#include "support/MultipartForm.h"
#include "support/RawTcp.h"
#include "support/TempHome.h"

namespace {

// Sets the process's time zone for one scope. The destructor removes TZ instead of putting an
// earlier value back, so two of these must not be nested.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTz() {
    ::unsetenv("TZ");
    ::tzset();
  }
};

// Milliseconds of a local time in the current zone.
std::int64_t LocalMs(int year, int month, int day, int hour, int minute) {
  // std::tm counts years from 1900 and months from 0, so 2024-3-5 goes in as 124, 2, 5.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // -1 lets mktime decide from the zone's rules whether summer time holds. With 0, noon of
  // 2024-3-31 in Berlin would be read as standard time and come out an hour late.
  t.tm_isdst = -1;
  return std::int64_t(std::mktime(&t)) * 1000;
}

// Turns the names into std::string so that they compare with the expected literals and print
// readably when a row fails.
std::vector<std::string> Utf8(const std::vector<CString>& names) {
  std::vector<std::string> out;
  for (const CString& n : names) out.push_back(n.ToUtf8());
  return out;
}

// The limit is tested between days, not between files: a day that was begun gives both its names,
// which is how five can come out instead of four.
TEST(LogUploadFiles, TheWalkGoesBackFromTodayUntilFourOrFiveNamesOrTenDays) {
  struct Case {
    const char* what;
    const char* tz;
    int now[5];  // local year, month, day, hour, minute
    std::vector<std::string> present;
    std::vector<std::string> chosen;
  };
  // In the second row today has no file, 3-4 gives one, 3-3 two (three so far) and 3-2 two more,
  // so the walk ends at five and 3-1 is left out. Today counts as the first of the ten days: from
  // 3-5 the tenth is 2-25, as 2024 has a 29 February, and 2-24 is not looked at. Within a day the
  // plain name comes before the _con one, whatever order the files were written in. Month and day
  // carry no leading zero, so 2024-03-05.txt is not taken.
  const Case cases[] = {
      {"two days of two files", "Asia/Shanghai", {2024, 3, 5, 9, 7},
       {"2024-3-5.txt", "2024-3-5_con.txt", "2024-3-4.txt", "2024-3-4_con.txt", "2024-3-3.txt"},
       {"log/2024-3-5.txt", "log/2024-3-5_con.txt", "log/2024-3-4.txt", "log/2024-3-4_con.txt"}},
      {"three names go on to a fifth", "Asia/Shanghai", {2024, 3, 5, 9, 7},
       {"2024-3-4.txt", "2024-3-3.txt", "2024-3-3_con.txt", "2024-3-2_con.txt", "2024-3-2.txt", "2024-3-1.txt"},
       {"log/2024-3-4.txt", "log/2024-3-3.txt", "log/2024-3-3_con.txt", "log/2024-3-2.txt", "log/2024-3-2_con.txt"}},
      {"only the day before yesterday, after all ten days", "Asia/Shanghai", {2024, 3, 5, 9, 7},
       {"2024-3-3.txt", "2024-3-3_con.txt", "2024-2-24.txt"},
       {"log/2024-3-3.txt", "log/2024-3-3_con.txt"}},
      {"the tenth day is the last one seen", "Asia/Shanghai", {2024, 3, 5, 9, 7},
       {"2024-2-25_con.txt"}, {"log/2024-2-25_con.txt"}},
      {"no log at all", "Asia/Shanghai", {2024, 3, 5, 9, 7}, {"log.zip", "2024-03-05.txt"}, {}},
      {"across the change to summer time", "Europe/Berlin", {2024, 3, 31, 12, 0},
       {"2024-3-31.txt", "2024-3-30.txt", "2024-3-29.txt", "2024-3-28.txt", "2024-3-27.txt"},
       {"log/2024-3-31.txt", "log/2024-3-30.txt", "log/2024-3-29.txt", "log/2024-3-28.txt"}},
      // Steps of 86 400 s from 00:30 after a 23-hour day land before that day's start.
      {"steps of whole days pass over the 23-hour day", "Europe/Berlin", {2024, 4, 1, 0, 30},
       {"2024-4-1.txt", "2024-3-31.txt", "2024-3-30.txt"}, {"log/2024-4-1.txt", "log/2024-3-30.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTz tz(c.tz);
    TempHome home;
    for (const std::string& name : c.present) home.Write("log/" + name, "x");
    // Must run while the row's ScopedTz is alive, since both this conversion and the walk read the
    // process's zone.
    const std::int64_t now = LocalMs(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
    // Compares order as well as content; the names come back relative to the program folder, with
    // log/ in front.
    EXPECT_EQ(Utf8(ChooseLogFiles(CString::FromUtf8(home.Path()), now)), c.chosen);
  }
}

// The reply is searched as a whole for the marker; the archive goes once it is there.
TEST(LogUploadReply, TheMarkerAnywhereInTheReplyDeletesTheArchive) {
  // Each piece is handed over in a call of its own, as a transfer may cut the reply anywhere.
  struct Case {
    std::vector<std::string> pieces;
    bool deleted;
  };
  // The marker is the text "code":"0" with its quotes. The closing quote keeps "01" from matching,
  // and a bare number 0 does not match either. The split rows need the pieces gathered in the
  // UploadReply, as no single piece holds the marker. The row with %s%d has reply text that would
  // do harm if it were ever used as a format.
  const Case cases[] = {
      {{"{\"code\":\"0\",\"msg\":\"ok\"}"}, true},
      {{"{\"msg\":\"ok\",\"code\":\"0\"}"}, true},
      {{"{\"code\":", "\"0\"}"}, true},
      {{"{\"co", "de\":\"0", "\"}"}, true},
      {{"{\"code\":\"01\"}"}, false},
      {{"{\"code\":0}"}, false},
      {{"{\"code\":\"1\",\"msg\":\"%s%d\"}"}, false},
      {{""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces.front());
    TempHome home;
    home.Write("log/log.zip", "archive");
    UploadReply reply;
    reply.archivePath = home.Path("log/log.zip");
    // The piece is copied because the callback takes a writable pointer and the row is const.
    // Returning the full size tells the transfer to go on; for the empty piece that is 0.
    for (std::string piece : c.pieces) EXPECT_EQ(OnUploadReply(piece.data(), 1, piece.size(), &reply), piece.size());
    EXPECT_EQ(home.Exists("log/log.zip"), !c.deleted);
    EXPECT_EQ(reply.accepted, c.deleted);
  }
}

// The budget is for the sum of all pieces: exactly kMaxReply bytes are still taken, and one byte
// more returns 0, a short count that makes the transfer stop.
TEST(LogUploadReply, AReplyBeyondItsBudgetEndsTheTransfer) {
  TempHome home;
  UploadReply reply;
  reply.archivePath = home.Path("log/log.zip");
  std::string big(UploadReply::kMaxReply, 'x');
  EXPECT_EQ(OnUploadReply(big.data(), 1, big.size(), &reply), big.size());
  char one = 'y';
  EXPECT_EQ(OnUploadReply(&one, 1, 1, &reply), 0u);
}

// Runs the upload directly on the test's thread against a temporary program folder, so its effects
// can be checked as soon as RunLogUpload returns. The zone string CST-8 means eight hours ahead of
// UTC, as POSIX counts the offset westward.
class LogUploadRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
    home.MakeDir("log");
    // The test's own log lies beside the daily ones, but its name is no date, so it is not packed
    // into the archive.
    ASSERT_TRUE(SetLogFileName(u"upload-test.log"));
    // The tests read back what the upload logs, so the level is raised here and set to 0 in
    // TearDown.
    g_nLogLevel = 2;
  }
  void TearDown() override {
    g_nLogLevel = 0;
    // The client is shared by the whole process; short limits set by one test would otherwise stay
    // for the next.
    CHttpClient::GetInstance()->SetOptions(HttpOptions{});
    ::unsetenv("TZ");
    ::tzset();
  }
  LogUploadJob Job(const std::string& url) const {
    LogUploadJob job;
    job.programFolder = CString::FromUtf8(home.Path());
    // The walk starts from this moment, so 2024-3-5 is "today" in the tests that use this job.
    job.nowUtcMs = 1709600822045LL;  // 2024-03-05 09:07:02 in Beijing
    job.url = url;
    job.phone = "13800001111";
    job.appVerCode = "2.4.0";
    return job;
  }
  // True when a line of the test's log holds `text`.
  bool Logged(const std::string& text) const {
    // Searches the whole log written so far, so a test that uploads several times needs a
    // different text for each run.
    return home.Read("log/upload-test.log").find(text) != std::string::npos;
  }
  TempHome home;
};

TEST_F(LogUploadRun, TheServiceReceivesTheFormInOrderWithTheArchive) {
  home.Write("log/2024-3-5.txt", "today's log\n");
  home.Write("log/2024-3-5_con.txt", "today's connections\n");
  home.Write("log/2024-3-4.txt", "yesterday\n");
  // A reply without the accepting marker keeps the archive on disk, where it can be compared with
  // what was sent.
  HttpTestServer service([](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "{\"code\":\"9\"}"); });
  LogUploadJob job = Job(service.Url("/public/app/uploadLog"));
  job.phone = "\xB2\xE2\xCA\xD4";  // GBK bytes, sent as they are
  RunLogUpload(job);

  // Asserted rather than expected, as the next line takes the first request.
  ASSERT_EQ(service.Requests().size(), 1u);
  const HttpTestServer::Request r = service.Requests()[0];
  EXPECT_EQ(r.requestLine, "POST /public/app/uploadLog HTTP/1.1");
  EXPECT_EQ(r.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r.Header("Content-Type");
  EXPECT_EQ(r.Header("Connection"), "keep-alive");
  const auto parts = ParseMultipartForm(r.Header("Content-Type"), r.body);
  std::vector<std::pair<std::string, std::string>> fields;
  // The file part is reduced to its name here; its bytes are compared further down.
  for (const MultipartPart& p : parts) fields.emplace_back(p.name, p.filename.empty() ? p.data : "file:" + p.filename);
  // A vector of pairs, not a map, so that the order of the fields is checked too.
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"companyId", "1"},
                                                                      {"phonePrefix", "86"},
                                                                      {"phone", "\xB2\xE2\xCA\xD4"},
                                                                      {"deviceType", "ploqglobal"},
                                                                      {"platform", "1"},
                                                                      {"appVerCode", "2.4.0"},
                                                                      {"file", "file:log.zip"}}));
  // The archive kept after the refusal is the one sent.
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts.back().data, home.Read("log/log.zip"));
  // The entries carry bare file names, without the log/ folder.
  EXPECT_EQ(ReadZipEntries(home.Path("log/log.zip")),
            (std::map<std::string, std::string>{{"2024-3-5.txt", "today's log\n"},
                                                {"2024-3-5_con.txt", "today's connections\n"},
                                                {"2024-3-4.txt", "yesterday\n"}}));
  // The ret value is the transfer's result, not the service's verdict: it is 0 although the reply
  // refuses the archive. The phone went out as GBK bytes but stands in the log as UTF-8.
  EXPECT_TRUE(Logged("ret = 0, url = " + service.Url("/public/app/uploadLog") + ", des = " + home.Path("log/log.zip") +
                     ", phone = 测试"));
  EXPECT_TRUE(Logged("strRet = {\"code\":\"9\"}"));
}

TEST_F(LogUploadRun, TheReplyDecidesWhetherTheArchiveStays) {
  std::uint16_t silentPort = 0;
  // The connection succeeds without an accept call, so the client gets as far as waiting for a
  // reply and runs into its time limit.
  const int silent = rawtcp::ListenLoopback(4, &silentPort);  // accepts in the kernel, never answers
  // A row sets either script, and a server is started for it, or url, which builds the address
  // itself.
  struct Case {
    const char* what;
    std::function<std::string(const std::string& path)> url;  // of a server the row starts
    HttpTestServer::Script script;
    bool kept;
    std::string logged;
  };
  const auto reply = [](int status, std::string body) {
    return [status, body](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(status, body); };
  };
  // The archive goes only when the transfer succeeds and the reply holds the marker: status 500
  // keeps it although the body has "code":"0". The reply with %s%n must appear in the log
  // unchanged, which shows it is not taken as a format. The last row's address has no host, so the
  // transfer fails before any connection.
  const Case cases[] = {
      {"accepted", nullptr, reply(200, "{\"code\":\"0\"}"), false, "ret = 0,"},
      {"refused", nullptr, reply(200, "{\"code\":\"5\",\"msg\":\"%s%n\"}"), true, "strRet = {\"code\":\"5\",\"msg\":\"%s%n\"}"},
      {"an HTTP error, even with the marker", nullptr, reply(500, "{\"code\":\"0\"}"), true, "ret = 22,"},
      {"a time-out", [silentPort](const std::string& p) { return "http://127.0.0.1:" + std::to_string(silentPort) + p; },
       nullptr, true, "ret = 28,"},
      {"no address", [](const std::string& p) { return p; }, nullptr, true, "ret = 3, url = /public/app/uploadLog,"},
  };
  // Short limits keep the time-out row from holding up the test.
  CHttpClient::GetInstance()->SetOptions({1000, 1000, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    home.Write("log/2024-3-5.txt", "today\n");
    // Declared outside the branch so that the server lives until the upload is over.
    std::unique_ptr<HttpTestServer> service;
    std::string url;
    if (c.script) {
      service = std::make_unique<HttpTestServer>(c.script);
      url = service->Url("/public/app/uploadLog");
    } else {
      url = c.url("/public/app/uploadLog");
    }
    RunLogUpload(Job(url));
    EXPECT_EQ(home.Exists("log/log.zip"), c.kept);
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    // A kept archive would be added to by the next row's upload, so each row starts without one.
    std::remove(home.Path("log/log.zip").c_str());
  }
  ::close(silent);
}

TEST_F(LogUploadRun, AnArchiveLeftBehindKeepsItsEntriesAndGetsTheNewOnes) {
  // One entry has a name the new upload lacks and one has a name it brings again: the first must
  // stay, the second must be replaced, not doubled.
  ASSERT_TRUE(WriteZip(home.Path("log/log.zip"), {{"2024-3-1.txt", "older day\n"}, {"2024-3-5.txt", "this morning\n"}}));
  home.Write("log/2024-3-5.txt", "this morning and noon\n");
  HttpTestServer service([](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "{}"); });
  RunLogUpload(Job(service.Url("/public/app/uploadLog")));
  EXPECT_EQ(ReadZipEntries(home.Path("log/log.zip")),
            (std::map<std::string, std::string>{{"2024-3-1.txt", "older day\n"},
                                                {"2024-3-5.txt", "this morning and noon\n"}}));

  // A damaged archive is made anew rather than blocking every later upload.
  home.Write("log/log.zip", "not a zip");
  // Only the chosen log is in the new archive; nothing of the damaged file's content is carried
  // over.
  RunLogUpload(Job(service.Url("/public/app/uploadLog")));
  EXPECT_EQ(ReadZipEntries(home.Path("log/log.zip")),
            (std::map<std::string, std::string>{{"2024-3-5.txt", "this morning and noon\n"}}));
}

TEST_F(LogUploadRun, WithoutLogsNoArchiveIsMadeButThePostIsTried) {
  // A service that would answer is running, so the failure logged below comes from the absent
  // archive and not from the connection.
  HttpTestServer service([](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "{}"); });
  RunLogUpload(Job(service.Url("/public/app/uploadLog")));
  EXPECT_FALSE(home.Exists("log/log.zip"));
  EXPECT_TRUE(Logged("ret = 26, url = " + service.Url("/public/app/uploadLog")));  // the archive cannot be read
}

// The command returns at once: packing and posting run on a worker while the UI thread serves its
// messages; a second command while the first runs is ignored with a log line.
TEST_F(FrameTest, TheUploadCommandNeverHoldsTheUiThread) {
  // Atomic because the service's handler reads it on another thread; declared before the service
  // so that it outlives it.
  std::atomic<bool> release{false};
  HttpTestServer service([&](const HttpTestServer::Request&, int) {
    while (!release) std::this_thread::yield();
    return HttpTestServer::Reply(200, "{\"code\":\"0\"}");
  });
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // The command gets no job from the test: the service's address reaches it through this ini
  // entry, so it must be written before the command is sent.
  ASSERT_TRUE(WritePrivateProfileStringW(u"log", u"Url", CString::FromUtf8(service.Url()),
                                         CString::FromUtf8(home.Path("config/zkclt.ini"))));
  g_nLogLevel = 2;
  ::SendMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_UPLOAD_LOGS, 0), 0);
  // Getting here at all proves the point: SendMessageW returned although the reply is held back
  // until release is set below. A command that waited for the upload would hang.
  ASSERT_TRUE(service.WaitForRequests(1));  // the request is held by the service now
  EXPECT_TRUE(IsLogUploadRunning());
  for (int i = 0; i < 20; ++i) PumpMessages();  // the UI thread goes on serving
  ::SendMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_UPLOAD_LOGS, 0), 0);
  // Set only after the second command, so that command surely meets a running upload.
  release = true;
  ASSERT_TRUE(PumpUntil([] { return !IsLogUploadRunning(); }));
  // Still one request: the second command was dropped, not queued.
  EXPECT_EQ(service.Requests().size(), 1u);
  EXPECT_FALSE(home.Exists("log/log.zip"));  // accepted and deleted
  const auto lines = LogTexts();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("an upload is still running") != std::string::npos; }),
            1);
  // This test has another fixture than LogUploadRun, so it lowers the level itself.
  g_nLogLevel = 1;
}

}  // namespace
