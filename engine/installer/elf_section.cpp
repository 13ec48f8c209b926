// ELF section look-up over pread and read-only file mappings over mmap. Every offset and count
// read from the file is checked against the file's size in 64-bit arithmetic before use.
#include "engine/installer/elf_section.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "foundation/api/byte_order.h"

namespace {

constexpr uint64_t kElfHeaderSize = 64;
constexpr uint64_t kSectionHeaderSize = 64;
constexpr uint32_t kSectionTypeNoBits = 8;
constexpr uint16_t kSectionIndexExtended = 0xffff;
constexpr uint64_t kHeadersPerRead = 64;
constexpr uint64_t kWholeNameTableLimit = 64 * 1024;

// Reads exactly count bytes at offset; false when the file is shorter.
bool ReadAt(int fd, uint64_t offset, void *buffer, size_t count) {
  auto *out = static_cast<uint8_t *>(buffer);
  while (count > 0) {
    ssize_t n = pread(fd, out, count, static_cast<off_t>(offset));
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<size_t>(n);
  }
  return true;
}

// True when [offset, offset + size) lies within a file of `length` bytes.
bool Within(uint64_t offset, uint64_t size, uint64_t length) {
  return offset <= length && size <= length - offset;
}

struct SectionHeader {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
  uint32_t link;
};

SectionHeader DecodeSectionHeader(const uint8_t *p) {
  return {QdReadLE32(p), QdReadLE32(p + 4), QdReadLE64(p + 24), QdReadLE64(p + 32),
          QdReadLE32(p + 40)};
}

}  // namespace

bool QdElfFindSection(int fd, const char *name, QdElfSection *r_section) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  uint8_t header[kElfHeaderSize];
  if (file_size < kElfHeaderSize || !ReadAt(fd, 0, header, sizeof header)) return false;
  // Magic, 64-bit class, little-endian data.
  if (memcmp(header,
             "\x7f"
             "ELF",
             4) != 0 ||
      header[4] != 2 || header[5] != 1)
    return false;
  const uint64_t table_offset = QdReadLE64(header + 40);
  const uint16_t entry_size = QdReadLE16(header + 58);
  uint64_t count = QdReadLE16(header + 60);
  uint32_t names_index = QdReadLE16(header + 62);
  if (table_offset == 0 || entry_size < kSectionHeaderSize) return false;
  if (!Within(table_offset, entry_size, file_size)) return false;

  // Section 0 holds the real count and name-table index when they do not fit the header.
  uint8_t raw[kSectionHeaderSize];
  if (!ReadAt(fd, table_offset, raw, sizeof raw)) return false;
  const SectionHeader first = DecodeSectionHeader(raw);
  if (count == 0) count = first.size;
  if (names_index == kSectionIndexExtended) names_index = first.link;
  if (count == 0 || names_index >= count) return false;
  if (count > file_size / entry_size || !Within(table_offset, count * entry_size, file_size))
    return false;

  if (!ReadAt(fd, table_offset + uint64_t{names_index} * entry_size, raw, sizeof raw)) return false;
  const SectionHeader names = DecodeSectionHeader(raw);
  if (names.type == kSectionTypeNoBits || !Within(names.offset, names.size, file_size))
    return false;
  const size_t name_length = strlen(name);
  // The name table is read once when it is small, as a program's is; a larger one is read a
  // name at a time. The headers are read a block at a time: a few reads in all, not two for
  // each section.
  std::vector<char> name_table;
  if (names.size <= kWholeNameTableLimit) {
    name_table.resize(static_cast<size_t>(names.size));
    if (!ReadAt(fd, names.offset, name_table.data(), name_table.size())) return false;
  }
  std::vector<char> candidate(name_length + 1);
  std::vector<uint8_t> block;
  for (uint64_t first_in_block = 0; first_in_block < count; first_in_block += kHeadersPerRead) {
    const uint64_t in_block = std::min<uint64_t>(kHeadersPerRead, count - first_in_block);
    block.resize(static_cast<size_t>(in_block * entry_size));
    if (!ReadAt(fd, table_offset + first_in_block * entry_size, block.data(), block.size()))
      return false;
    for (uint64_t j = 0; j < in_block; ++j) {
      const SectionHeader section = DecodeSectionHeader(block.data() + j * entry_size);
      // The name, with its terminating 0, must lie inside the name table.
      if (section.name >= names.size || names.size - section.name < name_length + 1) continue;
      const char *found = name_table.data() + section.name;
      if (name_table.empty()) {
        if (!ReadAt(fd, names.offset + section.name, candidate.data(), name_length + 1))
          return false;
        found = candidate.data();
      }
      if (memcmp(found, name, name_length + 1) != 0) continue;
      if (section.type == kSectionTypeNoBits || !Within(section.offset, section.size, file_size))
        return false;
      *r_section = {section.offset, section.size};
      return true;
    }
  }
  return false;
}

bool QdElfFindSectionInFile(const char *path, const char *name, QdElfSection *r_section) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = QdElfFindSection(fd, name, r_section);
  close(fd);
  return found;
}

bool QdMappedRegionCreate(int fd, uint64_t offset, uint64_t size, QdMappedRegion *r_region) {
  *r_region = QdMappedRegion{};
  if (size == 0) return true;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t start = offset - offset % page;
  const uint64_t length = offset - start + size;
  if (length < size || length > SIZE_MAX) return false;
  void *base = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, fd,
                    static_cast<off_t>(start));
  if (base == MAP_FAILED) return false;
  r_region->base = base;
  r_region->map_length = static_cast<size_t>(length);
  r_region->bytes = static_cast<const uint8_t *>(base) + (offset - start);
  r_region->size = size;
  return true;
}

bool QdMappedRegionCreateWithPath(const char *path, QdMappedRegion *r_region) {
  *r_region = QdMappedRegion{};
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            QdMappedRegionCreate(fd, 0, static_cast<uint64_t>(info.st_size), r_region);
  close(fd);
  return ok;
}

bool QdMappedRegionCreateWithSection(const char *path, const char *name, QdMappedRegion *r_region) {
  *r_region = QdMappedRegion{};
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  QdElfSection section;
  bool ok = QdElfFindSection(fd, name, &section) &&
            QdMappedRegionCreate(fd, section.offset, section.size, r_region);
  close(fd);
  return ok;
}

void QdMappedRegionDestroy(QdMappedRegion *region) {
  if (region->base != nullptr) munmap(region->base, region->map_length);
  *region = QdMappedRegion{};
}
