// ZipFixture: writes zip archives for tests byte by byte (stored and raw-deflated entries through
// zlib), with every field open to change, so a test can make exactly the broken or hostile archive
// it needs: wrong CRCs and sizes, data descriptors, odd methods and flags, prefixes, comments.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Raw deflate (no zlib header) of `data`.
inline std::string RawDeflate(const std::string& data, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::uint32_t Crc32Of(const std::string& data) {
  return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// DOS date and time fields of a local date.
constexpr std::uint16_t DosDate(int year, int month, int day) {
  return std::uint16_t((year - 1980) << 9 | month << 5 | day);
}
constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  return std::uint16_t(hour << 11 | minute << 5 | second / 2);
}

struct ZipFixtureEntry {
  std::string name;  // raw bytes
  std::string data;  // uncompressed
  int method = 8;    // 0 and 8 are made from `data`; any other method stores `data` as it is
  std::uint16_t flags = 0;
  std::uint16_t versionMadeBy = 20;  // high byte 0: made on MS-DOS/Windows
  std::uint32_t externalAttributes = 0;
  std::uint16_t dosDate = DosDate(2024, 3, 5);
  std::uint16_t dosTime = DosTime(9, 7, 2);
  std::optional<std::uint32_t> crc;               // default: CRC-32 of `data`
  std::optional<std::string> compressed;          // default: made from `data` by `method`
  std::optional<std::uint32_t> uncompressedSize;  // default: data.size()
  bool descriptor = false;  // flag bit 3: zeros in the local header, a data descriptor after the data
  std::string localExtra;
  std::string centralExtra;
};

struct ZipFixture {
  std::vector<ZipFixtureEntry> entries;
  std::string prefix;    // bytes before the archive
  bool offsetsCountPrefix = false;  // offsets count from the file's start, as `zip -A` adjusts them
  std::string comment;   // the archive comment
  std::string trailing;  // bytes after the end record (not counted in the comment length)
  std::uint16_t diskNumber = 0;
  std::uint16_t centralDirectoryDisk = 0;
  std::optional<std::uint16_t> entriesOnDisk;  // default: the entry count
  std::optional<std::uint16_t> totalEntries;   // default: the entry count

  std::string Build() const {
    std::string out = offsetsCountPrefix ? prefix : std::string();
    std::string central;
    for (const ZipFixtureEntry& e : entries) {
      std::string payload = e.compressed ? *e.compressed : e.method == 8 ? RawDeflate(e.data) : e.data;
      std::uint32_t crc = e.crc ? *e.crc : Crc32Of(e.data);
      std::uint32_t size = e.uncompressedSize ? *e.uncompressedSize : std::uint32_t(e.data.size());
      std::uint16_t flags = std::uint16_t(e.flags | (e.descriptor ? 0x8 : 0));
      std::uint32_t offset = std::uint32_t(out.size());

      Put32(out, 0x04034B50);
      Put16(out, 20);
      Put16(out, flags);
      Put16(out, std::uint16_t(e.method));
      Put16(out, e.dosTime);
      Put16(out, e.dosDate);
      Put32(out, e.descriptor ? 0 : crc);
      Put32(out, e.descriptor ? 0 : std::uint32_t(payload.size()));
      Put32(out, e.descriptor ? 0 : size);
      Put16(out, std::uint16_t(e.name.size()));
      Put16(out, std::uint16_t(e.localExtra.size()));
      out += e.name;
      out += e.localExtra;
      out += payload;
      if (e.descriptor) {
        Put32(out, 0x08074B50);
        Put32(out, crc);
        Put32(out, std::uint32_t(payload.size()));
        Put32(out, size);
      }

      Put32(central, 0x02014B50);
      Put16(central, e.versionMadeBy);
      Put16(central, 20);
      Put16(central, flags);
      Put16(central, std::uint16_t(e.method));
      Put16(central, e.dosTime);
      Put16(central, e.dosDate);
      Put32(central, crc);
      Put32(central, std::uint32_t(payload.size()));
      Put32(central, size);
      Put16(central, std::uint16_t(e.name.size()));
      Put16(central, std::uint16_t(e.centralExtra.size()));
      Put16(central, 0);  // comment length
      Put16(central, 0);  // disk number start
      Put16(central, 0);  // internal attributes
      Put32(central, e.externalAttributes);
      Put32(central, offset);
      central += e.name;
      central += e.centralExtra;
    }
    std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    std::uint16_t count = std::uint16_t(entries.size());
    Put32(out, 0x06054B50);
    Put16(out, diskNumber);
    Put16(out, centralDirectoryDisk);
    Put16(out, entriesOnDisk ? *entriesOnDisk : count);
    Put16(out, totalEntries ? *totalEntries : count);
    Put32(out, std::uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, std::uint16_t(comment.size()));
    out += comment;
    return (offsetsCountPrefix ? std::string() : prefix) + out + trailing;
  }

 private:
  static void Put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
  }
  static void Put32(std::string& s, std::uint32_t v) {
    Put16(s, std::uint16_t(v & 0xFFFF));
    Put16(s, std::uint16_t(v >> 16));
  }
};
