// DefaultDbBuilder: makes the store's read-only default database from text sources at
// build time (the storvik_default_db tool) and in tests, so no binary file is kept.
//
// The manifest lists one blob per line, in the order of each type's layout list:
//   config <type> <data file>
//   layout <type> <int1> <int2> <data file> <name>       (the name is the rest of the line)
// Data files (relative to the manifest) hold one directive per line:
//   hex: 1a 2b ...        u8: / u16: / u32: / u64: numbers (decimal or 0x..; a negative
//   f32: / f64: numbers   value is written in two's complement), little-endian
//   utf16: text           UTF-16LE without terminator (the rest of the line)
//   utf16[N]: text        a field of N UTF-16 units, zero-padded
//   zero: N               N zero bytes
// Blank lines and lines starting with "#" are skipped everywhere. Files are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DefaultDbBuilder {
 public:
  // Writes `outPath` whole or not at all (built beside it, then renamed into place).
  // On failure `error` names the file and line.
  static bool Build(const std::string& manifestPath, const std::string& outPath, std::string& error);
  // The bytes of one data file's text; `where` prefixes error messages.
  static bool ParseData(const std::string& text, const std::string& where, std::vector<std::uint8_t>& bytes,
                        std::string& error);
};
