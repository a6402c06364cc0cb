// The watch-list store: blocks and codes with their status values and change kinds, the custom
// block's localised name, the walks, the stored blob (byte by byte, and back through the loader
// over a real user database), the dictionary and trading look-ups, and threads editing it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DictTestSupport.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "core/StockPublic.h"
#include "core/StoredBlobs.h"
#include "marketdata/HubMarketData.h"
#include "marketdata/ZiXuan.h"
#include "platform/lexora/TextRes.h"
#include "platform/storvik/Storvik.h"
#include "platform/storvik/StorvikTypes.h"

namespace {

// The stored default names, 自选板块 and 持有品种 in the expected dumps below. The tests look blocks up by
// these and not by a localised name, which reaches just the custom block and just through some of
// the methods.
const CString kCustom = kCustomBlockName;
const CString kHeld = kHeldBlockName;

// "name:code,code|name:..." in block order.
std::string Dump(CZiXuan& store) {
  std::vector<CString> names;
  // The look-ups append to the vector they are given, so the names start from a fresh one.
  store.GetBlockNames(&names);
  std::string out;
  for (const CString& name : names) {
    if (!out.empty()) out += '|';
    out += name.ToUtf8() + ':';
    // Declared inside the loop because GetCodes appends: one vector shared by the whole loop would
    // repeat the codes of earlier blocks under later names.
    std::vector<int> codes;
    store.GetCodes(name, &codes);
    for (std::size_t i = 0; i < codes.size(); ++i) out += (i ? "," : "") + std::to_string(codes[i]);
  }
  // A store without blocks gives an empty string, while a block without codes still shows as
  // "name:".
  return out;
}

// Consecutive codes, so Range(1, 50) gives 1 to 50. An n of 0 or less gives an empty list.
std::vector<int> Range(int first, int n) {
  std::vector<int> codes;
  for (int i = 0; i < n; ++i) codes.push_back(first + i);
  return codes;
}

class WatchListTest : public DictTest {
 protected:
  void TearDown() override {
    // The database, language and text objects are singletons that outlive a test. They are dropped
    // here so the next test makes its own.
    CStorvik::ReleaseInstance();
    // Just the tests that went through UseLanguage touched the language and the texts. The
    // language goes back to 0 before the release, and the text tables are destroyed so that this
    // test's text 60066 does not carry over.
    if (textsSet_) {
      CLangPublic::GetInstance()->SetLanguage(0);
      CLangPublic::GetInstance()->Release();
      CTextRes::DestroyInstance();
    }
    DictTest::TearDown();
  }

  // The kinds posted to `window` since the last call.
  std::vector<int> Posted() {
    // The changes arrive as posted messages, so the queue must be pumped before `window` has
    // anything to show.
    PumpMessages();
    std::vector<int> kinds;
    for (auto [kind, lParam] : Changes(window)) kinds.push_back(kind);
    // Clearing here is what limits the next call to newer changes. Without it every step of a
    // script would also see the kinds of the steps before it.
    window.received.clear();
    return kinds;
  }

  // One step of a script over one store: what it returns, what it posts and (when given) the
  // blocks afterwards.
  struct Step {
    const char* what;
    std::function<int(CZiXuan&)> op;
    // The status the op must return: 0 for success and a negative value for a refusal in most
    // steps, though some ops fold several calls into one number.
    int result;
    // The kinds in the order they were posted. An empty list means that nothing may be posted.
    std::vector<int> posts;
    // The expected Dump, or empty to skip the check. An emptied store also dumps as "", so a
    // script cannot check for one this way and the test has to do it afterwards.
    std::string after = "";
  };
  // Steps share one store and build on each other, so their order matters and inserting one can
  // change what later steps expect. The window must have been added to the store beforehand, or no
  // posts are seen. Failures are EXPECTs labelled with `what`, so the script runs on to its end.
  void Run(CZiXuan& store, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      EXPECT_EQ(s.op(store), s.result) << s.what;
      EXPECT_EQ(Posted(), s.posts) << s.what;
      if (!s.after.empty()) { EXPECT_EQ(Dump(store), s.after) << s.what; }
    }
  }

