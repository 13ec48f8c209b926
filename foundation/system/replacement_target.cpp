// Finding the file a replacing write goes to, through links, and opening it in place.
#include "foundation/api/replacement_target.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path that a symbolic link at `path` leads to, link after link, as opening the path
// would follow them; the path itself when it is no link. Empty for a loop of links.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || size_t(length) >= link.size()) return std::string();
    link.resize(size_t(length));
    if (link[0] != '/') {
      const size_t slash = path.rfind('/');
      link = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
    path = link;
  }
  return std::string();
}

}  // namespace

bool QdOsFindReplacementTarget(const std::string &native, QdReplacementTarget *r_target) {
  const std::string target = native.empty() ? native : FollowLinks(native);
  if (target.empty()) {
    errno = native.empty() ? ENOENT : ELOOP;
    return false;
  }
  struct stat old;
  if (stat(target.c_str(), &old) != 0) {
    *r_target = {target, kQdReplaceWithNewFile};
    return true;
  }
  if (S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(old.st_mode)) {
    *r_target = {target, kQdWriteIntoDevice};
    return true;
  }
  // A new file needs only the folder's permission; the file's own must allow the write.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  *r_target = {target, old.st_nlink > 1 ? kQdWriteIntoFile : kQdReplaceWithNewFile};
  return true;
}

int QdOsOpenReplacementInPlace(const QdReplacementTarget &target) {
  const int truncate = target.kind == kQdWriteIntoFile ? O_TRUNC : 0;
  const int fd = open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | truncate);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
