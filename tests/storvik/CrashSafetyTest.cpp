// A writer killed at any moment leaves a sound database holding, for every blob, one
// version that was saved whole, never older than the last save it had finished.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StorvikFixture.h"
#include "platform/storvik/SqliteDb.h"

namespace {

// A blob that can be checked on its own: sequence number, size, then a pattern of both.
std::vector<std::uint8_t> MakeBlob(std::uint32_t seq, std::uint32_t salt) {
  std::uint32_t size = 8 + (seq * 7919u + salt) % 60000u;
  std::vector<std::uint8_t> b(size);
  for (int i = 0; i < 4; ++i) b[std::size_t(i)] = std::uint8_t(seq >> (8 * i));
  for (int i = 0; i < 4; ++i) b[std::size_t(4 + i)] = std::uint8_t(size >> (8 * i));
  for (std::uint32_t k = 8; k < size; ++k) b[k] = std::uint8_t(seq * 31u + k + salt);
  return b;
}

// The sequence number of a whole blob, or -1 when the bytes are not one saved blob.
std::int64_t CheckBlob(const std::vector<std::uint8_t>& b, std::uint32_t salt) {
  if (b.size() < 8) return -1;
  std::uint32_t seq = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
  return b == MakeBlob(seq, salt) ? std::int64_t(seq) : -1;
}

constexpr std::uint32_t kConfigSalt = 1, kLayoutSalt = 2;
constexpr std::uint8_t kConfigSaved = 1, kLayoutSaved = 2;

// The child: saves forever, telling the parent after each finished save.
[[noreturn]] void RunWriter(std::uint32_t firstSeq, int ackFd) {
  CStorvik& s = *CStorvik::GetInstance();
  if (!s.OpenDb(u"alice")) _exit(1);
  for (std::uint32_t seq = firstSeq;; ++seq) {
    auto config = MakeBlob(seq, kConfigSalt);
    if (!s.SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, config.data(), int(config.size()))) _exit(2);
    std::uint8_t ack[5] = {kConfigSaved, std::uint8_t(seq), std::uint8_t(seq >> 8), std::uint8_t(seq >> 16),
                           std::uint8_t(seq >> 24)};
    if (write(ackFd, ack, sizeof ack) != sizeof ack) _exit(3);
    auto layout = MakeBlob(seq, kLayoutSalt);
    if (!s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, u"最新页面", int(seq), 1, layout.data(), int(layout.size()))) _exit(4);
    ack[0] = kLayoutSaved;
    if (write(ackFd, ack, sizeof ack) != sizeof ack) _exit(5);
  }
}

class CrashSafety : public StorvikFixture {};

TEST_F(CrashSafety, AKilledWriterLeavesOneWholeVersionOfEveryBlob) {
  std::int64_t lastConfig = -1, lastLayout = -1;
  for (std::uint32_t round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CStorvik::ReleaseInstance();  // no connection may cross the fork
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunWriter(round * 100000u, fds[1]);
    }
    close(fds[1]);
    // Kill after a varying number of finished saves, most likely inside the next one.
    for (int acks = 0; acks < 20 + int(round) * 7; ++acks) {
      std::uint8_t ack[5];
      ASSERT_EQ(ssize_t(sizeof ack), read(fds[0], ack, sizeof ack)) << "the writer stopped";
      std::int64_t seq = ack[1] | (ack[2] << 8) | (ack[3] << 16) | (std::int64_t(ack[4]) << 24);
      (ack[0] == kConfigSaved ? lastConfig : lastLayout) = seq;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    {
      SqliteDb raw;
      ASSERT_TRUE(raw.OpenWritable(UserDbPath("alice")));
      EXPECT_EQ("ok", raw.Check(true));
    }
    BOOL created = TRUE;
    ASSERT_TRUE(Store().OpenDb(u"alice", &created));
    EXPECT_FALSE(created);
    std::vector<std::uint8_t> bytes;
    int size = 0;
    ASSERT_TRUE(Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size));
    bytes.resize(std::size_t(size));
    ASSERT_TRUE(Store().LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, bytes.data(), size));
    std::int64_t config = CheckBlob(bytes, kConfigSalt);
    EXPECT_GE(config, lastConfig);

    ASSERT_TRUE(Store().LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, u"最新页面", nullptr, size));
    bytes.resize(std::size_t(size));
    ASSERT_TRUE(Store().LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, u"最新页面", bytes.data(), size));
    std::int64_t layout = CheckBlob(bytes, kLayoutSalt);
    EXPECT_GE(layout, lastLayout);
    // The list entry was written in the same transaction as the blob.
    LayoutInfoList list;
    ASSERT_TRUE(Store().LoadUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(layout, list[0].order);
  }
}

}  // namespace
