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

// Makes folder/relative_path (UTF-8) a symbolic link holding `target`, walking the folders as a
// replacing file does (missing ones made with make_folders) and replacing whatever directory
// entry has the name. The caller decides whether the target is one to make; errno says why a
// failure happened.
QdReplacingFileStatus QdOsReplaceWithLink(const char *folder, const char *relative_path,
                                          const char *target, bool make_folders);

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
  // Gives the new file these permission bits (no set-user-id, set-group-id or sticky bit is
  // ever set), in place of those it was made with.
  bool setPermissions(unsigned mode);
  // Closes the file and renames it over the target, with durable after every byte has reached
  // the disk; false (and the file removed) on failure. Every failure leaves errno saying why.
  bool commit(bool durable);

 private:
  void abandon();

  int folder_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  std::string leaf_, temporary_;
};
