// Writes ZIP archives in memory: stored or deflated entries, their central directory and the
// end record, as the payload reader reads them. Names are UTF-8, flagged as such (bit 11) when
// they are not plain ASCII; each entry records a Unix mode in its external attributes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class QdZipWriter {
 public:
  // Adds an entry; `deflate` false stores it as it is. `unix_mode` is the file's type and
  // permission bits (a regular file of 0644 unless given; S_IFLNK with the target as data for
  // a symbolic link). False for a name that is not UTF-8, and for an entry the archive's
  // numbers cannot hold: a 65,536th entry, a name over 65,535 bytes, or one that would take
  // the archive (with the 4 bytes of its section's length) past 4 GiB.
  bool add(const std::string &name, const std::vector<uint8_t> &data, bool deflate = true,
           uint32_t unix_mode = 0100644);
  // The whole archive.
  std::vector<uint8_t> finish() const;

 private:
  struct Entry {
    std::string name;
    uint16_t method, flags;
    uint32_t unix_mode;
    uint32_t crc, compressed_size, size, offset;
  };
  std::vector<uint8_t> bytes_;
  uint64_t directory_size_ = 0;
  std::vector<Entry> entries_;
};

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool QdZipIsUtf8(const std::string &text);

// Raw deflate (no zlib header) of the bytes at the given level.
bool QdZipDeflate(const uint8_t *bytes, size_t count, int level, std::vector<uint8_t> *r_out);
