// The market server's answers about the past: K-line packets of the base kinds, the ticks of the
// trading day and uptrend days, all built from the walk up to a moment. Requests are untrusted:
// an unknown code, kind or range gives an empty answer, and no answer holds more than
// kMaxAnswerBars bars or ticks however large the count asked for. Called by MarketServer under
// the broker's lock; pure functions of the walk and the time given.
#pragma once

#include <cstdint>
#include <vector>

#include "demoserver/RandomWalk.h"
#include "platform/wire/MarketMessages.h"

namespace demo {

constexpr int kMaxAnswerBars = 2000;  // bars of a K-line packet, ticks of a tick packet
constexpr int kMaxUptrendDays = 30;   // days of one uptrend request

// Bars of kind 35 (1 minute), 1 (5 minutes), 4 (60 minutes) or 5 (day), oldest first (order 0).
// An intraday bar is stamped with the end of its period, a day bar with the UTC midnight of its
// trading day. A negative count asks for the bars of the periods begun before the start time,
// the newest |count|; a positive count for the bars stamped at or after it, the oldest count.
// A start time of 0 stands for `until`. Only periods with a tick at or before `until` have bars.
wire::KLineMessage KLineAnswer(const RandomWalk& walk, const KLineRequest& request, std::int64_t until);

// Ticks of the trading day of `until`, numbered from 1: position -1 with a negative count gives
// the newest |count|; another position p gives the ticks after p (count > 0) or before p
// (count < 0).
wire::TickMessage TickAnswer(const RandomWalk& walk, const TickRequest& request, std::int64_t until);

// One packet per trading day that traded: the day of the day key (0: the trading day of `until`)
// and the days before it (days < 0) or after it (days > 0), |days| of them at most, oldest first;
// each with one point per begun minute, stamped with the minute's end, its close, the running
// average price and its volume. Nothing found: one packet of the day asked for, without points.
std::vector<wire::UptrendMessage> UptrendAnswer(const RandomWalk& walk, const UptrendRequest& request,
                                                std::int64_t until);

}  // namespace demo
