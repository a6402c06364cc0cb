// CSubscribeRegistry: how many windows want each code's live quotes, and the list last sent to
// the quote library. The data interface owns it; the quote board, order panels, dialogs, charts
// and the dictionary store add and remove their codes, then ask the data interface to subscribe.
#pragma once

#include <map>
#include <mutex>
#include <vector>

// The USD pairs through which a cross pair's profit is converted: for a product of pair kind 3
// whose symbol's second name has six letters, the code of "<last three>USD", else of
// "USD<last three>"; empty otherwise. Reads copies from the trading store; any thread.
std::vector<int> GetUsdPairCodes(int codeId);

class CSubscribeRegistry {
 public:
  // One reference more (Add) or less (Remove) for each code above 0; with `expand` also for the
  // USD pairs of each such code. A count never falls below 0, and a code stays in the registry
  // at count 0. Nothing is sent. Any thread.
  void Add(bool expand, const std::vector<int>& codes) { Update(+1, expand, codes); }
  void Remove(bool expand, const std::vector<int>& codes) { Update(-1, expand, codes); }
  void Update(int delta, bool expand, const std::vector<int>& codes);

  // The codes whose count is above 0, ascending.
  std::vector<int> GetActiveCodes() const;
  std::vector<int> GetLastSent() const;
  void SetLastSent(const std::vector<int>& codes);
  // The code's count; 0 for a code the registry does not hold.
  int GetCount(int codeId) const;
  bool Contains(int codeId) const;

 private:
  mutable std::mutex lock_;
  std::map<int, int> counts_;
  std::vector<int> lastSent_;
};
