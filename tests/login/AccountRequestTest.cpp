// The account request against the demo broker's account service: the parameter arrives deciphered
// to the exact text sent, an unknown operation gets the error envelope, a missing key file sends
// nothing, a closed port reports the transfer failure; requests run on workers of their own and the
// UI thread keeps serving its messages while they wait.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "DemoServiceFixture.h"
#include "core/LangPublic.h"
#include "core/StringConvert.h"
#include "fakes/RecordingWindow.h"
#include "support/MessageLoop.h"
#include "support/RawTcp.h"

namespace {

constexpr char kEchoParam[] = "mobileNo=13800000001&password=demo123&_url=%2Ftest%2Fecho&_timestamp=1717581600000";
const std::string kEchoResult = R"({"code":"OK","result":{"echo":1}})";

TEST_F(DemoServiceTest, TheParameterReachesTheServiceAsSentAndTheReplyComesBack) {
  server.Accounts().Handle("/test/echo", [](const demo::AccountService::Fields& fields) {
    return demo::AcceptedReply(fields.at("mobileNo") == "13800000001" ? kEchoResult : "{}");
  });
  struct Case {
    const char* loginName;
    std::string param;
  } cases[] = {
      {"", kEchoParam},
      {"abc", kEchoParam},
      // Longer than the 2,691 bytes a fixed base64 buffer held: sent whole.
      {"", std::string(kEchoParam) + "&pad=" + std::string(3000, 'x')},
  };
  home.Write("abc.pem", kBuiltInPublicKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginName);
    SetClientKey("LoginName", c.loginName);
    std::string reply;
    int length = -1;
    ASSERT_EQ(Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(c.param), reply, length), 0);
    EXPECT_EQ(reply, demo::AcceptedReply(kEchoResult));
    EXPECT_EQ(length, int(reply.size()));
    const demo::AccountService::Received got = server.Accounts().LastRequest();
    EXPECT_EQ(got.text, c.param);
    EXPECT_EQ(got.path, "/test/echo");
    EXPECT_EQ(got.loginName, c.loginName);
    EXPECT_EQ(Logic::GetInstance()->GetLastTransferCode(), 3000);
  }
  EXPECT_TRUE(Logged("posturl:[" + Base() + "/invokeApi/invoke]"));
  EXPECT_TRUE(Logged("[realdemo] logic::postrecenterurlparam len=" + std::to_string(demo::AcceptedReply(kEchoResult).size()) +
                     ", ret=[{\"code\":\"SUCCESS\""));
}

TEST_F(DemoServiceTest, TheBodyIsTheLoginNameAndTheEscapedParameterPostedToTheInvokeAddress) {
  // The service moved under "/capture": what arrives there is the client's request as it is.
  std::mutex mutex;
  demo::HttpRequest seen;
  server.Http().Handle("/capture/invokeApi/invoke", [&](const demo::HttpRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    seen = request;
    return demo::HttpResponse{200, "{}"};
  });
  SetClientKey("CenterUrl", Base() + "/capture");
  SetClientKey("LoginName", "abc");
  home.Write("abc.pem", kBuiltInPublicKey);
  std::string reply;
  int length = 0;
  ASSERT_EQ(Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(kEchoParam), reply, length), 0);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen.method, "POST");
  const std::string prefix = "loginName=abc&param=";
  ASSERT_EQ(seen.body.compare(0, prefix.size(), prefix), 0) << seen.body;
  const std::string param = seen.body.substr(prefix.size());
  EXPECT_EQ(param.find_first_of("+/="), std::string::npos);  // escaped base64
  EXPECT_EQ(demo::DecipherAccountParam(param), kEchoParam);
}

TEST_F(DemoServiceTest, AnUnknownOperationGetsTheErrorEnvelope) {
  std::string reply;
  int length = 0;
  const std::string param = "a=1&_url=%2Fno%2Fsuch&_timestamp=1717581600000";
  ASSERT_EQ(Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(param), reply, length), 0);
  EXPECT_EQ(reply, demo::RefusedReply("NOT_FOUND", "unknown service path"));
  EXPECT_EQ(server.Accounts().LastRequest().text, param);
}

