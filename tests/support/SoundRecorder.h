// SoundRecorder: records every PlaySoundW and MessageBeep call while it lives, instead of playing.
#pragma once

#include <vector>

#include "platform/win/qt/Sound.h"

struct SoundRecorder {
  SoundRecorder() {
    SetSoundService([this](const SoundRequest& r) {
      calls.push_back(r);
      return answer;
    });
  }
  ~SoundRecorder() { SetSoundService(nullptr); }
  // The beep types recorded, in order.
  std::vector<UINT> Beeps() const {
    std::vector<UINT> out;
    for (const SoundRequest& r : calls)
      if (r.kind == SoundRequest::kBeep) out.push_back(r.beepType);
    return out;
  }
  std::vector<SoundRequest> calls;
  BOOL answer = TRUE;
};
