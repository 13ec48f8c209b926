// A file being written that replaces its target only when committed: the path below a folder
// may not climb out of it, be absolute or pass through a symbolic link; the bytes go to a new
// temporary file beside the target, which is renamed over the target on commit and removed
// otherwise. The installer's extraction and the "file:" writer both write through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum QdReplacingFileStatus {
  kQdReplacingFileOpened,
  kQdReplacingFileBadPath,     // the target would lie outside the folder
  kQdReplacingFileOpenFailed,  // the folder, a subfolder or the file could not be made
};

// True when `path` is a relative path of non-empty components none of which is "." or "..".
bool QdOsPathIsContained(const char *path);

class QdReplacingFile {
 public:
  QdReplacingFile() = default;
  QdReplacingFile(const QdReplacingFile &) = delete;
  QdReplacingFile &operator=(const QdReplacingFile &) = delete;
  // Removes the temporary file unless it was committed.
  ~QdReplacingFile();

  // Opens folder/relative_path (UTF-8) for writing; with make_folders, missing subfolders are
  // made, and with keep_permissions the new file takes those of the file it replaces.
  QdReplacingFileStatus open(const char *folder, const char *relative_path, bool make_folders,
                             bool keep_permissions);
  bool write(const uint8_t *bytes, size_t count);
  // Closes the file and renames it over the target, with durable after every byte has reached
  // the disk; false (and the file removed) on failure.
  bool commit(bool durable);

 private:
  void abandon();

  int folder_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  std::string leaf_, temporary_;
};
