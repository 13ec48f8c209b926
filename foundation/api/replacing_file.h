// The one writer that replaces a file: the bytes go to a new temporary file in the target's
// folder, which commit flushes to the disk and renames over the target; until then, and
// whenever anything fails, the target stays as it was and the temporary file is removed.
// Every path that replaces a whole file writes through one: "file:" URLs, stack saves, PDF
// output, the extension language's whole-file writes and the installer's target files.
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

  // Opens folder/relative_path (UTF-8) for writing: the path below the folder may not climb
  // out of it, be absolute or pass through a symbolic link. With make_folders, missing
  // subfolders are made, and with keep_permissions the new file takes those of the file it
  // replaces (else 0666 less the process's mask).
  QdReplacingFileStatus open(const char *folder, const char *relative_path, bool make_folders,
                             bool keep_permissions);
  // Opens a replacement of the file at `path` (absolute, or relative to the current folder) in
  // its folder, keeping the permissions of the file it replaces.
  bool openPath(const char *path);
  bool write(const void *bytes, size_t count);
  // Gives the new file these permission bits (no set-user-id, set-group-id or sticky bit is
  // ever set), in place of those it was made with.
  bool setPermissions(unsigned mode);
  // Rewrites bytes already written, at `offset` from the start.
  bool writeAt(uint64_t offset, const void *bytes, size_t count);
  // Closes the file and renames it over the target, with durable after every byte has reached
  // the disk; false (and the file removed) on failure.
  bool commit(bool durable);
  // Removes the temporary file; the target stays as it was.
  void abandon();

  // The system's error number of the first failure (0 when nothing failed; errno also holds
  // it when a call answers false), and whether it was the final rename that failed.
  int error() const { return error_; }
  bool renameFailed() const { return rename_failed_; }
  // The temporary file's path (folder and name as given to open), kept after a failure.
  const std::string &temporaryPath() const { return temporary_path_; }
  uint64_t size() const { return written_; }

 private:
  bool fail(int error);

  int folder_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  bool rename_failed_ = false;
  int error_ = 0;
  uint64_t written_ = 0;
  std::string leaf_, temporary_, temporary_path_;
};

// A seam for tests that need a write to fail part-way: when set, every write asks the hook how
// many of its `count` bytes may reach the file (`written` bytes already have); when the hook
// allows fewer, those are written and the write fails with the error number it put in *r_error.
// Null restores plain writes.
typedef size_t (*QdReplacingFileWriteHook)(uint64_t written, size_t count, int *r_error);
void QdReplacingFileSetWriteHook(QdReplacingFileWriteHook hook);
