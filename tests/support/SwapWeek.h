// SwapWeek: account 80001 holds a bought XAUUSD and a sold EURUSD position (80002 one of its own)
// on a demo broker in process while its manual clock passes the seven trading-day boundaries of
// 2024-06-05 to 2024-06-11 (18:00 UTC each). Returns what each boundary charged 80001's positions,
// in booking order, read from the positions themselves.
#pragma once

#include <string>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"
#include "demoserver/TradingDay.h"

struct SwapCharge {
  std::int64_t time = 0;
  std::string symbol;
  BYTE direction = 0;
  double amount = 0;
};

inline std::int64_t SwapWeekUtc(int day, int hour) { return demo::DaysFromCivil(2024, 6, unsigned(day)) * 86400 + hour * 3600; }

inline std::vector<SwapCharge> RunSwapWeek(demo::DemoServer& server, demo::ManualClock& clock) {
  clock.Set(SwapWeekUtc(5, 10));
  server.Tick();  // the trading days so far are settled before the positions open
  const struct {
    DWORD login;
    const char16_t* symbol;
    BYTE direction;
    double volume;
  } opened[] = {{80001, u"XAUUSD", 1, 1.0}, {80001, u"EURUSD", 2, 2.0}, {80002, u"XAUUSD", 2, 0.5}};
  std::vector<DWORD> ids;
  server.WithBroker([&](demo::Broker& broker) {
    demo::BrokerBook& book = broker.Book();
    for (const auto& o : opened) {
      _st_Data2_Pos p;
      p.PositionId = book.NextPositionId();
      p.Login = o.login;
      p.direction = o.direction;
      p.volume = o.volume;
      p.symbol = o.symbol;
      p.openTime = book.Now();
      book.ClosePrice(p, &p.openPrice);
      p.closePrice = p.openPrice;
      p.UpdateAction = 1;
      book.positions[p.PositionId] = p;
      ids.push_back(p.PositionId);
    }
    return 0;
  });
  std::vector<SwapCharge> charges;
  std::vector<double> before(ids.size(), 0.0);
  for (int day = 5; day <= 11; ++day) {
    clock.Set(SwapWeekUtc(day, 18));
    server.Tick();
    server.WithBroker([&](demo::Broker& broker) {
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const _st_Data2_Pos& p = broker.Book().positions.at(ids[k]);
        if (p.Login == 80001) charges.push_back({clock.Now(), p.symbol.ToUtf8(), p.direction, p.swap - before[k]});
        before[k] = p.swap;
      }
      return 0;
    });
  }
  return charges;
}
