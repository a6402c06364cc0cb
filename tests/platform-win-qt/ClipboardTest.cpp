/*
 * Checks Win32-style clipboard, OLE and global-memory calls against Qt's clipboard, which is read
 * directly to see what the desktop would get. Strings travel as global blocks: the helpers pack
 * text into a block and unpack it again, and the fixture starts each clipboard test from an empty
 * clipboard. Ownership is the common thread. A block the clipboard or a data source accepts is no
 * longer the test's to free, a refused one still is, and a handle that has been freed must answer
 * as dead.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>

#include "platform/win/qt/Clipboard.h"
#include "support/GuiApp.h"

namespace {

// "买入\t1.5" as GBK bytes and as UTF-16.
const std::string kGbk = "\xC2\xF2\xC8\xEB\t1.5";
// Must spell the same text as kGbk, since the tests put in one encoding and expect the other back.
const std::u16string kWide = u"买入\t1.5";

HGLOBAL BlockOf(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}
// The extra byte carries the terminating zero: kGbk is 8 bytes long, so its block is 9.
HGLOBAL GbkBlock(const std::string& s) { return BlockOf(s.c_str(), s.size() + 1); }
// Sizes are in bytes: kWide has 6 units, so (6 + 1) * 2 gives a block of 14.
HGLOBAL WideBlock(const std::u16string& s) { return BlockOf(s.c_str(), (s.size() + 1) * 2); }

std::string GbkOf(HGLOBAL block) {
  const char* s = static_cast<const char*>(GlobalLock(block));
  std::string out = s ? std::string(s, strnlen(s, GlobalSize(block))) : "<none>";
  GlobalUnlock(block);
  return out;
}
std::u16string WideOf(HGLOBAL block) {
  const char16_t* s = static_cast<const char16_t*>(GlobalLock(block));
  // Reads up to a terminating zero without asking the block's size, so the block must hold one.
  std::u16string out = s ? std::u16string(s) : u"<none>";
  GlobalUnlock(block);
  return out;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    // A test may end with the clipboard still open, as the one on openers does; left so, the next
    // test's OpenClipboard could be refused.
    CloseClipboard();
    OleFlushClipboard();
  }
};

TEST_F(ClipboardTest, TextPutInEitherFormatReadsBackInBoth) {
  struct Case {
    const char* what;
    UINT format;
    // A function rather than a ready block, because the clipboard takes the block and each case
    // needs its own.
    HGLOBAL (*make)();
  } cases[] = {
      {"CF_TEXT", CF_TEXT, [] { return GbkBlock(kGbk); }},
      {"CF_UNICODETEXT", CF_UNICODETEXT, [] { return WideBlock(kWide); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenClipboard(nullptr)) << c.what;
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL given = c.make();
    EXPECT_EQ(SetClipboardData(c.format, given), given) << c.what;
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GlobalSize(given), 0u) << c.what << ": the clipboard freed the block it took";

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(kWide)) << c.what;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GbkOf(GetClipboardData(CF_TEXT)), kGbk) << c.what;
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), kWide) << c.what;
    EXPECT_TRUE(CloseClipboard());
  }
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenAndOneOpenerAtATime) {
  auto* window = reinterpret_cast<HWND>(std::uintptr_t(0x100));
  auto* other = reinterpret_cast<HWND>(std::uintptr_t(0x200));
  HGLOBAL block = GbkBlock(kGbk);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
  EXPECT_EQ(GlobalSize(block), kGbk.size() + 1);  // still the caller's
  EXPECT_FALSE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_FALSE(OpenClipboard(other));
  EXPECT_EQ(SetClipboardData(2 /* a bitmap */, block), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // empty
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  // Only CF_TEXT was put in, so this handle comes from a conversion and still belongs to the
  // clipboard.
  HGLOBAL handedOut = GetClipboardData(CF_UNICODETEXT);
  EXPECT_NE(handedOut, nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GlobalFree(handedOut), handedOut);  // the clipboard's, freed at the close
  EXPECT_TRUE(OpenClipboard(other));
}

TEST_F(ClipboardTest, OleDataSourceAndDataObject) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  auto* source = new COleDataSource;
  source->CacheGlobalData(CF_TEXT, GbkBlock(kGbk));
  source->SetClipboard();  // the clipboard owns it now
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(kWide));

  COleDataObject data;
  EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));  // not attached
  EXPECT_TRUE(data.AttachClipboard());
  EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
  EXPECT_FALSE(data.IsDataAvailable(2));
  HGLOBAL text = data.GetGlobalData(CF_TEXT);
  EXPECT_EQ(GbkOf(text), kGbk);
  // GlobalFree returns null on success, so the block was alive and the test's own, unlike a handle
  // from GetClipboardData.
  EXPECT_EQ(GlobalFree(text), nullptr);  // the caller's
  HGLOBAL wide = data.GetGlobalData(CF_UNICODETEXT);
  EXPECT_EQ(WideOf(wide), kWide);
  GlobalFree(wide);

  // A second source replaces (and deletes) the first; the flush keeps the text.
  auto* next = new COleDataSource;
  next->CacheGlobalData(CF_UNICODETEXT, WideBlock(u"卖出"));
  next->SetClipboard();
  COleDataSource::FlushClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdU16String(u"卖出"));
  OleUninitialize();
}

TEST(GlobalMemoryTest, BlocksAndDeadHandles) {
  HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  // The last of the 16 bytes is zero because GHND asks for cleared memory.
  EXPECT_EQ(bytes[15], 0);
  EXPECT_TRUE(GlobalLock(block) != nullptr);
  EXPECT_TRUE(GlobalUnlock(block));   // still locked once
  EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // a second free is refused, not a crash
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
}

}  // namespace
