// Directory listing: the names of a folder's entries in the order the system gives them.
#include <dirent.h>
#include <errno.h>
#include <string.h>

#include "foundation/api/proper_list.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"
#include "foundation/system/file_error.h"
#include "foundation/system/path.h"

namespace {

// Appends the entries' names to the mutable list; errno tells what failed.
bool QdSReadEntries(DIR *directory, QdProperListRef list, bool *r_system_failed) {
  *r_system_failed = false;
  for (;;) {
    // readdir answers null both at the end of the folder and on failure, and sets errno only on
    // failure; clearing it before each call tells the two apart.
    errno = 0;
    struct dirent *entry = readdir(directory);
    if (entry == nullptr) {
      *r_system_failed = errno != 0;
      return errno == 0;
    }
    const char *name = entry->d_name;
    // Only the exact names are dropped: ".hidden" and "..." stay in the list.
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    QdStringRef string;
    if (!QdSPathCreateFromNative(name, strlen(name), &string)) return false;
    // The result is kept so that this function's own reference to the string is released whether
    // or not the push succeeded.
    bool pushed = QdProperListPushElementOntoBack(list, string);
    QdValueRelease(string);
    if (!pushed) return false;
  }
}

}  // namespace

extern "C" {

bool QdSFileGetDirectoryEntries(QdStringRef path, QdProperListRef *r_entries) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  DIR *directory = opendir(native.get());
  if (directory == nullptr) {
    if (errno == ENOTDIR)
      return QdSThrowFileError(
          "Failed to get entries of directory %{path}: %{path} is not a directory", path, ENOTDIR);
    return QdSThrowFileError("Failed to get entries of directory %{path}: %{description}", path,
                             errno);
  }
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) {
    closedir(directory);
    return false;
  }
  bool system_failed;
  bool read = QdSReadEntries(directory, list, &system_failed);
  // Saved first because closedir may change errno.
  int error_code = errno;
  closedir(directory);
  if (!read) {
    QdValueRelease(list);
    // A failed string conversion or push leaves the flag false, so no file error is thrown over
    // that failure.
    if (system_failed)
      QdSThrowFileError("Failed to get entries of directory %{path}: %{description}", path,
                        error_code);
    return false;
  }
  // On success the list is used up by this call; on failure it is still held here and must be
  // released.
  if (!QdProperListCopyAndRelease(list, r_entries)) {
    QdValueRelease(list);
    return false;
  }
  return true;
}

}  // extern "C"
