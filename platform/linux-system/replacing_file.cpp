// Replacing files through descriptors: each subfolder is opened below the previous one without
// following links, the bytes go to a temporary file opened exclusively, and the final rename
// replaces the target's directory entry (a link there is replaced, not followed).
#include "platform/linux-system/replacing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

std::vector<std::string> SplitPath(const char *path) {
  std::vector<std::string> parts;
  const char *start = path;
  for (const char *p = path;; ++p) {
    if (*p == '/' || *p == '\0') {
      parts.emplace_back(start, p);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return parts;
}

// Opens (making it when missing and allowed) the subfolder `name` of dir, refusing links.
int OpenSubfolder(int dir, const char *name, bool make) {
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && make && errno == ENOENT && mkdirat(dir, name, 0777) == 0)
    fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

// A new temporary file in dir whose name starts with the target's; -1 when none can be made.
int CreateTemporary(int dir, const std::string &target, std::string *r_name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%d.%u.part", static_cast<int>(getpid()), counter++);
    std::string name = "." + target + suffix;
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *r_name = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool QdOsPathIsContained(const char *path) {
  if (path[0] == '\0' || path[0] == '/') return false;
  for (const std::string &part : SplitPath(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

QdReplacingFile::~QdReplacingFile() {
  abandon();
}

QdReplacingFileStatus QdReplacingFile::open(const char *folder, const char *relative_path,
                                            bool make_folders, bool keep_permissions) {
  abandon();
  if (!QdOsPathIsContained(relative_path)) return kQdReplacingFileBadPath;
  std::vector<std::string> parts = SplitPath(relative_path);
  int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return kQdReplacingFileOpenFailed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    int sub = OpenSubfolder(dir, parts[i].c_str(), make_folders);
    const int error = errno;
    close(dir);
    if (sub < 0)
      return error == ELOOP || error == ENOTDIR ? kQdReplacingFileBadPath
                                                : kQdReplacingFileOpenFailed;
    dir = sub;
  }
  leaf_ = parts.back();
  int fd = CreateTemporary(dir, leaf_, &temporary_);
  if (fd < 0) {
    close(dir);
    return kQdReplacingFileOpenFailed;
  }
  struct stat old;
  if (keep_permissions && fstatat(dir, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode))
    fchmod(fd, old.st_mode & 07777);
  fd_ = fd;
  folder_ = dir;
  failed_ = false;
  return kQdReplacingFileOpened;
}

bool QdReplacingFile::write(const uint8_t *bytes, size_t count) {
  while (count > 0 && !failed_) {
    ssize_t n = ::write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return !failed_ && fd_ >= 0;
}

bool QdReplacingFile::commit(bool durable) {
  if (fd_ < 0) return false;
  bool ok = !failed_ && (!durable || fsync(fd_) == 0);
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) == 0;
  if (ok) temporary_.clear();
  abandon();
  return ok;
}

void QdReplacingFile::abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (folder_ >= 0) {
    if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
  }
  folder_ = -1;
  temporary_.clear();
}
