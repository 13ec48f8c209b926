// The platform modules a packaged installer carries: the packaging tool puts the module files
// in the program's ".modules" section and their names, places and digests in the capsule, so
// the digest check of the capsule covers them. The program's start-up makes this the platform's
// module finder.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/linux-system/linux_system.h"

// One module of the capsule's table: its file name, and its bytes within the section.
struct QdCarriedModuleEntry {
  std::string name;
  QdCarriedModule module;
};

// Parses the capsule's table of carried modules against the ".modules" section that holds
// them. False when an entry is cut short, has an empty name or lies outside the section.
bool QdCarriedModulesParseTable(const uint8_t *table, uint64_t size, const uint8_t *section,
                                uint64_t section_size,
                                std::vector<QdCarriedModuleEntry> *r_entries);

// The platform module finder over the running program's sections (see QdPlatformModuleFinder).
bool QdInstallerFindCarriedModule(const char *name, bool *r_carried, QdCarriedModule *r_module);
