// A file being written inside a folder the installer chose: the path below the folder may not
// climb out of it, be absolute, or pass through a symbolic link; the bytes go to a new temporary
// file beside the target, which replaces the target only on commit and is removed otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

enum QdPayloadExtractStatus {
  kQdPayloadExtractDone,
  kQdPayloadExtractNoEntry,     // the archive has no such entry
  kQdPayloadExtractBadPath,     // the target would lie outside the folder
  kQdPayloadExtractOpenFailed,  // the folder, a subfolder or the file could not be made
  kQdPayloadExtractFailed,      // the entry could not be read or rebuilt, or a write failed
};

// True when `path` is a relative path of non-empty components none of which is "." or "..".
bool QdPayloadPathIsContained(const char *path);

class QdPayloadTargetFile {
 public:
  QdPayloadTargetFile() = default;
  QdPayloadTargetFile(const QdPayloadTargetFile &) = delete;
  QdPayloadTargetFile &operator=(const QdPayloadTargetFile &) = delete;
  // Removes the temporary file unless it was committed.
  ~QdPayloadTargetFile();

  // Opens folder/relative_path (UTF-8) for writing, making missing subfolders.
  QdPayloadExtractStatus open(const char *folder, const char *relative_path);
  bool write(const uint8_t *bytes, size_t count);
  // Closes the file and renames it over the target; false (and the file removed) on failure.
  bool commit();

 private:
  void abandon();

  int folder_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  std::string leaf_, temporary_;
};
