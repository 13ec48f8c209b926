// Feeds arbitrary files to the ELF section finder that locates the installer's capsule and
// payload in its own program file. A section found lies inside the file, and its mapping holds
// exactly the file's bytes there.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/installer/elf_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > (1 << 16)) return 0;
  static const int fd = memfd_create("elf-section-fuzz", MFD_CLOEXEC);
  if (fd < 0) abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes, count, 0) != ssize_t(count)) abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  for (const char *name : {".project", ".payload", ".shstrtab"}) {
    QdElfSection section;
    if (!QdElfFindSection(fd, name, &section)) continue;
    if (section.offset > count || section.size > count - section.offset) abort();
    QdMappedRegion region;
    if (!QdMappedRegionCreateWithSection(path.c_str(), name, &region)) abort();
    if (region.size != section.size ||
        (section.size > 0 && memcmp(region.bytes, bytes + section.offset, section.size) != 0))
      abort();
    QdMappedRegionDestroy(&region);
  }
  return 0;
}
