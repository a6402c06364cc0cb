// Controls that are one choice for the keyboard, as the desktop's radio buttons are: Tab reaches
// the chosen member (else the first), the arrow keys move the choice along the group, round it.
// The trade windows' radios and the first-run appearance tiles join such groups.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/qt/Wnd.h"

namespace keygroup {

// Gives WS_TABSTOP to `stop` alone among `members` (members without a window are passed over).
void SetTabStop(const std::vector<CWnd*>& members, const CWnd* stop);
// Whether `key` moves a group's choice (an arrow key); `forward` is set for Right and Down.
bool IsArrow(WPARAM key, bool* forward);
// The member after `from` (or before it), round the group, that is shown, enabled and that
// `choosable` takes; null when there is none.
CWnd* Next(const std::vector<CWnd*>& members, const CWnd* from, bool forward,
           const std::function<bool(const CWnd*)>& choosable);

// The members as windows, for the calls above.
template <class T>
std::vector<CWnd*> Windows(const std::vector<T*>& members) {
  return std::vector<CWnd*>(members.begin(), members.end());
}

}  // namespace keygroup