  // The interface language English, whose text 60066 (the custom block's name) is "Watch List".
  void UseEnglish() { UseLanguage(2, "Watch List"); }
  // Interface language `language` with `customName` as its text 60066.
  void UseLanguage(int language, const std::string& customName) {
    // All three language folders get the same text 60066, so the custom name does not depend on
    // which folder the chosen language reads.
    for (const char* lib : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lib + "/strings.txt", "1\tx\n");
      home.Write(std::string("lang/") + lib + "/lexora.txt", "60066\t" + customName + "\n");
    }
    CTextRes::DestroyInstance();  // it reads the tables when made
    // Set before the assertion, which returns early on failure, so that TearDown restores the
    // language even then.
    textsSet_ = true;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
  }

  static void OpenUserDb() { ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"tester")); }
  // Empty when the open user has no stored watch list, which is how the tests tell "not written"
  // from "written".
  static std::optional<BlobBytes> StoredBlob() { return LoadUserConfigBlob(DB_CONFIG_WATCH_LIST); }

  // Each test adds this window to its store at the point from which changes count. Changes made
  // before that are not recorded.
  RecordingWindow window;

 private:
  bool textsSet_ = false;
};

// The limit is six blocks, the two defaults included, which leaves four own ones. The refusals
// seen here are -2 for a missing block, -3 for a taken name, -4 for a full store and -5 for
// deleting or renaming a default block. Adding, deleting and renaming each post 15.
TEST_F(WatchListTest, BlocksTheirLimitsAndKinds) {
  CZiXuan store;
  // Added before Load, so that the two posts for the default blocks are seen.
  store.AddWnd(window.hwnd);
  // B1, b1, B3 and B4 bring the store to six, so B5 is refused with -4. Deleting b1 leaves five,
  // and the later B5 fits. The rename step adds two statuses, so 0 means that both calls
  // succeeded, and its posts are 13 for the codes and then 15 for the name.
  Run(store, {
      {"Load makes the two default blocks", [](CZiXuan& s) { return s.Load() ? 0 : 1; }, 0, {15, 15},
       "自选板块:|持有品种:"},
      {"Load again adds nothing", [](CZiXuan& s) { return s.Load() ? 0 : 1; }, 0, {}, "自选板块:|持有品种:"},
      {"a new block", [](CZiXuan& s) { return s.AddBlock(u"B1"); }, 0, {15}},
      {"an existing name", [](CZiXuan& s) { return s.AddBlock(u"B1"); }, -3, {}},
      {"names compare exactly", [](CZiXuan& s) { return s.AddBlock(u"b1"); }, 0, {15}},
      {"the third own block", [](CZiXuan& s) { return s.AddBlock(u"B3"); }, 0, {15}},
      {"the fourth own block", [](CZiXuan& s) { return s.AddBlock(u"B4"); }, 0, {15},
       "自选板块:|持有品种:|B1:|b1:|B3:|B4:"},
      {"a seventh block", [](CZiXuan& s) { return s.AddBlock(u"B5"); }, -4, {}},
      {"delete the custom block", [](CZiXuan& s) { return s.DeleteBlock(kCustom); }, -5, {}},
      {"delete the held block", [](CZiXuan& s) { return s.DeleteBlock(kHeld); }, -5, {}},
      {"delete a missing block", [](CZiXuan& s) { return s.DeleteBlock(u"none"); }, -2, {}},
      {"delete an own block", [](CZiXuan& s) { return s.DeleteBlock(u"b1"); }, 0, {15},
       "自选板块:|持有品种:|B1:|B3:|B4:"},
      {"rename the custom block", [](CZiXuan& s) { return s.RenameBlock(kCustom, u"X"); }, -5, {}},
      {"rename the held block", [](CZiXuan& s) { return s.RenameBlock(kHeld, u"X"); }, -5, {}},
      {"rename a missing block", [](CZiXuan& s) { return s.RenameBlock(u"none", u"X"); }, -2, {}},
      {"rename onto an existing name", [](CZiXuan& s) { return s.RenameBlock(u"B1", u"B3"); }, -3, {}},
      {"rename onto a default name", [](CZiXuan& s) { return s.RenameBlock(u"B1", kHeld); }, -3, {}},
      {"rename keeps the place and the codes",
       [](CZiXuan& s) { return s.SetCodes(u"B1", {5}) + s.RenameBlock(u"B1", u"Metals"); }, 0, {13, 15},
       "自选板块:|持有品种:|Metals:5|B3:|B4:"},
      {"room again after a delete", [](CZiXuan& s) { return s.AddBlock(u"B5"); }, 0, {15}},
      {"ClearAll frees every block and posts nothing", [](CZiXuan& s) { return s.ClearAll(), 0; }, 0, {}},
  });
  // Starting with an entry checks two things at once: the call appends, and ClearAll left no block
  // behind, which the script could not check with an empty dump.
  std::vector<CString> names{u"kept"};
  store.GetBlockNames(&names);
  EXPECT_EQ(names, std::vector<CString>{u"kept"});  // appended to, never emptied
  // A block that does not exist counts as having no codes; this query has no error value.
  EXPECT_EQ(store.GetCodeCount(kCustom), 0);
}

