// The GIF decoder on fixture files: signatures, colour tables, transparency, disposal and
// interlace. Every frame is compared with the composite Qt's own GIF reader gives for the same
// file wherever the decoder's mask says a frame wrote the pixel.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "GifFixtures.h"
#include "controls/GifDecoder.h"
#include "support/GuiApp.h"

namespace {

using giftest::File;
using giftest::Frame;

// Keeps the encoded bytes beside the decoder, because Start passes a pointer into them and makes
// no copy first. Aggregate initialisation takes the bytes first, as in Decoded d{bytes, {}}.
struct Decoded {
  std::string bytes;
  CGifDecoder decoder;
  bool Start() { return decoder.Start(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); }
};

// The canvas holds colour indices, so the colour comes from the table in force after the last
// NextFrame, packed as 0xRRGGBB. Call it before decoding on, since a local table can change what
// an index means. Coordinates are not range-checked.
std::uint32_t ColourAt(const CGifDecoder& d, int x, int y) {
  const auto& c = d.ColourTable()[d.Canvas()[std::size_t(y * d.Width() + x)]];
  return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}
bool Written(const CGifDecoder& d, int x, int y) { return d.Mask()[std::size_t(y * d.Width() + x)] != 0; }

// Decodes every frame and compares it with Qt's composite; returns the number of frames.
int CompareWithQt(const std::string& bytes) {
  EnsureGuiApp();
  Decoded ours{bytes, {}};
  EXPECT_TRUE(ours.Start());
  QByteArray data(bytes.data(), int(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader qt(&buffer, "gif");
  int frames = 0;
  // Zero is a valid delay and must count as a frame; a negative return is the end. The increment
  // runs after the comparison, so the break below leaves an unreadable frame out of the count.
  for (int delay; (delay = ours.decoder.NextFrame()) >= 0; ++frames) {
    // One read per NextFrame keeps the two decoders on the same frame. ARGB32 puts the colour in
    // the low 24 bits, the layout ColourAt returns.
    QImage reference = qt.read().convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(reference.isNull()) << "frame " << frames;
    // EXPECT_FALSE records the failure and goes on, so the break keeps pixel() from being called
    // on a null image.
    if (reference.isNull()) break;
    int compared = 0, differing = 0;
    for (int y = 0; y < ours.decoder.Height(); ++y)
      for (int x = 0; x < ours.decoder.Width(); ++x) {
        if (!Written(ours.decoder, x, y)) continue;
        const QRgb q = reference.pixel(x, y);
        ++compared;
        if (qAlpha(q) == 255 && ColourAt(ours.decoder, x, y) == (q & 0xFFFFFFu)) continue;
        if (differing++ == 0)
          ADD_FAILURE() << "frame " << frames << " at " << x << "," << y << ": " << std::hex
                        << ColourAt(ours.decoder, x, y) << " against Qt's " << q;
      }
    // Without this a decoder that left its mask empty would skip every pixel and pass.
    EXPECT_GT(compared, 0) << "frame " << frames;
    EXPECT_EQ(differing, 0) << "frame " << frames;
  }
  return frames;
}

// Two colours make Pattern yield (x * 3 + y * 5) % 2, so pixel (0,0) is index 0, red, and pixel
// (1,0) is 3 % 2 = 1, green.
File TwoColourFile(const std::string& signature) {
  File f;
  f.signature = signature;
  f.width = 6, f.height = 4;
  f.globalTable = {0xFF0000, 0x00FF00};
  f.frames.push_back(giftest::Pattern(0, 0, 6, 4, 2));
  return f;
}

TEST(GifDecoderTest, BothSignaturesInEitherCaseDecode) {
  const struct {
    const char* signature;
    bool decodes;
    int version;
  } cases[] = {
      {"GIF89a", true, 89}, {"GIF87a", true, 87}, {"gif89a", true, 89},
      {"GiF87A", true, 87}, {"GIF88a", false, 0}, {"PNG89a", false, 0},
  };
  for (const auto& c : cases) {
    Decoded d{giftest::Encode(TwoColourFile(c.signature)), {}};
    ASSERT_EQ(d.Start(), c.decodes) << c.signature;
    EXPECT_EQ(d.decoder.HasCanvas(), c.decodes);
    if (!c.decodes) {
      EXPECT_EQ(d.decoder.NextFrame(), -1);
      continue;
    }
    EXPECT_EQ(d.decoder.Version(), c.version);
    // The return value is the frame's delay as stored, here the fixture's default of 10
    // hundredths.
    EXPECT_EQ(d.decoder.NextFrame(), 10);
    EXPECT_EQ(ColourAt(d.decoder, 0, 0), 0xFF0000u) << c.signature;
    EXPECT_EQ(ColourAt(d.decoder, 1, 0), 0x00FF00u) << c.signature;
    EXPECT_EQ(d.decoder.NextFrame(), -1);
  }
  EXPECT_EQ(CompareWithQt(giftest::Encode(TwoColourFile("GIF87a"))), 1);
}

TEST(GifDecoderTest, GlobalAndLocalColourTables) {
  File f;
  f.width = 40, f.height = 30;
  f.globalTable = giftest::Palette(32);
  f.frames.push_back(giftest::Pattern(0, 0, 40, 30, 32));
  // Shift 7 puts index (0 + 0 + 7) % 16 = 7 in the top left corner, which is why the check below
  // reads localTable[7]; shift 3 in the last frame does the same for entry 3 of the global table.
  Frame local = giftest::Pattern(0, 0, 40, 30, 16, 7);
  // Multiplication binds before the mask: entry 15 is 0x102030 * 16 = 0x1020300, cut to 0x020300.
  for (int i = 0; i < 16; ++i) local.localTable.push_back(0x102030u * std::uint32_t(i + 1) & 0xFFFFFFu);
  f.frames.push_back(local);
  f.frames.push_back(giftest::Pattern(0, 0, 40, 30, 32, 3));
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 3);

  // The local table holds for its frame only.
  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  EXPECT_EQ(ColourAt(d.decoder, 0, 0), f.globalTable[0]);
  d.decoder.NextFrame();
  EXPECT_EQ(ColourAt(d.decoder, 0, 0), local.localTable[7]);
  d.decoder.NextFrame();
  EXPECT_EQ(ColourAt(d.decoder, 0, 0), f.globalTable[3]);
}

TEST(GifDecoderTest, TheTransparentIndexIsNeverWrittenAndItsEntryTurnsWhite) {
  File f;
  f.width = 12, f.height = 10;
  f.globalTable = giftest::Palette(8);
  f.background = 2;
  f.frames.push_back(giftest::Solid(0, 0, 6, 10, 1));  // the left half
  Frame t = giftest::Pattern(0, 0, 12, 10, 3);          // indices 0..2, 0 transparent
  for (auto& p : t.pixels) p = std::uint8_t(p == 0 ? 7 : p + 3);  // 7 transparent, 4 and 5 drawn
  t.transparent = 7;
  f.frames.push_back(t);
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 2);

  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  EXPECT_EQ(ColourAt(d.decoder, 0, 0), f.globalTable[1]);
  d.decoder.NextFrame();
  const auto white = CGifDecoder::Colour{255, 255, 255};
  EXPECT_EQ(d.decoder.ColourTable()[7], white);
  int kept = 0, unwritten = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const std::uint8_t source = t.pixels[std::size_t(y * 12 + x)];
      const std::uint8_t index = d.decoder.Canvas()[std::size_t(y * 12 + x)];
      if (source != 7) {
        EXPECT_EQ(index, source);
        EXPECT_TRUE(Written(d.decoder, x, y));
      } else if (x < 6) {
        EXPECT_EQ(index, 1) << "the first frame shows through";
        EXPECT_TRUE(Written(d.decoder, x, y));
        ++kept;
      } else {
        EXPECT_EQ(index, 2) << "background";
        EXPECT_FALSE(Written(d.decoder, x, y));
        ++unwritten;
      }
    }
  // Both counts must be non-zero, or the two transparent branches might not have run at all.
  EXPECT_GT(kept, 0);
  EXPECT_GT(unwritten, 0);
}