TEST_F(DemoServiceTest, AMissingKeyFileSendsNothing) {
  std::string reply = "kept";
  int length = 4;
  ASSERT_EQ(Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(kEchoParam), reply, length), 0);
  reply = "kept";
  length = 4;
  const int requests = server.Accounts().RequestCount();
  std::remove(home.Path("public.pem").c_str());
  EXPECT_EQ(Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(kEchoParam), reply, length), -10);
  EXPECT_EQ(reply, "kept");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(server.Accounts().RequestCount(), requests);
  EXPECT_EQ(Logic::GetInstance()->GetLastTransferCode(), 3000);  // the last transfer's, untouched
  EXPECT_TRUE(Logged("logic:postcenterurlparam encrypt NULL."));
}

TEST_F(DemoServiceTest, AClosedPortReportsTheTransferFailure) {
  SetClientKey("CenterUrl", "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()));
  std::string reply = "kept";
  int length = 4;
  const int result = Logic::GetInstance()->postrecenterurlparam(CString::FromUtf8(kEchoParam), reply, length);
  EXPECT_EQ(result, 7);  // CURLE_COULDNT_CONNECT
  EXPECT_EQ(reply, "kept");
  EXPECT_EQ(Logic::GetInstance()->GetLastTransferCode(), 3007);
  EXPECT_EQ(Logic::GetInstance()->GetLastTransferText(), CStringToStdString(u"网络请求失败(3007)"));
  EXPECT_TRUE(Logged("posturl:error[7]"));
}

// An operation that holds its answer until the test opens the gate, counting who waits.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;

  std::string Hold() {
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    return demo::AcceptedReply(kEchoResult);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  int Waiting() {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
  }
};

constexpr UINT kPhoneLoginMessage = 0x78B;

// A request as the operations make them: the account request, then its result through slot 1.
struct SlowLookup : Logic::Request {
  HWND window;
  int status;
  explicit SlowLookup(HWND w, int s) : window(w), status(s) {}
  void Run(Logic& logic) override {
    std::string reply;
    int length = 0;
    auto* record = new PhoneLoginResult;
    record->result = logic.postrecenterurlparam(u"a=1&_url=%2Ftest%2Fslow&_timestamp=1717581600000", reply, length);
    record->status = status;
    logic.DeliverPhoneLogin(window, record);
  }
};

TEST_F(DemoServiceTest, RequestsWaitOnTheirOwnWorkersWhileTheUiThreadServesItsMessages) {
  Gate gate;
  server.Accounts().Handle("/test/slow", [&gate](const demo::AccountService::Fields&) { return gate.Hold(); });
  RecordingWindow window;
  Logic::GetInstance()->SetPhoneLoginCallback([](HWND context, PhoneLoginResult* record) {
    PostMessageW(context, kPhoneLoginMessage, 0, LPARAM(record), DeleteLParam<PhoneLoginResult>);
    return 0;
  });
  ASSERT_TRUE(Logic::GetInstance()->StartRequest(std::make_unique<SlowLookup>(window.hwnd, 16)));
  ASSERT_TRUE(Logic::GetInstance()->StartRequest(std::make_unique<SlowLookup>(window.hwnd, 512)));

  // Both requests are in the service at once, each on its own worker, and the UI thread still
  // handles what is posted to it.
  ASSERT_TRUE(PumpUntil([&] { return gate.Waiting() == 2; }));
  PostMessageW(window.hwnd, WM_USER + 7, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !window.Of(WM_USER + 7).empty(); }));
  EXPECT_TRUE(window.Of(kPhoneLoginMessage).empty());

  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return window.Of(kPhoneLoginMessage).size() == 2; }));
  std::set<int> statuses;
  for (const auto& got : window.Of(kPhoneLoginMessage)) {
    std::unique_ptr<PhoneLoginResult> record(reinterpret_cast<PhoneLoginResult*>(got.lParam));
    EXPECT_EQ(record->result, 0);
    statuses.insert(record->status);
  }
  EXPECT_EQ(statuses, (std::set<int>{16, 512}));
}

TEST_F(DemoServiceTest, AWorkerStartedWithoutARequestReturnsOne) {
  EXPECT_EQ(Logic::RequestThread(nullptr), 1u);
  EXPECT_FALSE(Logic::GetInstance()->StartRequest(nullptr));
}

}  // namespace
