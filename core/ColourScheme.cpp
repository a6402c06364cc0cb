/*
 * Builds the starting colour scheme by copying 33 fixed values over the front of a zero-filled
 * array of 60.
 */
#include "core/ColourScheme.h"

#include <algorithm>

ColourScheme InitialColourScheme() {
  ColourScheme scheme;
  // Entries 33-59 start at 0.
  const COLORREF initial[] = {
      0x1A1A1A, 0xFF80FF, 0x0000FF, 0x0000FF, 0xD6D6D6, 0x00FFFF,  // 0-5
      0x0000FF, 0x38BC6C, 0x5543FF, 0x00FFFF, 0xFF00FF, 0x00FF00,  // 6-11
      0xFFFFFF, 0xFF0000, 0x0080FF, 0x00FFFF, 0x000000, 0xFFFF00,  // 12-17
      0x00FFFF, 0xFF0000, 0x00FFFF, 0x00FF00, 0xFFFFFF, 0x0000FF,  // 18-23
      0xFF8000, 0xC080FF, 0x000000, 0xD6D6D6, 0x000000, 0xD6D6D6,  // 24-29
      0xFF00FF, 0x00FFFF, 0xCDCDCDCD,                              // 30-32
  };
  // std::copy does not check the destination, so the table must never exceed kColourCount entries.
  std::copy(std::begin(initial), std::end(initial), scheme.colours.begin());
  return scheme;
}
