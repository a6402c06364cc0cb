/*
 * Sets the extern image table as the art overlay, or clears the overlay with null and a count of
 * 0.
 */
#include "updater/UpdaterArt.h"

#include "platform/win/qt/ArtRegistry.h"
#include "platform/win/qt/Resources.h"

namespace vart_updater {
extern const vart::ArtEntry kEntries[];
extern const std::size_t kEntryCount;
}  // namespace vart_updater

void UseUpdaterArt(bool use) {
  if (use) SetArtOverlay(vart_updater::kEntries, vart_updater::kEntryCount);
  else SetArtOverlay(nullptr, 0);
}
