// The sound service: what PlaySoundW and MessageBeep hand to a replaced player, and the real
// player's refusals (no file name, a missing file), which never start a process.
#include <gtest/gtest.h>

#include "platform/win/Process.h"
#include "support/SoundRecorder.h"
#include "support/TempHome.h"

namespace {

TEST(Sound, CallsReachTheReplacedPlayer) {
  SoundRecorder sounds;
  sounds.answer = FALSE;
  EXPECT_FALSE(PlaySoundW(u"sound\\deal_build.wav", nullptr, 0x22013));
  EXPECT_FALSE(MessageBeep(MB_ICONASTERISK));
  ASSERT_EQ(sounds.calls.size(), 2u);
  EXPECT_EQ(sounds.calls[0].kind, SoundRequest::kPlayFile);
  EXPECT_EQ(sounds.calls[0].path, CString(u"sound\\deal_build.wav"));
  EXPECT_EQ(sounds.calls[0].flags, DWORD(SND_FILENAME | SND_NOWAIT | SND_NOSTOP | SND_NODEFAULT | SND_ASYNC));
  EXPECT_EQ(sounds.Beeps(), std::vector<UINT>{MB_ICONASTERISK});
}

TEST(Sound, TheRealPlayerRefusesWithoutStartingAnything) {
  TempHome home;
  home.Write("sound/deal_build.wav", "RIFF");
  int starts = 0;
  SetProcessStartService([&](const std::string&, const std::vector<std::string>&) {
    ++starts;
    return -1;
  });
  struct Case {
    const char16_t* path;
    DWORD flags;
  } cases[] = {
      {u"sound\\missing.wav", SND_FILENAME | SND_ASYNC},
      {u"sound\\deal_build.wav", SND_ASYNC},  // not a file name: an alias this program has none of
      {nullptr, SND_FILENAME},
  };
  for (const Case& c : cases) EXPECT_FALSE(PlaySoundW(c.path, nullptr, c.flags)) << (c.path ? CString(c.path) : CString());
  EXPECT_EQ(starts, 0);
  SetProcessStartService(nullptr);
}

}  // namespace