// An ordinary block holds at most 50 codes, while the held block takes more and refuses removals
// with -6. Changes to the codes post 13.
TEST_F(WatchListTest, CodesTheirStatusValuesAndKinds) {
  CZiXuan store;
  store.Load();
  store.AddBlock(u"B1");
  // Added after the setup, so the posts for creating the blocks stay out of the first step.
  store.AddWnd(window.hwnd);
  // AddCode checks for a full block before it looks for a duplicate, so code 1 gives -1 although
  // it is present. Setting 60 codes returns -1 but still stores 50 and posts. The counts are
  // packed as 50 * 1000 + 60 = 50060. In B1, {7, 8, 7, 9} loses both 7s, and then adding 8 changes
  // nothing and adding 10 gives 8,9,10 with a single post.
  Run(store, {
      {"code 0 changes nothing", [](CZiXuan& s) { return s.AddCode(kCustom, 0); }, 0, {}, "自选板块:|持有品种:|B1:"},
      {"add to a missing block", [](CZiXuan& s) { return s.AddCode(u"none", 5); }, -2, {}},
      {"add", [](CZiXuan& s) { return s.AddCode(kCustom, 101); }, 0, {13}},
      {"add a present code", [](CZiXuan& s) { return s.AddCode(kCustom, 101); }, 0, {}, "自选板块:101|持有品种:|B1:"},
      {"fill to 50", [](CZiXuan& s) { return s.SetCodes(kCustom, Range(1, 50)); }, 0, {13}},
      {"the 51st code", [](CZiXuan& s) { return s.AddCode(kCustom, 77); }, -1, {}},
      {"a full block refuses a present code too", [](CZiXuan& s) { return s.AddCode(kCustom, 1); }, -1, {}},
      {"the held block takes 50", [](CZiXuan& s) { return s.SetCodes(kHeld, Range(1, 50)); }, 0, {13}},
      {"and the 51st", [](CZiXuan& s) { return s.AddCode(kHeld, 51); }, 0, {13}},
      {"setting stops at 50", [](CZiXuan& s) { return s.SetCodes(kCustom, Range(1, 60)); }, -1, {13}},
      {"setting the held block does not", [](CZiXuan& s) { return s.SetCodes(kHeld, Range(1, 60)); }, 0, {13}},
      {"counts after setting",
       [](CZiXuan& s) { return s.GetCodeCount(kCustom) * 1000 + s.GetCodeCount(kHeld); }, 50060, {}},
      {"set a missing block", [](CZiXuan& s) { return s.SetCodes(u"none", {1}); }, -2, {}},
      {"set keeps duplicates and order", [](CZiXuan& s) { return s.SetCodes(u"B1", {7, 8, 7, 9}); }, 0, {13}},
      {"remove takes every occurrence", [](CZiXuan& s) { return s.RemoveCode(u"B1", 7); }, 0, {13}},
      {"remove an absent code still posts", [](CZiXuan& s) { return s.RemoveCode(u"B1", 999); }, 0, {13}},
      {"remove from the held block", [](CZiXuan& s) { return s.RemoveCode(kHeld, 5); }, -6, {}},
      {"remove from a missing block", [](CZiXuan& s) { return s.RemoveCode(u"none", 5); }, -2, {}},
      {"clear", [](CZiXuan& s) { return s.ClearCodes(kCustom); }, 0, {13}},
      {"clear a missing block", [](CZiXuan& s) { return s.ClearCodes(u"none"); }, -2, {}},
      {"add never duplicates",
       [](CZiXuan& s) { return s.AddCode(u"B1", 8) + s.AddCode(u"B1", 10) + (s.HasCode(u"B1", 10) ? 0 : 1); }, 0,
       {13}, "自选板块:|持有品种:" + [] {
         // Builds "1,2,...,60", the held block as last set. The 5 is still in it because its
         // removal was refused.
         std::string held;
         for (int c = 1; c <= 60; ++c) held += (c > 1 ? "," : "") + std::to_string(c);
         return held;
       }() + "|B1:8,9,10"},
  });
}

