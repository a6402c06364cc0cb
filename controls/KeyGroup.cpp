/*
 * Works on a plain list of windows and keeps no state: Next only finds a member, and moving the
 * tab stop to it takes a separate SetTabStop call.
 */
#include "controls/KeyGroup.h"

#include <algorithm>

namespace keygroup {

void SetTabStop(const std::vector<CWnd*>& members, const CWnd* stop) {
  for (CWnd* m : members)
    if (m->m_hWnd) m->ModifyStyle(m == stop ? 0 : WS_TABSTOP, m == stop ? WS_TABSTOP : 0);
}

bool IsArrow(WPARAM key, bool* forward) {
  if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN) return false;
  if (forward) *forward = key == VK_RIGHT || key == VK_DOWN;
  return true;
}

CWnd* Next(const std::vector<CWnd*>& members, const CWnd* from, bool forward,
           const std::function<bool(const CWnd*)>& choosable) {
  const auto self = std::find(members.begin(), members.end(), from);
  if (self == members.end()) return nullptr;
  const int count = int(members.size()), at = int(self - members.begin());
  for (int step = 1; step < count; ++step) {
    // Going back adds count - step, which keeps the index from turning negative: from member 0 of
    // 4, one back is (0 + 3) % 4 = 3. The loop ends before it returns to `from`.
    CWnd* next = members[std::size_t((at + (forward ? step : count - step)) % count)];
    if (next->m_hWnd && next->IsWindowVisible() && next->IsWindowEnabled() && (!choosable || choosable(next)))
      return next;
  }
  return nullptr;
}

}  // namespace keygroup
