// DemoServiceTest: LogicTest with the demo broker running in process on free ports, the client file
// pointing the account service at it and public.pem beside the program (the broker holds its
// private half).
#pragma once

#include <string>

#include "LogicFixture.h"
#include "core/Rsa.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "platform/win/PrivateProfile.h"

class DemoServiceTest : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    home.Write("public.pem", kBuiltInPublicKey);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    std::string error;
    ASSERT_TRUE(demo::WriteClientHome(home.Path(), Ports(), &error)) << error;
  }
  void TearDown() override {
    LogicTest::TearDown();  // waits for the workers first
    server.Stop();
  }
  demo::BrokerPorts Ports() {
    return {server.TradePort(), server.MessagePort(), server.MarketPort(), server.HttpPort()};
  }
  std::string Base() { return demo::HttpBase(server.HttpPort()); }
  void SetClientKey(const char* key, const std::string& value) {
    WritePrivateProfileStringW(u"PhoneAccount", CString::FromUtf8(key), CString::FromUtf8(value),
                               CString::FromUtf8(home.Path("config/zkclt.ini")));
  }

  demo::ManualClock clock{1717581600};  // a Wednesday in June 2024, 10:00 UTC
  demo::DemoServer server{{}, clock};
};
