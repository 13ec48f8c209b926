// Feeds arbitrary tables of carried modules to their parser, over a section made of the rest
// of the input: the first two bytes say how long the table is. Every module accepted lies
// inside the section and has a name.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "engine/installer/carried_modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count < 2) return 0;
  const size_t table_size = (size_t(bytes[0]) << 8 | bytes[1]) % (count - 1);
  const uint8_t *table = bytes + 2;
  const uint8_t *section = table + table_size;
  const uint64_t section_size = count - 2 - table_size;
  std::vector<QdCarriedModuleEntry> entries;
  if (!QdCarriedModulesParseTable(table, table_size, section, section_size, &entries)) return 0;
  for (const QdCarriedModuleEntry &entry : entries) {
    if (entry.name.empty() || entry.module.bytes < section || entry.module.size > section_size ||
        uint64_t(entry.module.bytes - section) > section_size - entry.module.size)
      abort();
  }
  return 0;
}
