// The path operations of saving and loading: deleting, testing and permissions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/system_paths.h"

bool QdOsDeleteFile(QdStringRef path) {
  std::string native = QdOsNativePathOf(path);
  return !native.empty() && unlink(native.c_str()) == 0;
}

bool QdOsFileExists(QdStringRef path, uint32_t flag) {
  std::string native = QdOsNativePathOf(path);
  // A trailing slash names the same entry, and the root keeps its one slash.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat info;
  if (native.empty() || stat(native.c_str(), &info) != 0) return false;
  return flag == 1 ? !S_ISDIR(info.st_mode) : S_ISDIR(info.st_mode);
}

uint32_t QdOsGetUmask() {
  // The mask can only be read by setting it; it is put back at once.
  mode_t mask = umask(022);
  umask(mask);
  return uint32_t(mask);
}

bool QdOsIsHidden(QdStringRef path) {
  std::string native = QdOsNativePathOf(path);
  struct stat info;
  if (native.empty() || stat(native.c_str(), &info) != 0) return false;
  // A file without any write bit is read-only even to a user whom the system would let write.
  return S_ISDIR(info.st_mode) || (info.st_mode & 0222) == 0 || access(native.c_str(), W_OK) != 0;
}

bool QdOsSetHidden(QdStringRef path, uint32_t mode) {
  std::string native = QdOsNativePathOf(path);
  return !native.empty() && chmod(native.c_str(), mode_t(mode & 07777)) == 0;
}