// The alias works for finding the block and for its codes, but it is not a block name: HasBlock
// and DeleteBlock compare the real name. AddBlock refuses it with -3, and renaming from it gives
// -5 as for the custom block itself.
TEST_F(WatchListTest, TheLocalisedNameFindsOnlyTheCustomBlock) {
  UseEnglish();
  // A precondition: without the loaded text the look-ups below would fail for another reason.
  ASSERT_TRUE(IsCustomBlockAlias(u"Watch List"));
  CZiXuan store;
  store.Load();
  store.AddBlock(u"B1");
  EXPECT_EQ(store.FindBlock(u"Watch List"), store.FindBlock(kCustom));
  // Needed beside the equality above, which two null results would also satisfy.
  EXPECT_NE(store.FindBlock(u"Watch List"), nullptr);
  EXPECT_FALSE(store.HasBlock(u"Watch List"));
  EXPECT_TRUE(store.HasBlock(kCustom));
  store.AddWnd(window.hwnd);
  // The order counts: the last step gives B1 the alias as its real name, after which a look-up by
  // that name would no longer be a plain test of the alias.
  Run(store, {
      {"codes reach the custom block", [](CZiXuan& s) { return s.AddCode(u"Watch List", 42); }, 0, {13},
       "自选板块:42|持有品种:|B1:"},
      {"a new block of that name", [](CZiXuan& s) { return s.AddBlock(u"Watch List"); }, -3, {}},
      {"delete under it", [](CZiXuan& s) { return s.DeleteBlock(u"Watch List"); }, -2, {}},
      {"rename it", [](CZiXuan& s) { return s.RenameBlock(u"Watch List", u"X"); }, -5, {}},
      {"rename to it", [](CZiXuan& s) { return s.RenameBlock(u"B1", u"Watch List"); }, 0, {15}},
  });
  std::vector<CString> names;
  store.GetBlockNames(&names);
  // The third name is the renamed B1, now an own block that carries the alias as its real name.
  EXPECT_EQ(names, (std::vector<CString>{kCustom, kHeld, u"Watch List"}));
}

// Outside simplified Chinese the quote board names its watch-list tab from the client
// configuration ("Watch List"), which need not be the language's text 60066 (here traditional
// Chinese): the tab still reaches the custom block.
TEST_F(WatchListTest, TheConfiguredWatchTabNameFindsTheCustomBlock) {
  UseLanguage(1, "自選板塊");
  // The first entry pairs the custom block's name with the tab name "Watch List". The second is an
  // ordinary tab and serves as the counterexample: being configured does not make "Metals" a name
  // of the custom block.
  home.Write("config/zkclt.ini", "[BLOCK]\nblockid1=255\nblockname1=自选板块\nblocknamew1=Watch List\n"
                                 "blockid2=525057\nblocknamew2=Metals\n");
  // Makes sure the language text does not match, so that the successes below can come only from
  // the configuration.
  ASSERT_FALSE(IsCustomBlockAlias(u"Watch List"));
  CZiXuan store;
  store.Load();
  EXPECT_EQ(store.AddCode(u"Watch List", 42), 0);
  // Read back under the real name, which proves that the code went into the custom block and not
  // into a new one.
  EXPECT_EQ(store.GetCodeAt(kCustom, 0), 42);
  EXPECT_EQ(store.FindBlock(u"Watch List"), store.FindBlock(kCustom));
  EXPECT_EQ(store.FindBlock(u"自選板塊"), store.FindBlock(kCustom));
  EXPECT_EQ(store.FindBlock(u"Metals"), nullptr);
  EXPECT_FALSE(store.HasBlock(u"Watch List"));
  EXPECT_EQ(store.AddBlock(u"Watch List"), -3);
}

