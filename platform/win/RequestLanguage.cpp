/*
 * Keeps the language as one atomic number, -1 for none, so setter and reader need no lock between
 * threads.
 */
#include "platform/win/RequestLanguage.h"

#include <atomic>

namespace {

std::atomic<int> g_requestLanguage{-1};

}  // namespace

void SetRequestLanguage(int language) { g_requestLanguage = language >= 0 && language <= 2 ? language : -1; }

std::string RequestAcceptLanguage() {
  switch (g_requestLanguage.load()) {
    case 0: return "zh-CN";
    case 1: return "zh-TW";
    case 2: return "en";
    default: return {};
  }
}
