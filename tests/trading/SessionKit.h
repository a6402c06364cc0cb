// SessionTest: the fixture of the trading-session tests against the demo broker: the
// controller fixture with the login flags cleared, a recording notify window for the progress
// texts, the broker in process on free ports with its journal, and the environment's server list.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/ScopedLock.h"
#include "demoserver/BrokerTestKit.h"
#include "demoserver/DemoServer.h"
#include "demoserver/FixedPriceSource.h"
#include "fakes/RecordingWindow.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/NetworkInfo.h"
#include "support/MessageLoop.h"
#include "support/RawTcp.h"
#include "trading/ControllerKit.h"
#include "trading/TradeData.h"
#include "trading/TradeDataTestAccess.h"
#include "trading/TradeMessages.h"

class SessionTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    CConfig* config = CConfig::GetInstance();
    config->SetDemo(1);
    saved = config->Parked();
    for (int& f : config->Parked().loginFlags) f = 0;
    config->SetTradeServerHost(u"");
    config->SetTradePort(0);
    notify.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg == trademsg::kLoginNotify && (wParam == 2 || wParam == 3)) links.push_back({int(wParam), int(lParam)});
      if (msg == trademsg::kLoginNotify && wParam <= 1) {
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
        texts.push_back(*text);
        errors.push_back(wParam == 1);
      }
      return 0;
    };
    CCurrentUser::GetInstance()->hWnd = notify.hwnd;
    CCurrentUser::GetInstance()->message = trademsg::kLoginNotify;
  }
  void TearDown() override {
    ControllerTest::TearDown();
    CCurrentUser::GetInstance()->hWnd = nullptr;
    CConfig::GetInstance()->Parked() = saved;
    CConfig::GetInstance()->SetDemo(0);
    if (broker) broker->Stop();
  }

  // The broker on free ports; `tweak` may change its setup first.
  void StartBroker(const std::function<void(demo::BrokerSetup&)>& tweak = {}) {
    demo::BrokerSetup setup;
    setup.seed = 7;
    if (tweak) tweak(setup);
    broker = std::make_unique<demo::DemoServer>(setup, clock, prices);
    ASSERT_TRUE(broker->Start("127.0.0.1", 0));
  }
  // The environment list with trade servers on `ports` (0: an empty entry).
  void WriteServers(const std::vector<int>& ports, const std::string& extra = "") {
    std::string ini = "[ZKGAMESVR]\ncount=" + std::to_string(ports.size()) + "\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
      std::string n = std::to_string(i + 1);
      if (ports[i]) ini += "host" + n + "=127.0.0.1\nport" + n + "=" + std::to_string(ports[i]) + "\n";
    }
    WORD message = broker ? broker->MessagePort() : 1;
    ini += "[ZKMARKETSVR]\ncount=1\nhost1=127.0.0.1\nport1=" + std::to_string(message) +
           "\nport=" + std::to_string(message) + "\n" + extra;
    home.Write("config/zksvrdemo.ini", ini);
  }
  // A port on 127.0.0.1 nothing listens on.
  static int ClosedPort() { return rawtcp::RefusedPort(); }
  CPellantDlg& C() { return *g_pPellantDlg; }
  // A copy of what the broker received so far.
  std::deque<demo::JournalEntry> Journal() {
    return broker->WithBroker([](demo::Broker& b) { return b.Journal().Entries(); });
  }
  // Waits until the broker's journal satisfies `done`.
  bool WaitJournal(const std::function<bool(const std::deque<demo::JournalEntry>&)>& done) {
    return PumpUntil([&] { return done(Journal()); }, 10000);
  }
  static long Find(const std::deque<demo::JournalEntry>& journal, demo::JournalEntry::Kind kind, demo::SessionId session,
                   WORD command = 0) {
    for (std::size_t i = 0; i < journal.size(); ++i) {
      const demo::JournalEntry& e = journal[i];
      if (e.server == demo::ServerKind::kTrade && e.kind == kind && (!session || e.session == session) &&
          (kind != demo::JournalEntry::Kind::kRequest || e.command == command))
        return long(i);
    }
    return -1;
  }
  // Waits for the start-up road to end (the main window shown, which connects the message server
  // on its own), then stops session 1 so a test drives it alone.
  bool WaitStartedAndTakeSessionOne() {
    if (!PumpUntil([] { return g_pPellantDlg->m_bMainWindowShown != 0; }, 10000)) return false;
    g_pPellantDlg->StopSession(1);
    g_pPellantDlg->KillTimer(trademsg::kTimerMsgSvrToken);
    g_pPellantDlg->KillTimer(trademsg::kTimerMsgSvrLogin);
    g_pPellantDlg->KillTimer(trademsg::kTimerMsgSvrReconnect);
    PumpMessages();
    return true;
  }
  // Connects session 0 straight to a test server on `port` and waits until the session itself
  // counts as connected (the store hears its server address): requests sent before that are dropped.
  bool ConnectSessionZero(WORD port) {
    CTradeData* store = CTradeData::GetInstance();
    auto address = [store] {
      CScopedLock lock(TradeDataTestAccess::ModelLock(*store));
      return TradeDataTestAccess::Get(*store).texts[0];
    };
    {
      CScopedLock lock(TradeDataTestAccess::ModelLock(*store));
      TradeDataTestAccess::Get(*store).texts[0] = CString();
    }
    g_pPellantDlg->m_pSession->Connect(0, u"127.0.0.1", port, 0, CString(), 0, CString(), CString());
    const bool connected = PumpUntil([&] { return !address().IsEmpty(); }, 10000);
    PumpMessages();
    return connected;
  }
  bool WaitState(int session, int state) {
    return PumpUntil([&] { return g_pPellantDlg->m_nSessionState[session] == state; }, 10000);
  }

  CConfig::ParkedValues saved;
  demo::ManualClock clock{kit::Weekday()};
  demo::FixedPriceSource prices;
  std::unique_ptr<demo::DemoServer> broker;
  RecordingWindow notify;
  std::vector<CString> texts;
  std::vector<bool> errors;
  std::vector<std::pair<int, int>> links;  // the link-state posts (2 and 3) to the notify window
};

