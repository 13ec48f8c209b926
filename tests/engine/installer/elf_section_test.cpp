// The ELF section finder over small files made here: sections found by exact name past the
// first block of headers, with a small name table and with one too large to be read whole, and
// the refusals of a section running past the file's end.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/installer/elf_section.h"

namespace {

void PutLE(std::vector<uint8_t> &bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// An ELF file of `count` sections: section 1 is the name table, padded to `names_size` bytes;
// the others are named ".s<index>", each holding four bytes of its own (the last `overrun`
// bytes beyond the file's end).
std::vector<uint8_t> MakeElf(uint32_t count, size_t names_size, uint64_t overrun = 0) {
  std::string names(1, '\0');
  std::vector<uint32_t> name_at(count, 0);
  for (uint32_t i = 2; i < count; ++i) {
    name_at[i] = uint32_t(names.size());
    names += ".s" + std::to_string(i) + '\0';
  }
  names.resize(std::max(names.size(), names_size), '\0');
  const size_t data_at = 64, names_at = data_at + 4 * count, table_at = names_at + names.size();
  std::vector<uint8_t> bytes(table_at + 64 * count, 0);
  const uint8_t ident[] = {0x7f, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), bytes.begin());
  PutLE(bytes, 40, table_at, 8);
  PutLE(bytes, 58, 64, 2);
  PutLE(bytes, 60, count, 2);
  PutLE(bytes, 62, 1, 2);
  std::copy(names.begin(), names.end(), bytes.begin() + names_at);
  for (uint32_t i = 1; i < count; ++i) {
    const size_t header = table_at + 64 * i;
    const bool is_names = i == 1;
    PutLE(bytes, header, name_at[i], 4);
    PutLE(bytes, header + 4, is_names ? 3 : 1, 4);
    uint64_t offset = is_names ? names_at : data_at + 4 * i;
    if (i == count - 1) offset += overrun ? bytes.size() : 0;
    PutLE(bytes, header + 24, offset, 8);
    PutLE(bytes, header + 32, is_names ? names.size() : 4, 8);
    for (int k = 0; k < 4 && !is_names; ++k) bytes[data_at + 4 * i + k] = uint8_t(i);
  }
  return bytes;
}

struct Found {
  bool found;
  QdElfSection section;
};

Found Find(const std::vector<uint8_t> &bytes, const char *name) {
  const int fd = memfd_create("elf-section-test", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  Found found = {};
  found.found = QdElfFindSection(fd, name, &found.section);
  close(fd);
  return found;
}

TEST(ElfSectionTest, FindsSectionsByExactNameWhateverTheSizeOfTheNameTable) {
  for (size_t names_size : {size_t(0), size_t(200000)}) {
    const std::vector<uint8_t> bytes = MakeElf(150, names_size);
    for (uint32_t index : {2u, 63u, 64u, 130u, 149u}) {
      const std::string name = ".s" + std::to_string(index);
      const Found found = Find(bytes, name.c_str());
      ASSERT_TRUE(found.found) << name << " " << names_size;
      EXPECT_EQ(found.section.offset, 64 + 4 * index);
      EXPECT_EQ(found.section.size, 4u);
    }
    EXPECT_FALSE(Find(bytes, ".s1").found);
    EXPECT_FALSE(Find(bytes, ".s14x").found);
    EXPECT_FALSE(Find(bytes, ".s").found);
  }
}

TEST(ElfSectionTest, RefusesASectionPastTheEndOfTheFile) {
  const std::vector<uint8_t> bytes = MakeElf(70, 0, 1);
  EXPECT_FALSE(Find(bytes, ".s69").found);
  EXPECT_TRUE(Find(bytes, ".s68").found);
  std::vector<uint8_t> cut = MakeElf(70, 0);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(Find(cut, ".s2").found);
}

}  // namespace
