// Replacing files through descriptors: each subfolder is opened below the previous one without
// following links, the bytes go to a temporary file opened exclusively beside the target, and
// the final rename replaces the target's directory entry (a link there is replaced, not
// followed). Every failure keeps its error number, so callers can say why.
#include "foundation/api/replacing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

std::atomic<QdReplacingFileWriteHook> gWriteHook{nullptr};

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

// The target's name as the start of a temporary name, short enough that the suffix still fits
// in a file name (cut at a character boundary).
std::string NameStem(const std::string &target) {
  size_t length = target.size() < 200 ? target.size() : 200;
  while (length > 0 && length < target.size() && (uint8_t(target[length]) & 0xC0) == 0x80) --length;
  return target.substr(0, length);
}

// Makes a new temporary entry in dir whose name starts with the target's: `make` makes the
// entry of a name and answers >= 0, or -1 with errno set (EEXIST tries the next name). Answers
// what make answered last; r_name is the name of the entry made.
template <typename Make>
int MakeTemporary(int dir, const std::string &target, std::string *r_name, Make make) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".%d.%u.part", static_cast<int>(getpid()), counter++);
    std::string name = "." + NameStem(target) + suffix;
    int made = make(dir, name.c_str());
    if (made >= 0) {
      *r_name = name;
      return made;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A new temporary file in dir whose name starts with the target's; -1 when none can be made.
int CreateTemporary(int dir, const std::string &target, std::string *r_name) {
  return MakeTemporary(dir, target, r_name, [](int in, const char *name) {
    return openat(in, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  });
}

}  // namespace

bool QdOsPathIsContained(const char *path) {
  if (path[0] == '\0' || path[0] == '/') return false;
  for (const std::string &part : SplitPath(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

void QdReplacingFileSetWriteHook(QdReplacingFileWriteHook hook) {
  gWriteHook.store(hook);
}

QdReplacingFile::~QdReplacingFile() {
  abandon();
}

bool QdReplacingFile::fail(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
  // Callers that read errno after a failure see the first failure's too.
  errno = error_;
  return false;
}

namespace {

// Opens the folder that is to hold relative_path's last name, walking every folder below
// `folder` without following links: r_dir is that folder, r_leaf the last name and r_where the
// folder's path. A failure answers its status with errno saying why.
QdReplacingFileStatus OpenParentFolder(const char *folder, const char *relative_path,
                                       bool make_folders, int *r_dir, std::string *r_leaf,
                                       std::string *r_where) {
  if (!QdOsPathIsContained(relative_path)) {
    errno = EINVAL;
    return kQdReplacingFileBadPath;
  }
  std::vector<std::string> parts = SplitPath(relative_path);
  std::string where = folder;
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
    where += "/" + parts[i];
  }
  *r_dir = dir;
  *r_leaf = parts.back();
  *r_where = where;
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
  std::string leaf, where;
  const QdReplacingFileStatus status =
      OpenParentFolder(folder, relative_path, make_folders, &dir, &leaf, &where);
  if (status != kQdReplacingFileOpened) return status;
  std::string temporary;
  const bool made = MakeTemporary(dir, leaf, &temporary, [target](int in, const char *name) {
                      return symlinkat(target, in, name);
                    }) == 0;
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
  failed_ = rename_failed_ = false;
  error_ = 0;
  written_ = 0;
  temporary_path_.clear();
  int dir = -1;
  std::string where;
  const QdReplacingFileStatus status =
      OpenParentFolder(folder, relative_path, make_folders, &dir, &leaf_, &where);
  if (status != kQdReplacingFileOpened) {
    fail(errno);
    return status;
  }
  int fd = CreateTemporary(dir, leaf_, &temporary_);
  if (fd < 0) {
    const int error = errno;
    close(dir);
    fail(error);
    return kQdReplacingFileOpenFailed;
  }
  struct stat old;
  if (keep_permissions && fstatat(dir, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode))
    fchmod(fd, old.st_mode & 07777);
  fd_ = fd;
  folder_ = dir;
  temporary_path_ = (where == "/" ? "" : where) + "/" + temporary_;
  return kQdReplacingFileOpened;
}

bool QdReplacingFile::setPermissions(unsigned mode) {
  if (fd_ < 0) return fail(EBADF);
  return fchmod(fd_, mode & 0777) == 0 || fail(errno);
}

bool QdReplacingFile::openPath(const char *path) {
  std::string text = path;
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
  if (leaf.empty()) {
    abandon();
    failed_ = false;
    return fail(EISDIR);
  }
  return open(folder.c_str(), leaf.c_str(), false, true) == kQdReplacingFileOpened;
}

bool QdReplacingFile::write(const void *bytes, size_t count) {
  if (fd_ < 0) return fail(EBADF);
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  while (count > 0 && !failed_) {
    size_t allowed = count;
    int injected = 0;
    QdReplacingFileWriteHook hook = gWriteHook.load();
    if (hook != nullptr) allowed = hook(written_, count, &injected);
    if (allowed == 0 && injected != 0) return fail(injected);
    ssize_t n = ::write(fd_, p, allowed < count ? allowed : count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(ENOSPC);
    p += n;
    count -= static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  return !failed_;
}

bool QdReplacingFile::writeAt(uint64_t offset, const void *bytes, size_t count) {
  if (fd_ < 0 || failed_) return fail(EBADF);
  if (offset > written_ || count > written_ - offset) return fail(EINVAL);
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  while (count > 0) {
    ssize_t n = pwrite(fd_, p, count, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    p += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool QdReplacingFile::commit(bool durable) {
  if (fd_ < 0) return fail(EBADF);
  if (!failed_ && durable && fsync(fd_) != 0) fail(errno);
  if (close(fd_) != 0) fail(errno);
  fd_ = -1;
  if (!failed_ && renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) != 0) {
    fail(errno);
    rename_failed_ = true;
  }
  if (!failed_) temporary_.clear();
  abandon();
  if (failed_) errno = error_;
  return !failed_;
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