// NextCode and PrevCode wrap round at the ends. For a code the block lacks both give its first
// code, and with nothing to walk they hand back the code they were given.
TEST_F(WatchListTest, WalksAndMoves) {
  CZiXuan store;
  store.Load();
  store.AddBlock(u"Three");
  store.AddBlock(u"Empty");
  store.SetCodes(u"Three", {11, 22, 33});
  store.AddWnd(window.hwnd);
  const CString three = u"Three";
  struct Walk {
    const char* what;
    CString block;
    // The code to start from and what NextCode and PrevCode must return for it.
    int code, next, prev;
  } walks[] = {
      {"the middle", three, 22, 33, 11},
      {"after the last comes the first", three, 33, 11, 22},
      {"before the first comes the last", three, 11, 22, 33},
      {"a code not in the block gives the first", three, 99, 11, 11},
      {"an empty block returns the code", u"Empty", 99, 99, 99},
      {"a missing block returns the code", u"none", 99, 99, 99},
  };
  for (const Walk& w : walks) {
    EXPECT_EQ(store.NextCode(w.block, w.code), w.next) << w.what;
    EXPECT_EQ(store.PrevCode(w.block, w.code), w.prev) << w.what;
  }
  // An index outside the list, negative ones included, and a missing block both read as 0 and not
  // as an error.
  struct At {
    CString block;
    int index, code;
  } ats[] = {{three, 0, 11}, {three, 2, 33}, {three, 3, 0}, {three, -1, 0}, {u"none", 0, 0}};
  for (const At& a : ats) EXPECT_EQ(store.GetCodeAt(a.block, a.index), a.code) << a.index;
  std::vector<int> codes{7};
  EXPECT_EQ(store.GetCodes(three, &codes), 0);
  EXPECT_EQ(codes, (std::vector<int>{7, 11, 22, 33}));  // appended to
  // Unlike the single-value queries above, the list query does report a missing block.
  EXPECT_EQ(store.GetCodes(u"none", &codes), -2);

  // The index is a position among the remaining codes. Moving 33 to 1 in 11,22,33 leaves 11,22 and
  // gives 11,33,22, and an index past the end, such as 5, puts the code last. A missing code or
  // block also returns 0, so only the absent post shows that nothing moved.
  Run(store, {
      {"the first to index 5 goes last", [](CZiXuan& s) { return s.MoveCode(u"Three", 11, 5); }, 0, {14},
       "自选板块:|持有品种:|Three:22,33,11|Empty:"},
      {"the last to index 0", [](CZiXuan& s) { return s.MoveCode(u"Three", 11, 0); }, 0, {14},
       "自选板块:|持有品种:|Three:11,22,33|Empty:"},
      {"to index 1 among the others", [](CZiXuan& s) { return s.MoveCode(u"Three", 33, 1); }, 0, {14},
       "自选板块:|持有品种:|Three:11,33,22|Empty:"},
      {"a code not in the block", [](CZiXuan& s) { return s.MoveCode(u"Three", 99, 0); }, 0, {},
       "自选板块:|持有品种:|Three:11,33,22|Empty:"},
      {"a missing block", [](CZiXuan& s) { return s.MoveCode(u"none", 11, 0); }, 0, {}},
  });
}

// Little-endian bytes spelled out field by field.
struct Le {
  BlobBytes b;
  // Low byte first, so 101 becomes 65 00 00 00 in hex. Returning the object lets a whole blob be
  // written as one chain.
  Le& i32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    return *this;
  }
  // The 50-byte name field: 25 UTF-16LE units, zero-padded.
  Le& name(const std::u16string& text) {
    // The field has a fixed width: shorter text is filled with zero units, and text of 25 units or
    // more leaves no room for a terminator.
    for (std::size_t i = 0; i < 25; ++i) {
      const char16_t c = i < text.size() ? text[i] : 0;
      // The low byte of each unit comes first, so 自 (U+81EA) is written as EA 81.
      b.push_back(std::uint8_t(c & 0xFF));
      b.push_back(std::uint8_t(c >> 8));
    }
    return *this;
  }
};

// The blob is a block count followed by one entry per block: a 50-byte name, a code count and 4
// bytes per code. An entry without codes therefore takes 54 bytes.
TEST_F(WatchListTest, TheBlobByteByByte) {
  OpenUserDb();
  CZiXuan store;
  // WriteBlob refuses until the stored lists count as read. The mark is set first so that the
  // refusals below come from having nothing to write.
  store.MarkStoredListsRead();
  EXPECT_FALSE(store.WriteBlob()) << "no block at all";
  EXPECT_FALSE(StoredBlob());
  store.AddBlock(kHeld);
  store.AddCode(kHeld, 7);
  EXPECT_FALSE(store.WriteBlob()) << "only the held-products block, which is never written";
  EXPECT_FALSE(StoredBlob());

  store.ClearAll();
  store.Load();
  // ClearAll dropped the mark, so it has to be set again.
  store.MarkStoredListsRead();
  store.AddBlock(u"B1");
  store.SetCodes(kCustom, {101, 102});
  store.AddCode(kHeld, 7);
  ASSERT_TRUE(store.WriteBlob());
  const BlobBytes expected =
      Le().i32(2).name(u"自选板块").i32(2).i32(101).i32(102).name(u"B1").i32(0).b;
  // 4 for the count, 54 + 2 * 4 for the custom block and 54 for the empty B1 make 120. This checks
  // the expected bytes themselves before they are compared.
  ASSERT_EQ(expected.size(), 120u);
  EXPECT_EQ(StoredBlob(), expected);

  // A name longer than the field is written cut to 25 units; the store keeps it whole.
  const std::u16string longName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  // The name has 30 units, so the field ends with Y while the store still finds the block by all
  // 30.
  store.RenameBlock(u"B1", longName);
  store.SetCodes(longName, {-2});  // ids are written as unsigned
  ASSERT_TRUE(store.WriteBlob());
  // -2 as an unsigned 32-bit value is 0xFFFFFFFE. The held block has a code but is neither written
  // nor counted.
  EXPECT_EQ(StoredBlob(), Le().i32(2).name(u"自选板块").i32(2).i32(101).i32(102).name(longName).i32(1).i32(0xFFFFFFFE).b);
  EXPECT_TRUE(store.HasBlock(longName));

  // With fewer than one block to write the stored blob stays as it was.
  store.ClearAll();
  store.MarkStoredListsRead();
  EXPECT_FALSE(store.WriteBlob());
  // The size of the previous blob: the count, two entries of 54 and the three codes 101, 102 and
  // -2, which makes 124 bytes.
  EXPECT_EQ(StoredBlob()->size(), 4u + 2 * 54 + 3 * 4);
}

