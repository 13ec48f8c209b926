// Extraction into a target file: the archive's chunks are written as they come and the file is
// committed only when the archive reports the entry whole and its CRC-32 right. A link entry's
// bytes are its target, made into a link once they are known to stay inside the folder.
#include "engine/installer/payload_extract.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

namespace {

// Link targets longer than this are no paths the system could follow.
constexpr uint32_t kLinkTargetLimit = 4095;

struct FileTarget {
  QdReplacingFile *file;
  QdStringRef name;
  QdPayloadProgressCallback progress;
  void *context;
  int error;
};

bool WriteChunk(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset,
                uint32_t size) {
  auto *target = static_cast<FileTarget *>(context);
  if (!target->file->write(bytes, length)) {
    target->error = errno;
    return false;
  }
  if (target->progress != nullptr)
    target->progress(target->context, target->name, offset + length, size);
  return true;
}

QdPayloadExtractStatus FindStatus(QdPayloadFindStatus found) {
  return found == kQdPayloadFindAmbiguous ? kQdPayloadExtractAmbiguous : kQdPayloadExtractNoEntry;
}

QdPayloadExtractStatus ExtractLink(const QdPayloadArchive *archive, const QdPayloadEntry *entry,
                                   const char *folder, const char *relative_path, int *r_error) {
  if (entry->uncompressed_size > kLinkTargetLimit) return kQdPayloadExtractBadLink;
  uint8_t *bytes = nullptr;
  uint32_t size = 0;
  if (!QdPayloadArchiveExtractToMemory(archive, entry->name, &bytes, &size))
    return kQdPayloadExtractFailed;
  const bool inside = QdPayloadLinkStaysInside(relative_path, bytes, size);
  std::string target(reinterpret_cast<const char *>(bytes), size);
  QdMemoryDeallocate(bytes);
  if (!inside) return kQdPayloadExtractBadLink;
  const QdPayloadExtractStatus status =
      QdPayloadTargetStatus(QdOsReplaceWithLink(folder, relative_path, target.c_str(), true));
  if (status != kQdPayloadExtractDone) *r_error = errno;
  return status;
}

}  // namespace

unsigned QdPayloadGetUmask() {
  // The system tells the mask in the process's status; only where it does not is the mask read
  // by setting it (and setting it back), once, before any extraction.
  static std::once_flag once;
  static unsigned mask = 022;
  std::call_once(once, [] {
    if (FILE *status = fopen("/proc/self/status", "re")) {
      char line[256];
      bool found = false;
      while (!found && fgets(line, sizeof line, status) != nullptr)
        found = sscanf(line, "Umask: %o", &mask) == 1;
      fclose(status);
      if (found) return;
    }
    const mode_t old = umask(022);
    umask(old);
    mask = old;
  });
  return mask & 0777;
}

bool QdPayloadLinkStaysInside(const char *relative_path, const uint8_t *target, uint32_t length) {
  if (length == 0 || target[0] == '/') return false;
  // How deep the link's own folder lies below the destination.
  int depth = 0;
  for (const char *p = relative_path; *p != '\0'; ++p)
    if (*p == '/') ++depth;
  bool descending = false;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && target[i] == 0) return false;
    if (i < length && target[i] != '/') continue;
    const std::string part(reinterpret_cast<const char *>(target) + start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (descending || --depth < 0) return false;
    } else {
      descending = true;
    }
  }
  return true;
}

QdPayloadExtractStatus QdPayloadExtractToFolder(const QdPayloadArchive *archive, QdStringRef name,
                                                const char *folder, const char *relative_path,
                                                QdPayloadProgressCallback progress, void *context,
                                                int *r_error) {
  int ignored = 0;
  int &error = r_error != nullptr ? *r_error : ignored;
  error = 0;
  const QdPayloadEntry *entry = nullptr;
  const QdPayloadFindStatus found = QdPayloadArchiveFindEntry(archive, name, &entry);
  if (found != kQdPayloadFindFound) return FindStatus(found);
  const uint32_t type = entry->unix_mode & S_IFMT;
  if (type == S_IFLNK) return ExtractLink(archive, entry, folder, relative_path, &error);
  // Folders, devices, pipes and sockets are no files to install.
  if (type != 0 && type != S_IFREG) return kQdPayloadExtractNotAFile;
  QdReplacingFile file;
  QdPayloadExtractStatus status = QdPayloadTargetOpen(&file, folder, relative_path);
  if (status != kQdPayloadExtractDone) {
    error = errno;
    return status;
  }
  // An entry that records its mode gets its permission bits less the umask; one that does not
  // keeps the mode the file was made with.
  if (entry->unix_mode != 0 &&
      !file.setPermissions(entry->unix_mode & 0777 & ~QdPayloadGetUmask())) {
    error = errno;
    return kQdPayloadExtractFailed;
  }
  FileTarget target = {&file, name, progress, context, 0};
  if (!QdPayloadArchiveExtractEntry(archive, entry, WriteChunk, &target)) {
    error = target.error;
    return kQdPayloadExtractFailed;
  }
  if (!file.commit(false)) {
    error = errno;
    return kQdPayloadExtractFailed;
  }
  return kQdPayloadExtractDone;
}
