// Finds a named section of an ELF executable file by reading its section headers, and maps
// stretches of a file read-only. The installer's project capsule and payload archive are
// sections that the packaging tool adds to a copy of the engine program.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where a section's bytes lie in its file.
struct QdElfSection {
  uint64_t offset;
  uint64_t size;
};

// Looks the section up in the ELF file open on `fd` (64-bit, little-endian). False when the
// file is no such ELF file, its tables run past the file's end, or it has no section with
// exactly this name holding bytes in the file.
bool QdElfFindSection(int fd, const char *name, QdElfSection *r_section);
// The same for a path; "/proc/self/exe" names the running program.
bool QdElfFindSectionInFile(const char *path, const char *name, QdElfSection *r_section);

// A read-only view of part of a file. `bytes` and `size` are the stretch asked for; the mapping
// itself starts at the page boundary below it.
struct QdMappedRegion {
  void *base = nullptr;
  size_t map_length = 0;
  const uint8_t *bytes = nullptr;
  uint64_t size = 0;
};

// Maps `size` bytes from `offset` of the file open on `fd`; the region stays valid after the
// descriptor is closed. An empty stretch maps nothing and succeeds.
bool QdMappedRegionCreate(int fd, uint64_t offset, uint64_t size, QdMappedRegion *r_region);
// Maps the whole of a regular file.
bool QdMappedRegionCreateWithPath(const char *path, QdMappedRegion *r_region);
// Maps the named section of an ELF file.
bool QdMappedRegionCreateWithSection(const char *path, const char *name, QdMappedRegion *r_region);
// Unmaps the region and empties it; an empty region is left as it is.
void QdMappedRegionDestroy(QdMappedRegion *region);