TEST_F(WatchListTest, SaveWritesOnceAndEmptiesTheStoreUntilTheNextLoad) {
  OpenUserDb();
  CZiXuan store;
  store.Load();
  store.MarkStoredListsRead();
  store.AddCode(kCustom, 5);
  store.Save();
  EXPECT_EQ(StoredBlob(), Le().i32(1).name(u"自选板块").i32(1).i32(5).b);
  EXPECT_EQ(Dump(store), "");

  // A blob that differs from anything this store would write, so an unwanted write shows up as a
  // change.
  const BlobBytes other = Le().i32(0).b;
  ASSERT_TRUE(SaveUserConfigBlob(DB_CONFIG_WATCH_LIST, other));
  store.AddBlock(u"B1");  // edits after the save are not written by a second one
  store.Save();
  EXPECT_EQ(StoredBlob(), other);
  // The second Save also left the store alone: B1 is still there.
  EXPECT_EQ(Dump(store), "B1:");

  store.Load();
  store.Save();
  EXPECT_EQ(StoredBlob(), other) << "the stored lists were not read since the last ClearAll";
  store.Load();
  store.MarkStoredListsRead();
  store.AddBlock(u"B2");
  store.Save();
  // Once the lists are marked as read, Save writes again. B1 from before is not among the entries,
  // so it did not survive into this round.
  EXPECT_EQ(StoredBlob(), Le().i32(2).name(u"自选板块").i32(0).name(u"B2").i32(0).b);
}

// At a login the store starts again with the custom block before the user's lists are read, and
// the quote board puts its default codes into that empty block: nothing written before the loader
// ran may replace the stored lists.
TEST_F(WatchListTest, WritesWaitForTheStoredListsOfTheSession) {
  OpenUserDb();
  // LoadWatchLists reaches the hub's store through these seams, so they must be registered before
  // it is called.
  RegisterMarketDataSeams();
  const BlobBytes stored = Le().i32(2).name(u"自选板块").i32(1).i32(101).name(u"Metals").i32(1).i32(6).b;
  ASSERT_TRUE(SaveUserConfigBlob(DB_CONFIG_WATCH_LIST, stored));
  CZiXuan* store = Hub()->GetZiXuan();
  store->ClearAll();
  // Only the custom block is added, by hand, to imitate the state before the user's lists arrive.
  store->AddBlock(kCustom);
  store->AddCode(kCustom, 5);
  EXPECT_FALSE(store->WriteBlob());
  // The hub's own save has to hold back as well, or the lone code 5 would replace both stored
  // blocks.
  Hub()->Save();
  EXPECT_EQ(StoredBlob(), stored);

  Hub()->Init();
  store->AddCode(kCustom, 5);
  EXPECT_FALSE(store->WriteBlob());
  EXPECT_TRUE(LoadWatchLists());
  // The loaded codes replace those put in early: the custom block holds 101 and no 5.
  EXPECT_EQ(Dump(*store), "自选板块:101|持有品种:|Metals:6");
  store->AddCode(kCustom, 7);
  EXPECT_TRUE(store->WriteBlob());
  EXPECT_EQ(StoredBlob(), Le().i32(2).name(u"自选板块").i32(2).i32(101).i32(7).name(u"Metals").i32(1).i32(6).b);

  // A user without stored lists may write as soon as the loader found none.
  Hub()->Save();
  CStorvik::ReleaseInstance();
  ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"newcomer"));
  Hub()->Init();
  // False means that nothing was found, yet the attempt itself is enough to permit the write
  // below.
  EXPECT_FALSE(LoadWatchLists());
  store->AddCode(kCustom, 5);
  EXPECT_TRUE(store->WriteBlob());
  EXPECT_EQ(StoredBlob(), Le().i32(1).name(u"自选板块").i32(1).i32(5).b);
  // The registration is global, so it is undone before the next test.
  UnregisterMarketDataSeams();
}