TEST(GifDecoderTest, DisposalToBackgroundClearsCanvasAndMask) {
  File f;
  f.width = 20, f.height = 16;
  f.globalTable = giftest::Palette(16);
  // Index 9 lies outside the 0 to 7 that both patterns produce, so a 9 on the canvas can come from
  // the background alone.
  f.background = 9;
  Frame first = giftest::Pattern(0, 0, 20, 16, 8);
  // The disposal takes effect when the next frame is decoded, so the second NextFrame clears the
  // first picture before drawing its own 6 x 5 rectangle.
  first.disposal = 2;
  f.frames.push_back(first);
  f.frames.push_back(giftest::Pattern(5, 4, 6, 5, 8, 2));
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 2);

  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  d.decoder.NextFrame();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 11 && y >= 4 && y < 9;
      EXPECT_EQ(Written(d.decoder, x, y), inside) << x << "," << y;
      if (!inside) { EXPECT_EQ(d.decoder.Canvas()[std::size_t(y * 20 + x)], 9); }
    }
}

TEST(GifDecoderTest, DisposalToPreviousRestoresTheSavedRectangle) {
  File f;
  f.width = 20, f.height = 16;
  f.globalTable = giftest::Palette(16);
  f.frames.push_back(giftest::Pattern(0, 0, 20, 16, 8));
  // Indices 12 and 13 do not occur in the first pattern, so each solid rectangle can be told from
  // the picture under it. The saved area spans x 2 to 9 and y 2 to 7, apart from the last frame's
  // rectangle.
  Frame middle = giftest::Solid(2, 2, 8, 6, 12);
  middle.disposal = 3;
  f.frames.push_back(middle);
  f.frames.push_back(giftest::Solid(12, 10, 4, 4, 13));
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 3);

  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  // A copy, not a reference, so that decoding the next frames can't change what is compared.
  const std::vector<std::uint8_t> before = d.decoder.Canvas();
  d.decoder.NextFrame();
  EXPECT_EQ(d.decoder.Canvas()[std::size_t(3 * 20 + 3)], 12);
  d.decoder.NextFrame();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool last = x >= 12 && y >= 10 && x < 16 && y < 14;
      EXPECT_EQ(d.decoder.Canvas()[std::size_t(y * 20 + x)], last ? 13 : before[std::size_t(y * 20 + x)]);
    }
}

