// Finding the modules the running program carries. The ".modules" section is taken from the
// running program's own file (/proc/self/exe, which cannot be replaced under it), and the table
// of the modules from its verified capsule; both are read once, when the first module is asked
// for, and the capsule's sections are handed on to the project load.
#include "engine/installer/carried_modules.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/installer/elf_section.h"
#include "engine/installer/project_capsule.h"
#include "foundation/api/byte_order.h"

namespace {

struct CarriedTable {
  bool read = false;
  // False when the program carries modules but their table cannot be read.
  bool usable = false;
  // False when the program has no ".modules" section: a development build.
  bool present = false;
  QdMappedRegion section;
  std::vector<QdCarriedModuleEntry> entries;
};

void ReadTable(CarriedTable *table) {
  table->read = true;
  if (!QdMappedRegionCreateWithSection("/proc/self/exe", ".modules", &table->section)) {
    table->usable = true;
    return;
  }
  table->present = true;
  char *path = nullptr;
  if (gEnginePath == nullptr || !QdStringConvertToUTF8String(gEnginePath, &path)) {
    QdErrorReset();
    return;
  }
  std::vector<QdProjectSection> sections;
  const char *failure = nullptr;
  if (QdProjectReadFromProgram(path, &sections, &failure)) {
    table->usable = true;
    for (const QdProjectSection &section : sections)
      if (section.type == kQdProjectSectionCarriedModules &&
          !QdCarriedModulesParseTable(section.body.data(), section.body.size(),
                                      table->section.bytes, table->section.size, &table->entries))
        table->usable = false;
    QdProjectKeepEarlySections(path, std::move(sections));
  }
  QdMemoryDeallocate(path);
}

}  // namespace

bool QdCarriedModulesParseTable(const uint8_t *table, uint64_t size, const uint8_t *section,
                                uint64_t section_size,
                                std::vector<QdCarriedModuleEntry> *r_entries) {
  constexpr uint64_t kFixedSize = 8 + 8 + sizeof(QdCarriedModule::digest);
  for (uint64_t at = 0; at < size;) {
    const uint64_t name_length = table[at++];
    if (name_length == 0 || size - at < name_length + kFixedSize) return false;
    QdCarriedModuleEntry entry;
    entry.name.assign(reinterpret_cast<const char *>(table + at), name_length);
    at += name_length;
    const uint64_t offset = QdReadBE64(table + at);
    const uint64_t length = QdReadBE64(table + at + 8);
    if (offset > section_size || length > section_size - offset) return false;
    entry.module.bytes = section + offset;
    entry.module.size = length;
    memcpy(entry.module.digest, table + at + 16, sizeof entry.module.digest);
    at += kFixedSize;
    r_entries->push_back(std::move(entry));
  }
  return true;
}

bool QdInstallerFindCarriedModule(const char *name, bool *r_carried, QdCarriedModule *r_module) {
  static CarriedTable table;
  if (!table.read) ReadTable(&table);
  *r_carried = false;
  if (!table.present) return true;
  if (table.usable)
    for (const QdCarriedModuleEntry &entry : table.entries)
      if (entry.name == name) {
        *r_carried = true;
        *r_module = entry.module;
        return true;
      }
  fprintf(stderr, "quaverline: the program carries no usable module %s\n", name);
  return false;
}