// The session's end and the next login: the hub saves, the loader reads back through the
// registered market-data seam, also from a damaged blob.
TEST_F(WatchListTest, RoundTripThroughTheUserDatabase) {
  OpenUserDb();
  RegisterMarketDataSeams();
  CZiXuan* store = Hub()->GetZiXuan();
  Hub()->Init();
  EXPECT_FALSE(LoadWatchLists());  // nothing stored yet
  store->AddBlock(u"Metals");
  store->AddBlock(u"Empty");
  // Chosen for what the trip must keep: several codes in order, a duplicate in Metals and a block
  // without codes. The held block's codes must not come back.
  store->SetCodes(kCustom, {101, 102});
  store->SetCodes(u"Metals", {6, 5, 6});
  store->SetCodes(kHeld, {7, 8});
  Hub()->Save();
  EXPECT_EQ(Dump(*store), "");
  // Copied once, since the cases below overwrite the stored blob with shortened versions of it.
  const BlobBytes whole = *StoredBlob();

  // The offsets at which the first two entries end: 4 + 54 + 8 = 66 and 66 + 54 + 12 = 132. The
  // Empty entry takes the blob to 186 bytes, so metals - 3 falls inside the last code of Metals
  // and custom + 10 inside its name.
  const std::size_t custom = 4 + 54 + 8, metals = custom + 54 + 12;
  struct Case {
    const char* what;
    std::size_t keep;  // bytes of the saved blob kept
    std::string loaded;
  } cases[] = {
      {"the whole blob: blocks, order and codes; the held block starts empty", whole.size(),
       "自选板块:101,102|持有品种:|Metals:6,5,6|Empty:"},
      {"cut in the last entry's count", whole.size() - 1, "自选板块:101,102|持有品种:|Metals:6,5,6"},
      {"cut in a code of the second entry", metals - 3, "自选板块:101,102|持有品种:"},
      {"cut in the second entry's name", custom + 10, "自选板块:101,102|持有品种:"},
      {"cut in the first code", 4 + 54 + 2, "自选板块:|持有品种:"},
      {"only the count", 4, "自选板块:|持有品种:"},
      {"empty", 0, "自选板块:|持有品种:"},
  };
  // The loader keeps the entries before the cut and drops the own block that is cut, even when
  // some of its codes were complete. The two default blocks are there in every case, so a cut in
  // the first entry leaves the custom block empty.
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveUserConfigBlob(DB_CONFIG_WATCH_LIST, BlobBytes(whole.begin(), whole.begin() + c.keep)));
    // Empties the store so that the blocks of the previous case cannot pass for loaded ones.
    store->ClearAll();
    Hub()->Init();
    LoadWatchLists();
    EXPECT_EQ(Dump(*store), c.loaded) << c.what;
  }

  // More stored blocks than the store takes: the entries past the sixth block find none.
  Le six;
  six.i32(6).name(u"自选板块").i32(1).i32(1);
  // Each block's single code is its own letter's value, 65 for A up to 69 for E, so codes filed
  // under a wrong block would show in the dump.
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) six.name(name).i32(1).i32(name[0]);
  ASSERT_TRUE(SaveUserConfigBlob(DB_CONFIG_WATCH_LIST, six.b));
  store->ClearAll();
  Hub()->Init();
  LoadWatchLists();
  // The held block takes one of the six places without being stored, so E is the seventh block and
  // is dropped along with its code 69.
  EXPECT_EQ(Dump(*store), "自选板块:1|持有品种:|A:65|B:66|C:67|D:68");
  UnregisterMarketDataSeams();
}