TEST(GifDecoderTest, AnInterlacedFrameLandsInNaturalRowOrder) {
  File f;
  // Thirteen rows give every interlace pass some work: rows 0 and 8, then 4 and 12, then 2, 6 and
  // 10, then the odd ones. Encode stores them in that order while frame.pixels stays in natural
  // order.
  f.width = 9, f.height = 13;
  f.globalTable = giftest::Palette(16);
  Frame frame = giftest::Pattern(0, 0, 9, 13, 16);
  frame.interlaced = true;
  f.frames.push_back(frame);
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 1);
  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  EXPECT_EQ(d.decoder.Canvas(), frame.pixels);
}

TEST(GifDecoderTest, LongRunsGrowTheCodeSizeAndClearAFullTable) {
  // 200 x 160 pixels of 256 colours fill the 4096-code table several times.
  File f;
  f.width = 200, f.height = 160;
  f.globalTable = giftest::Palette(256);
  Frame frame;
  frame.width = 200, frame.height = 160;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200 * 160; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Blocks of 4000 pixels alternate between 3 colours, which form long matches, and 256, which
    // use up codes quickly. The fixed seed and unsigned wrap-around make the same picture on each
    // run.
    frame.pixels.push_back(std::uint8_t((seed >> 16) % ((i / 4000) % 2 ? 256 : 3)));
  }
  f.frames.push_back(frame);
  const std::string bytes = giftest::Encode(f);
  EXPECT_EQ(CompareWithQt(bytes), 1);
  Decoded d{bytes, {}};
  ASSERT_TRUE(d.Start());
  d.decoder.NextFrame();
  EXPECT_EQ(d.decoder.Canvas(), frame.pixels);
}

TEST(GifDecoderTest, RewindStartsOverFromTheBackground) {
  File f;
  f.width = 8, f.height = 8;
  f.globalTable = giftest::Palette(4);
  f.background = 3;
  f.frames.push_back(giftest::Solid(0, 0, 4, 4, 1));
  f.frames.push_back(giftest::Solid(4, 4, 4, 4, 2));
  Decoded d{giftest::Encode(f), {}};
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(d.decoder.NextFrame(), 10);
  EXPECT_EQ(d.decoder.NextFrame(), 10);
  EXPECT_EQ(d.decoder.NextFrame(), -1);
  EXPECT_EQ(d.decoder.NextFrame(), -1);
  d.decoder.Rewind();
  EXPECT_EQ(d.decoder.Canvas(), std::vector<std::uint8_t>(64, 3));
  EXPECT_EQ(d.decoder.Mask(), std::vector<std::uint8_t>(64, 0));
  EXPECT_EQ(d.decoder.NextFrame(), 10);
  EXPECT_EQ(d.decoder.Canvas()[0], 1);
  // Pixel 63 is (7,7), inside the second frame's rectangle, so a 3 there shows that Rewind dropped
  // the old picture and that just the first frame has been drawn again.
  EXPECT_EQ(d.decoder.Canvas()[63], 3);
}

}  // namespace
