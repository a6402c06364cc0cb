#include "marketdata/ZiXuan.h"

#include "core/ScopedLock.h"

namespace {

// One step through the block: +1 forward, -1 backward.
int Step(CZiXuan& store, const CString& name, int code, int direction) {
  const int count = store.GetCodeCount(name);
  if (count <= 0) return code;
  for (int i = 0; i < count; ++i)
    if (store.GetCodeAt(name, i) == code) return store.GetCodeAt(name, (i + direction + count) % count);
  return store.GetCodeAt(name, 0);
}

}  // namespace

int CZiXuan::NextCode(const CString& name, int code) {
  CScopedLock guard(lock_);
  return Step(*this, name, code, 1);
}

int CZiXuan::PrevCode(const CString& name, int code) {
  CScopedLock guard(lock_);
  return Step(*this, name, code, -1);
}