TEST_F(WatchListTest, DictionaryAndTradingLookUps) {
  // The dictionary knows codes 1 to 3. The codes 98 and 99 used below are unknown to it.
  File({Record(1, u"XAUUSD", 1, 3, 8, u"黄金"), Record(2, u"XAGUSD", 1, 3, 8, u"白银"),
        Record(3, u"EURUSD", 1, 3, 1, u"欧元")});
  trade.Know(1, true);
  trade.Know(2, false);
  trade.Know(3, true);
  RegisterMarketDataSeams();
  CZiXuan* store = Hub()->GetZiXuan();
  store->Load();
  store->AddBlock(u"B1");
  store->SetCodes(kCustom, {2, 99, 1, 3});
  store->SetCodes(u"B1", {98, 3, 99});
  store->AddWnd(window.hwnd);

  // Of 2, 99, 1 and 3, only 1 and 3 are known as tradable: 2 was entered as not tradable and 99
  // not at all.
  EXPECT_EQ(store->CountTradableCodes(kCustom), 2);
  EXPECT_EQ(store->CountTradableCodes(u"none"), 0);

  // Core's block products read the real store: dictionary entries in block order, unknown
  // codes skipped, appended to what the list held.
  std::vector<CodeDictItem> products(1);
  EXPECT_TRUE(GetCategoryProducts(kCustom, products));
  std::vector<int> ids;
  for (const CodeDictItem& item : products) ids.push_back(item.nCodeId);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 1, 3}));

  // Discards anything posted so far, so that the check after the purge sees only what the purge
  // posts.
  Posted();
  // Drops 99 from the custom block and 98 and 99 from B1, keeps the order of the rest and posts
  // nothing.
  store->PurgeUnknownCodes();
  EXPECT_EQ(Dump(*store), "自选板块:2,1,3|持有品种:|B1:3");
  EXPECT_EQ(Posted(), std::vector<int>{});
  UnregisterMarketDataSeams();
}

// Two threads edit while the UI thread reads; blocks added from several threads at once never
// go past six.
TEST_F(WatchListTest, ThreadsEditWhileTheUiThreadReads) {
  CZiXuan store;
  store.Load();
  store.AddBlock(u"B1");
  store.AddWnd(window.hwnd);
  std::atomic<bool> stop{false};
  // Each editor works on its own block with its own range of codes, so a code seen in the wrong
  // block would be noticed. A round adds 40 codes, which stays below the limit of 50, and ends by
  // emptying the block, so the final state is known whatever the timing.
  auto editor = [&](const CString block, int first) {
    for (int round = 0; round < 200; ++round) {
      for (int i = 0; i < 40; ++i) store.AddCode(block, first + i);
      store.MoveCode(block, first, 20);
      for (int i = 0; i < 40; i += 2) store.RemoveCode(block, first + i);
      store.SetCodes(block, {});
    }
  };
  std::thread a(editor, kCustom, 1000), b(editor, CString(u"B1"), 2000);
  std::thread reader([&] {
    while (!stop) {
      const int count = store.GetCodeCount(kCustom);
      // Goes one past the count on purpose. The list may also shrink between the two calls, so 0
      // is a valid answer at any index.
      for (int i = 0; i <= count; ++i) {
        const int code = store.GetCodeAt(kCustom, i);
        EXPECT_TRUE(code == 0 || (code >= 1000 && code < 1040)) << code;
      }
      store.NextCode(u"B1", 2001);
    }
  });
  // The UI thread reads too, and takes the posted kinds.
  for (int n = 0; n < 2000; ++n) {
    // Only one thread adds to B1, and never more than 40 different codes, so a larger count would
    // mean duplicates.
    EXPECT_LE(store.GetCodeCount(u"B1"), 40);
    if (n % 100 == 0) PumpMessages();
  }
  a.join();
  b.join();
  // Set after both editors have finished, so the reader runs alongside them to their end.
  stop = true;
  reader.join();
  EXPECT_EQ(Dump(store), "自选板块:|持有品种:|B1:");

  for (int round = 0; round < 20; ++round) {
    store.ClearAll();
    store.Load();
    std::atomic<int> added{0};
    std::vector<std::thread> adders;
    // Six threads compete for the four places left beside the default blocks, each with its own
    // name, so that a refusal can only come from the limit.
    for (int t = 0; t < 6; ++t)
      adders.emplace_back([&, t] {
        CString name;
        name.Format(u"T%d", t);
        if (store.AddBlock(name) == 0) ++added;
      });
    for (std::thread& t : adders) t.join();
    std::vector<CString> names;
    store.GetBlockNames(&names);
    // Four successes and six names together show that checking the limit and adding the block
    // happen as one step: otherwise two threads could both take the last place.
    EXPECT_EQ(added.load(), 4);
    EXPECT_EQ(names.size(), 6u);
  }
  // Takes the messages still queued from the rounds above.
  PumpMessages();
}

}  // namespace
