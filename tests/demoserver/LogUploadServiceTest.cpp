// The broker's log upload service: what it keeps and answers for each form, its size limits, and the
// terminal's upload against a broker in process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "BrokerTestKit.h"
#include "core/HttpClient.h"
#include "demoserver/DemoServer.h"
#include "demoserver/FixedPriceSource.h"
#include "demoserver/LogUploadService.h"
#include "shell/frame/LogUpload.h"
#include "support/MultipartForm.h"
#include "support/TempHome.h"

namespace {

// Has the shape of a libcurl write callback: the reply may come in several pieces, each appended
// to the string behind `user`. Returning less than size * count would make libcurl abort the
// transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A folder that does not exist gives an empty list, since the error goes into `ec` and is not
// thrown. Directory order is unspecified, so the names are sorted to compare with a fixed list.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LogUploadService, EachFormGetsItsCodeAndOnlyAnAcceptedArchiveIsKept) {
  TempHome home;
  home.Write("small.zip", std::string(1000, 'z'));
  home.Write("large.zip", std::string(demo::LogUploadService::kMaxArchive + 1, 'L'));
  struct Case {
    const char* what;
    bool folder;
    std::vector<HttpFormPart> parts;
    // 0 in each row: the service's refusals are ordinary replies with a code of their own, not
    // failed transfers.
    int curlResult;
    std::string reply;
    std::vector<std::string> kept;  // in the upload folder afterwards
  };
  const HttpFormPart phone{"phone", "13800001111", "", ""};
  // The first row sends a file name that climbs out of the folder; the kept name has to be the
  // broker's own log-1.zip.
  const Case cases[] = {
      {"an archive, kept under the broker's name", true, {phone, {"file", "", home.Path("small.zip"), "../../evil.zip"}}, 0,
       "{\"code\":\"0\",\"msg\":\"ok\"}", {"log-1.zip"}},
      {"without a folder, read and dropped", false, {phone, {"file", "", home.Path("small.zip"), "log.zip"}}, 0,
       "{\"code\":\"0\",\"msg\":\"ok\"}", {}},
      {"no file part", true, {phone}, 0, "{\"code\":\"2\",\"msg\":\"no file part\"}", {}},
      {"an archive above 16 MB", true, {phone, {"file", "", home.Path("large.zip"), "log.zip"}}, 0,
       "{\"code\":\"1\",\"msg\":\"archive larger than 16 MB\"}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    demo::HttpService http;
    demo::LogUploadService service(http);
    const std::string folder = home.Path(std::string("kept-") + (c.folder ? "yes" : "no"));
    // Rows with a folder share "kept-yes", so without this the archive of the first row would
    // still be listed in the later ones.
    std::filesystem::remove_all(folder);
    if (c.folder) service.SetFolder(folder);
    const WORD port = http.Start("127.0.0.1", 0);
    ASSERT_NE(port, 0);
    std::string reply;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + demo::LogUploadService::kPath;
    EXPECT_EQ(CHttpClient::GetInstance()->PostForm(url.c_str(), {}, c.parts, &Collect, &reply), c.curlResult);
    EXPECT_EQ(reply, c.reply);
    // In the row without a folder the service is never told this path, so it does not exist and
    // the list is empty.
    EXPECT_EQ(FolderNames(folder), c.kept);
    if (!c.kept.empty()) { EXPECT_EQ(home.Read(std::string("kept-yes/") + c.kept[0]), std::string(1000, 'z')); }
    http.Stop();
  }
}

TEST(LogUploadService, OnlyTheUploadPathTakesLargeBodies) {
  demo::HttpService http;
  demo::LogUploadService service(http);
  int served = 0;
  http.Handle("/other", [&](const demo::HttpRequest&) {
    ++served;
    return demo::HttpResponse{};
  });
  const WORD port = http.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  TempHome home;
  home.Write("mid.zip", std::string(1 << 20, 'm'));  // 1 MB: above the common limit, below the upload's
  // The file alone is as large as the whole form may be; the part headers and boundaries around it
  // push the body past the limit.
  home.Write("huge.zip", std::string(demo::HttpService::kMaxFormBody, 'h'));
  const std::vector<HttpFormPart> mid = {{"file", "", home.Path("mid.zip"), "log.zip"}};
  std::string reply;
  EXPECT_EQ(CHttpClient::GetInstance()->PostForm((base + "/other").c_str(), {}, mid, &Collect, &reply),
            22);  // 413, refused before the body is read
  EXPECT_EQ(served, 0);
  // Collect appends, so anything left from the refused request would end up in front of the next
  // reply.
  reply.clear();
  EXPECT_EQ(CHttpClient::GetInstance()->PostForm((base + demo::LogUploadService::kPath).c_str(), {}, mid, &Collect, &reply),
            0);
  EXPECT_EQ(reply, "{\"code\":\"0\",\"msg\":\"ok\"}");
  const std::vector<HttpFormPart> huge = {{"file", "", home.Path("huge.zip"), "log.zip"}};
  // Two limits apply on this path. An archive just over kMaxArchive is still read and answered
  // with code 1, but a body over kMaxFormBody is refused at HTTP level, which libcurl reports as
  // 22, its result for an HTTP error status.
  EXPECT_EQ(CHttpClient::GetInstance()->PostForm((base + demo::LogUploadService::kPath).c_str(), {}, huge, &Collect,
                                                 &reply),
            22);
  std::string plain;
  int length = 0;
  // A plain POST gets through to the service, which answers with its own code 3, so the transfer
  // succeeds.
  EXPECT_EQ(CHttpClient::GetInstance()->Post("", (base + demo::LogUploadService::kPath).c_str(), "a=1", plain, length,
                                             true, false, false),
            0);
  EXPECT_EQ(plain, "{\"code\":\"3\",\"msg\":\"not a multipart form\"}");
  http.Stop();
}

// The terminal's upload against the broker: the archive arrives in the upload folder whole, and the
// accepted archive is deleted on the terminal's side.
TEST(LogUploadService, TheTerminalsUploadIsKeptAndItsArchiveDeleted) {
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  TempHome home;
  home.Write("log/2024-3-5.txt", "today's log\n");
  home.Write("log/2024-3-4_con.txt", "yesterday's connections\n");
  demo::ManualClock clock(kit::Weekday());
  demo::FixedPriceSource prices;
  demo::BrokerSetup setup;
  // The folder goes into the setup before the server is built from it.
  setup.uploadDir = home.Path("broker-uploads");
  demo::DemoServer server(setup, clock, prices);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));

  LogUploadJob job;
  job.programFolder = CString::FromUtf8(home.Path());
  // The job carries its own time, apart from the broker's manual clock, which stands at 5 June
  // 2024. 01:07:02 UTC plus the 8 hours of CST-8 gives 09:07:02 on 5 March, the day of the first
  // log file.
  job.nowUtcMs = 1709600822045LL;  // 2024-03-05 09:07:02 in Beijing
  job.url = "http://127.0.0.1:" + std::to_string(server.Http().Port()) + demo::LogUploadService::kPath;
  job.phone = "13800001111";
  RunLogUpload(job);

  // Checked without waiting, so the upload and the deletion have to be finished when RunLogUpload
  // returns. A missing archive alone would also fit an upload that never took place; the broker's
  // folder, checked next, settles that.
  EXPECT_FALSE(home.Exists("log/log.zip"));
  ASSERT_EQ(FolderNames(home.Path("broker-uploads")), std::vector<std::string>{"log-1.zip"});
  // Entries are compared as a map from name to content, so their order inside the archive does not
  // matter, but an extra, missing or cut-off one fails.
  EXPECT_EQ(ReadZipEntries(home.Path("broker-uploads/log-1.zip")),
            (std::map<std::string, std::string>{{"2024-3-5.txt", "today's log\n"},
                                                {"2024-3-4_con.txt", "yesterday's connections\n"}}));
  server.Stop();
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
