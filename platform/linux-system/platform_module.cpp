// Opening a platform module and finding its entry. A carried module is copied into a sealed
// memory file, checked there (the bytes checked are the bytes loaded) and opened through its
// descriptor, so nothing of it passes through a path another user could write.
#include "platform/linux-system/platform_module.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "foundation/foundation.h"

namespace {

QdPlatformModuleFinder gFinder = nullptr;

bool WriteAll(int fd, const uint8_t *bytes, uint64_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size > (1u << 30) ? (1u << 30) : size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

// True when the memory file holds exactly the bytes the digest was taken of.
bool MatchesDigest(int fd, uint64_t size, const uint8_t digest[32]) {
  if (size == 0) return false;
  void *view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) return false;
  QdSha256Context context;
  QdSha256Init(&context);
  QdSha256Update(&context, view, size);
  uint8_t found[kQdSha256DigestSize];
  QdSha256Final(&context, found);
  munmap(view, size);
  return memcmp(found, digest, sizeof found) == 0;
}

// Opens a carried module from a sealed memory file; null after saying why.
void *OpenCarried(const char *name, const QdCarriedModule &module) {
  const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    fprintf(stderr, "quaverline: the module %s cannot be unpacked: %s\n", name, strerror(errno));
    return nullptr;
  }
  void *opened = nullptr;
  if (!WriteAll(fd, module.bytes, module.size) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    fprintf(stderr, "quaverline: the module %s cannot be unpacked: %s\n", name, strerror(errno));
  } else if (!MatchesDigest(fd, module.size, module.digest)) {
    fprintf(stderr, "quaverline: the module %s is corrupted\n", name);
  } else {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr)
      fprintf(stderr, "quaverline: the module %s cannot be opened: %s\n", name, dlerror());
  }
  // A loaded module keeps its mappings of the file; the descriptor is no longer needed.
  close(fd);
  return opened;
}

}  // namespace

void QdPlatformModuleSetFinder(QdPlatformModuleFinder finder) {
  gFinder = finder;
}

void *QdPlatformModuleOpen(const char *path, const char *entry) {
  const char *slash = strrchr(path, '/');
  const char *name = slash != nullptr ? slash + 1 : path;
  bool carried = false;
  QdCarriedModule module = {};
  if (gFinder != nullptr && !gFinder(name, &carried, &module)) return nullptr;
  void *opened = carried ? OpenCarried(name, module) : dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (opened == nullptr) {
    if (!carried)
      fprintf(stderr, "quaverline: the module %s cannot be opened: %s\n", path, dlerror());
    return nullptr;
  }
  void *found = dlsym(opened, entry);
  if (found == nullptr) {
    fprintf(stderr, "quaverline: the module %s has no entry %s\n", name, entry);
    dlclose(opened);
  }
  return found;
}
