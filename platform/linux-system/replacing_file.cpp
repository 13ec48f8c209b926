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

namespace {

// Opens the folder that is to hold relative_path's last name, walking every folder below
// `folder` without following links; r_leaf is that last name.
QdReplacingFileStatus OpenParentFolder(const char *folder, const char *relative_path,
                                       bool make_folders, int *r_dir, std::string *r_leaf) {
  // A name that leads out is no failure of the system: no errno tells it.
  if (!QdOsPathIsContained(relative_path)) {
    errno = 0;
    return kQdReplacingFileBadPath;
  }
  std::vector<std::string> parts = SplitPath(relative_path);
  int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return kQdReplacingFileOpenFailed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    int sub = OpenSubfolder(dir, parts[i].c_str(), make_folders);
    int error = errno;
    // A link where a folder should be reads as "not a directory"; it is told as a link.
    struct stat info;
    if (sub < 0 && error == ENOTDIR &&
        fstatat(dir, parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
      error = ELOOP;
    close(dir);
    errno = error;
    if (sub < 0)
      return error == ELOOP || error == ENOTDIR ? kQdReplacingFileBadPath
                                                : kQdReplacingFileOpenFailed;
    dir = sub;
  }
  *r_dir = dir;
  *r_leaf = parts.back();
  return kQdReplacingFileOpened;
}

// Closes a descriptor after a failure without losing the errno that tells the failure.
void CloseKeepingError(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

}  // namespace

QdReplacingFileStatus QdOsReplaceWithLink(const char *folder, const char *relative_path,
                                          const char *target, bool make_folders) {
  int dir = -1;
  std::string leaf;
  const QdReplacingFileStatus status =
      OpenParentFolder(folder, relative_path, make_folders, &dir, &leaf);
  if (status != kQdReplacingFileOpened) return status;
  static unsigned counter = 0;
  std::string temporary;
  bool made = false;
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%d.%u.part", static_cast<int>(getpid()), counter++);
    temporary = "." + leaf + suffix;
    made = symlinkat(target, dir, temporary.c_str()) == 0;
    if (!made && errno != EEXIST) break;
  }
  bool ok = made && renameat(dir, temporary.c_str(), dir, leaf.c_str()) == 0;
  if (made && !ok) {
    const int error = errno;
    unlinkat(dir, temporary.c_str(), 0);
    errno = error;
  }
  CloseKeepingError(dir);
  return ok ? kQdReplacingFileOpened : kQdReplacingFileOpenFailed;
}

QdReplacingFileStatus QdReplacingFile::open(const char *folder, const char *relative_path,
                                            bool make_folders, bool keep_permissions) {
  abandon();
  int dir = -1;
  const QdReplacingFileStatus status =
      OpenParentFolder(folder, relative_path, make_folders, &dir, &leaf_);
  if (status != kQdReplacingFileOpened) return status;
  int fd = CreateTemporary(dir, leaf_, &temporary_);
  if (fd < 0) {
    CloseKeepingError(dir);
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

bool QdReplacingFile::setPermissions(unsigned mode) {
  return fd_ >= 0 && fchmod(fd_, mode & 0777) == 0;
}

bool QdReplacingFile::write(const uint8_t *bytes, size_t count) {
  while (count > 0 && !failed_) {
    ssize_t n = ::write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing and reports nothing has run out of room.
      if (n == 0) errno = ENOSPC;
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
  // A failed write already left its errno; nothing after it may replace that.
  bool ok = !failed_;
  ok = ok && (!durable || fsync(fd_) == 0);
  int error = ok ? 0 : errno;
  if (close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd_ = -1;
  if (ok && renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) temporary_.clear();
  abandon();
  if (!ok) errno = error;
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
