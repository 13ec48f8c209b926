// Writes ZIP archives in memory: stored or deflated entries, their central directory and the
// end record, as the payload reader reads them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class QdZipWriter {
 public:
  // Adds an entry; `deflate` false stores it as it is.
  bool add(const std::string &name, const std::vector<uint8_t> &data, bool deflate = true);
  // The whole archive.
  std::vector<uint8_t> finish() const;

 private:
  struct Entry {
    std::string name;
    uint16_t method;
    uint32_t crc, compressed_size, size, offset;
  };
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
};

// Raw deflate (no zlib header) of the bytes at the given level.
bool QdZipDeflate(const uint8_t *bytes, size_t count, int level, std::vector<uint8_t> *r_out);
