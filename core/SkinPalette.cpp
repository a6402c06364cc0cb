#include "core/SkinPalette.h"

#include <atomic>

namespace {
// Constant-initialised, so a source registered during static initialisation is never lost.
std::atomic<SkinPaletteSource> g_source{nullptr};
}  // namespace

void SetSkinPaletteSource(SkinPaletteSource source) { g_source.store(source); }

ISkinPalette* SkinPalette() {
  const SkinPaletteSource source = g_source.load();
  return source ? source() : nullptr;
}
