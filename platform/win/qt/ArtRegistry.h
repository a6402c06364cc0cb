// The table of generated images that the build compiles in (written by the art
// generator from resources/art/*.art); read by the resource registry only.
#pragma once

#include <cstddef>

namespace vart {

struct ArtEntry {
  unsigned id;
  const char* kind;  // "bitmap", "png" or "icon"
  int width;         // the whole image (all states)
  int height;
  int states;        // equal tiles side by side (horizontal) or stacked (vertical)
  bool vertical;
  int hotX;          // icons: the hot spot; -1 when the manifest gives none (the centre)
  int hotY;
  const unsigned char* png;
  std::size_t size;
};

extern const ArtEntry kEntries[];
extern const std::size_t kEntryCount;

}  // namespace vart
