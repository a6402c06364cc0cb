#include "core/DataBase.h"

#include "core/ScopedLock.h"

namespace {
// The data-change notification: kind in wParam, detail (as a rule a code id) in lParam.
constexpr UINT kChangeMessage = WM_USER + 1;
}  // namespace

bool CDataBase::Load() { return true; }

void CDataBase::Save() {}

void CDataBase::AddWnd(HWND hWnd) {
  CScopedLock guard(lock_);
  wnds_.push_back(hWnd);
}

void CDataBase::NotifyAll(int kind, LPARAM lParam) {
  // Library threads notify while the UI thread registers: the list is read under the lock.
  // Handles are never reused, so a failed post means the window is gone for good; dropping
  // it keeps the list from growing with every re-created dialog.
  CScopedLock guard(lock_);
  std::size_t kept = 0;
  for (HWND h : wnds_) {
    if (PostMessageW(h, kChangeMessage, WPARAM(kind), lParam)) wnds_[kept++] = h;
  }
  wnds_.resize(kept);
}

void CDataBase::NotifyAllWithPayload(int kind, const std::function<LPARAM()>& make, PayloadDisposer dispose) {
  CScopedLock guard(lock_);
  std::size_t kept = 0;
  for (HWND h : wnds_) {
    // A failed post has already run the disposer.
    if (PostMessageW(h, kChangeMessage, WPARAM(kind), make(), dispose)) wnds_[kept++] = h;
  }
  wnds_.resize(kept);
}

std::size_t CDataBase::GetWndCount() const {
  CScopedLock guard(lock_);
  return wnds_.size();
}
