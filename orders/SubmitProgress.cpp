/*
 * Supplies the animated text shown while a request is under way and the sounds for trade events.
 */
#include "orders/SubmitProgress.h"

#include <cstdio>

#include "core/CommonHelpers.h"
#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Sound.h"

int SubmitAnimationStep = 0;

CString SubmitProgressText(int step) {
  // The dots grow in place: the word keeps its width while the animation runs.
  static const char16_t* const kDots[3] = {u".  ", u".. ", u"..."};
  // The double modulo keeps the index in 0 to 2 for negative steps too: -1 gives -1, then 2, so
  // three dots.
  return LanguageText(u"提交中", u"提交中", u"Submitting") + kDots[((step % 3) + 3) % 3];
}

void PlayTradeSound(int kind) {
  static const char16_t* const kFiles[5] = {u"sound\\deal_build.wav", u"sound\\deal_close.wav",
                                            u"sound\\pending_order.wav", u"sound\\pl_set.wav",
                                            u"sound\\margin_warn.wav"};
  if (kind < 0 || kind > 4) return;
  CCurrentUser* user = CCurrentUser::GetInstance();
  // The kind is recorded and printed even when orderFlag is off; the flag silences only the sound.
  // An out-of-range kind leaves no trace.
  user->orderValue = kind;
  std::printf("play %d\n", kind);
  std::fflush(stdout);
  if (user->orderFlag) PlaySoundW(GetAppDirectory() + kFiles[kind], nullptr, 0x22013);
}
