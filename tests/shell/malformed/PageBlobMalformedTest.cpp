// The saved-page check under AddressSanitizer: damaged pages and every cut of a sound page are
// refused without a byte read outside the blob.
#include <gtest/gtest.h>

#include <memory>

#include "PageBlobBytes.h"
#include "shell/view/PageBlob.h"

using namespace pagebytes;

namespace {

// The blob in a heap block of exactly its size, so a read past it is caught.
bool CheckExact(const Bytes& blob) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[blob.size() + (blob.empty() ? 1 : 0)]);
  std::copy(blob.begin(), blob.end(), exact.get());
  const char16_t* why = u"";
  const bool ok = pageblob::CheckPage(exact.get(), blob.size(), &why);
  EXPECT_NE(std::u16string(why).empty(), !ok);
  return ok;
}

}  // namespace

TEST(PageBlobMalformed, DamagedPagesAreRefused) {
  for (const DamagedPage& c : DamagedPages()) EXPECT_EQ(CheckExact(c.blob), c.loads) << c.name;
}

TEST(PageBlobMalformed, EveryCutOfASoundPageIsRefused) {
  // A board beside a bar of a chart record above a plain window, as a saved page holds them.
  const Bytes page = BarNode(WindowNode(1, 104), BarNode(WindowNode(2, 300), WindowNode(0)));
  ASSERT_TRUE(CheckExact(page));
  for (std::size_t n = 0; n < page.size(); ++n) EXPECT_FALSE(CheckExact(Cut(page, n))) << n;
}

TEST(PageBlobMalformed, TheReaderTakesTheFieldsTheCheckAccepted) {
  const Bytes page = BarNode(WindowNode(0, 30), WindowNode(0), 0.25, 0, {1, 2, 300, 400});
  ASSERT_TRUE(CheckExact(page));
  const pageblob::BarFields bar = pageblob::ReadBar(page.data());
  EXPECT_EQ(bar.area.left, 1);
  EXPECT_EQ(bar.area.bottom, 400);
  EXPECT_EQ(bar.orientation, 2);
  EXPECT_EQ(bar.ratio, 0.25);
  EXPECT_EQ(pageblob::WindowRecordSize(page.data() + pageblob::kBarNodeSize), 30u);
}
