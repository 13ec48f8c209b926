// The table of carried modules: the packaging tool's table read back, and tables that are cut
// short or point outside their section refused.
#include "engine/installer/carried_modules.h"

#include <gtest/gtest.h>
#include <string.h>

#include "tools/capsule_writer.h"

namespace {

TEST(CarriedModulesTest, TheWrittenTableReadsBackAndBrokenOnesAreRefused) {
  const std::vector<QdCapsuleWriterModule> modules = {{"a.so", {1, 2, 3}}, {"bb.so", {4, 5}}};
  std::vector<uint8_t> image;
  QdCapsuleWriterSection table;
  QdCarriedModulesBuild(modules, &image, &table);
  std::vector<QdCarriedModuleEntry> entries;
  ASSERT_TRUE(QdCarriedModulesParseTable(table.body.data(), table.body.size(), image.data(),
                                         image.size(), &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "bb.so");
  EXPECT_EQ(entries[1].module.bytes, image.data() + 3);
  EXPECT_EQ(entries[1].module.size, 2u);
  // The SHA-256 of "\4\5".
  EXPECT_EQ(entries[1].module.digest[0], 0x2f);

  struct Case {
    const char *what;
    size_t table_size;
    size_t section_size;
    int name_length;  // -1 keeps it
  } cases[] = {
      {"cut inside the second entry", table.body.size() - 1, image.size(), -1},
      {"second module past the section's end", table.body.size(), image.size() - 1, -1},
      {"empty name", table.body.size(), image.size(), 0},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> body = table.body;
    if (c.name_length >= 0) body[0] = uint8_t(c.name_length);
    entries.clear();
    EXPECT_FALSE(QdCarriedModulesParseTable(body.data(), c.table_size, image.data(), c.section_size,
                                            &entries))
        << c.what;
  }
}

}  // namespace
