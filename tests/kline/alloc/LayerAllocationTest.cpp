// A cross-hair move and a quote repaint only the rows and columns that changed: neither makes nor
// frees a window-sized image. The program counts every heap block of half a window's pixels or
// more (malloc and calloc are taken over here and passed on to the C library), so an image made
// and dropped inside one repaint is seen too. Its own program: the counting allocator stays out
// of every other test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "kline/KLineChartKit.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Bitmap.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LAYER_ALLOCATION_UNCOUNTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LAYER_ALLOCATION_UNCOUNTED 1
#endif
#endif

namespace {

std::atomic<std::size_t> g_layerAllocationThreshold{0};  // 0: not counting
std::atomic<int> g_layerAllocations{0};

void NoteLayerAllocation(std::size_t bytes) {
  const std::size_t threshold = g_layerAllocationThreshold.load(std::memory_order_relaxed);
  if (threshold != 0 && bytes >= threshold) g_layerAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifndef LAYER_ALLOCATION_UNCOUNTED
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);

void* malloc(std::size_t bytes) {
  NoteLayerAllocation(bytes);
  return __libc_malloc(bytes);
}

void* calloc(std::size_t count, std::size_t bytes) {
  NoteLayerAllocation(count * bytes);
  return __libc_calloc(count, bytes);
}
}
#endif

namespace {

using klinechartkit::kKLinePaintGold;

class LayerAllocationTest : public klinechartkit::KLinePaintTest {
 protected:
  void SetUp() override {
#ifdef LAYER_ALLOCATION_UNCOUNTED
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
    KLinePaintTest::SetUp();
  }
  void TearDown() override {
    g_layerAllocationThreshold = 0;
    KLinePaintTest::TearDown();
  }
  // Counting starts: every block from half a window's 32-bit pixels up.
  static void StartCounting() {
    g_layerAllocations = 0;
    g_layerAllocationThreshold = std::size_t(kWidth) * kHeight * 4 / 2;
  }
};

TEST_F(LayerAllocationTest, AHundredCrossHairMovesAndTicksMakeAtMostOneWindowSizedImage) {
  CKLineWnd& w = CrossHairChart();

  StartCounting();
  std::vector<int> perMove;
  for (int step = 0; step < 100; ++step) {
    const int before = g_layerAllocations;
    CrossHairStep(step);
    Quote(w, 97.5f + float((step * 7) % 11) * 0.5f);
    Paint();
    perMove.push_back(g_layerAllocations - before);
  }
  g_layerAllocationThreshold = 0;

  EXPECT_LE(g_layerAllocations.load(), 1);
  for (std::size_t step = 1; step < perMove.size(); ++step)
    EXPECT_EQ(perMove[step], 0) << "window-sized blocks on move " << step + 1;
}

// The counter sees what it has to: one fresh window-sized layer image is one block.
TEST_F(LayerAllocationTest, TheCounterSeesAWindowSizedImage) {
  StartCounting();
  BITMAPINFO info = klinechartkit::TopDownBitmapInfo(kWidth, kHeight);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  g_layerAllocationThreshold = 0;
  ASSERT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
  EXPECT_EQ(g_layerAllocations.load(), 1);
}

}  // namespace
