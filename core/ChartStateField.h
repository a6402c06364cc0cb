// ChartStateField: the fields of the saved state of the intraday, K-line and tick chart windows
// (their sizes, default makers and setters), and the restore step that lays a saved record over
// the field's default. The chart windows build their tables from these and own the meanings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using StateFieldBytes = std::vector<std::uint8_t>;

// One field; its identifier is its row in the window's table, counted from 0.
struct ChartStateField {
  int size = 0;      // bytes of the field's value
  int reserved = 0;  // 0
  std::function<StateFieldBytes()> makeDefault;          // `size` bytes of the default
  std::function<void(const StateFieldBytes&)> apply;     // sets the field from `size` bytes
};

// Field sizes by identifier.
inline constexpr int kFenShiStateFieldSizes[] = {16, 8, 4, 8, 144};   // intraday chart
inline constexpr int kKLineStateFieldSizes[] = {52, 24, 4, 8, 4, 144}; // K-line chart
inline constexpr int kTickStateFieldSizes[] = {16, 16, 8, 144};        // tick chart

// The defaults the intraday and tick charts share (little-endian):
// 16 bytes: the ints 0 and 1, then the double 3.0.
StateFieldBytes MakeStateDefault16();
// 8 bytes: the ints 1 and 0.
StateFieldBytes MakeStateDefault8();
// 144 bytes: zeros but the int 0xFF00FF at byte 136.
StateFieldBytes MakeStateDefault144();

// Restores one saved record: a fresh default of the field with at most `size` saved bytes laid
// over it, handed to the field's setter. A short record keeps the default's tail. An identifier
// outside the table is skipped with one log line (false). UI thread.
bool RestoreChartStateField(std::span<const ChartStateField> table, int fieldId, const std::uint8_t* bytes,
                            int length);
