// The ZIP writer: local headers with the data after them, then the directory, then the end
// record, all little-endian; names are stored as given, in UTF-8.
#include "tools/zip_writer.h"

#include <zlib.h>

namespace {

// Builds the archive by appending bytes to one growing buffer. add checks the name and the limits,
// compresses through QdZipDeflate when asked, writes the local header and data, and remembers an
// Entry. finish copies that buffer and writes the same Entry numbers again in the directory, so
// both headers agree. A running directory size lets add refuse an entry before anything is written
// for it.
void Put16(std::vector<uint8_t> *out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}
// Low half first, so 0x04034B50 goes out as the bytes 50 4B 03 04.
void Put32(std::vector<uint8_t> *out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

// Day and month count from 1, so the earliest date is 0x21 and not 0. Being fixed, it keeps the
// output independent of when it is built.
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t kFlagUtf8Names = 1u << 11;
constexpr size_t kMostEntries = 0xFFFF;

}  // namespace

bool QdZipIsUtf8(const std::string &text) {
  const auto *p = reinterpret_cast<const uint8_t *>(text.data());
  const uint8_t *end = p + text.size();
  while (p < end) {
    const uint8_t lead = *p;
    int more;
    uint32_t lowest;
    if (lead < 0x80) {
      ++p;
      continue;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      // Leads 0xC0 and 0xC1 are left out of this range because they could only begin overlong
      // forms of ASCII.
      more = 1, lowest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      more = 2, lowest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      more = 3, lowest = 0x10000;
    } else {
      return false;
    }
    // The sequence takes more + 1 bytes, so a character cut off by the end of the text fails
    // before its missing bytes are read.
    if (end - p <= more) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For E2 82 AC the code grows from
    // 0x2 to 0x82 to 0x20AC.
    uint32_t code = lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // The lead ranges still admit E0 80 80, which gives 0 (below 0x800), and ED A0 80, which gives
    // the surrogate 0xD800.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
    p += more + 1;
  }
  return true;
}

bool QdZipDeflate(const uint8_t *bytes, size_t count, int level, std::vector<uint8_t> *r_out) {
  z_stream stream = {};
  // Negative window bits make zlib leave out its own header and trailing checksum.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  r_out->resize(deflateBound(&stream, count) + 16);
  stream.next_in = const_cast<uint8_t *>(bytes);
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = r_out->data();
  stream.avail_out = static_cast<uInt>(r_out->size());
  // The output was sized from deflateBound, so a single Z_FINISH call has room to reach the end of
  // the stream.
  const bool ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  r_out->resize(stream.total_out);
  deflateEnd(&stream);
  return ok;
}

bool QdZipWriter::add(const std::string &name, const std::vector<uint8_t> &data, bool deflate,
                      uint32_t unix_mode) {
  if (!QdZipIsUtf8(name)) return false;
  // Counts and name lengths are 16 bits, sizes and offsets 32: an entry that would not fit is
  // refused rather than written with its numbers cut.
  if (name.size() > 0xFFFF || entries_.size() >= kMostEntries || data.size() > UINT32_MAX)
    return false;
  bool ascii = true;
  for (unsigned char c : name) ascii = ascii && c < 0x80;
  Entry entry = {name,
                 static_cast<uint16_t>(deflate ? 8 : 0),
                 static_cast<uint16_t>(ascii ? 0 : kFlagUtf8Names),
                 unix_mode,
                 static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))),
                 0,
                 static_cast<uint32_t>(data.size()),
                 static_cast<uint32_t>(bytes_.size())};
  std::vector<uint8_t> packed;
  if (deflate && !QdZipDeflate(data.data(), data.size(), 6, &packed)) return false;
  const std::vector<uint8_t> &stored = deflate ? packed : data;
  // The whole archive, with this entry's local header and directory entry and the end record,
  // must stay within 32 bits with the 4 bytes the payload section adds to its length.
  const uint64_t directory = directory_size_ + 46 + name.size();
  // 30, 46 and 22 are the fixed bytes of the local header, directory entry and end record. The
  // 64-bit directory term keeps the sum from wrapping. A refusal here leaves the writer as it was.
  if (bytes_.size() + 30 + name.size() + stored.size() + directory + 22 + 4 > UINT32_MAX)
    return false;
  directory_size_ = directory;
  entry.compressed_size = static_cast<uint32_t>(stored.size());
  Put32(&bytes_, 0x04034B50);
  Put16(&bytes_, 20);
  Put16(&bytes_, entry.flags);
  Put16(&bytes_, entry.method);
  Put16(&bytes_, 0);
  Put16(&bytes_, kDosDate);
  Put32(&bytes_, entry.crc);
  Put32(&bytes_, entry.compressed_size);
  Put32(&bytes_, entry.size);
  Put16(&bytes_, static_cast<uint32_t>(name.size()));
  Put16(&bytes_, 0);
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  bytes_.insert(bytes_.end(), stored.begin(), stored.end());
  entries_.push_back(entry);
  return true;
}

std::vector<uint8_t> QdZipWriter::finish() const {
  // Working on a copy lets entries be added afterwards and finish be called again. With no entries
  // the result is just the 22-byte end record.
  std::vector<uint8_t> out = bytes_;
  const uint32_t directory = static_cast<uint32_t>(out.size());
  for (const Entry &entry : entries_) {
    Put32(&out, 0x02014B50);
    Put16(&out, 0x031E);  // made on Unix
    Put16(&out, 20);
    Put16(&out, entry.flags);
    Put16(&out, entry.method);
    Put16(&out, 0);
    Put16(&out, kDosDate);
    Put32(&out, entry.crc);
    Put32(&out, entry.compressed_size);
    Put32(&out, entry.size);
    Put16(&out, static_cast<uint32_t>(entry.name.size()));
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, 0);
    // The mode sits in the upper half: 0100644 is 0x81A4 and is written as 0x81A40000.
    Put32(&out, entry.unix_mode << 16);
    Put32(&out, entry.offset);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
  }
  // Taken before the end record is appended, so it covers the directory entries only.
  const uint32_t size = static_cast<uint32_t>(out.size()) - directory;
  Put32(&out, 0x06054B50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, static_cast<uint32_t>(entries_.size()));
  Put16(&out, static_cast<uint32_t>(entries_.size()));
  Put32(&out, size);
  Put32(&out, directory);
  Put16(&out, 0);
  return out;
}
