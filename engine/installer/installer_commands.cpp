// The installer commands' effects over the open payload, with their result texts.
#include "engine/installer/installer_commands.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/installer/payload.h"
#include "engine/installer/payload_patch.h"
#include "engine/installer/payload_target_file.h"
#include "platform/linux-system/linux_system.h"

namespace {

const char kNotOpen[] = "payload not open";

struct MemoryTarget {
  std::vector<uint8_t> bytes;
  QdStringRef name;
  QdPayloadProgressCallback progress;
  void *context;
};

bool AppendChunk(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset,
                 uint32_t size) {
  auto *target = static_cast<MemoryTarget *>(context);
  target->bytes.insert(target->bytes.end(), bytes, bytes + length);
  if (target->progress != nullptr)
    target->progress(target->context, target->name, offset + length, size);
  return true;
}

// A folder itself, not a link to one: a link inside the destination could lead anywhere.
bool IsFolder(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

QdAutoRef<QdStringRef> QdInstallerString(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (text.size() > UINT32_MAX) return string;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                               static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8, false,
                               &string))
    QdErrorReset();
  return string;
}

bool QdInstallerTargetSplit(const char *path, std::string *r_folder, std::string *r_name) {
  const std::string text = path;
  if (text.empty() || text.back() == '/') return false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  // The file is written below the deepest folder of the path that exists as a folder (not as
  // a link to one), so every name after it, links included, is walked without following links
  // as the file is opened, and the missing folders are made.
  std::string folder = text, name;
  do {
    const size_t slash = folder.rfind('/');
    const std::string leaf = folder.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.empty() ? leaf : leaf + "/" + name;
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  } while (folder != "." && folder != "/" && !IsFolder(folder));
  *r_folder = folder;
  *r_name = name;
  return true;
}

const char *QdInstallerPayloadOpen(QdStringRef file, const char *program_path) {
  const std::string path = QdOsNativePathOf(file);
  const char *failure = nullptr;
  if (!QdPayloadOpen(path.empty() ? nullptr : path.c_str(), program_path, &failure)) return failure;
  return "";
}

void QdInstallerPayloadClose() {
  QdPayloadClose();
}

const char *QdInstallerPayloadList(QdStringRef *r_it) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  QdAutoRef<QdListRef> names;
  if (!QdListCreateWithDelimiterChar(4, &names)) return kNotOpen;
  for (uint32_t i = 0; i < QdPayloadArchiveGetEntryCount(archive); ++i)
    if (!QdListAppend(names, QdPayloadArchiveGetEntry(archive, i)->name)) return kNotOpen;
  QdStringRef text = nullptr;
  if (!QdListCopyAsString(names, &text)) return kNotOpen;
  *r_it = text;
  return nullptr;
}

const char *QdInstallerPayloadDescribe(QdStringRef entry, QdStringRef *r_it) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  QdPayloadEntryInfo info;
  if (!QdPayloadArchiveLookup(archive, entry, &info)) return "describe failed";
  char text[64];
  snprintf(text, sizeof text, ",%u,%u,,%u,", info.crc, info.uncompressed_size,
           info.compressed_size);
  if (!QdStringCreateWithCString(text, r_it)) return "describe failed";
  return "";
}

const char *QdInstallerPayloadExtract(QdStringRef entry, QdStringRef file,
                                      QdPayloadProgressCallback progress, void *context,
                                      QdStringRef *r_it) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  const std::string path = QdOsNativePathOf(file);
  if (!path.empty()) {
    std::string folder, name;
    if (!QdInstallerTargetSplit(path.c_str(), &folder, &name)) return "could not open file";
    switch (
        QdPayloadExtractToFolder(archive, entry, folder.c_str(), name.c_str(), progress, context)) {
      case kQdPayloadExtractDone:
        return "";
      case kQdPayloadExtractBadPath:
      case kQdPayloadExtractOpenFailed:
        return "could not open file";
      default:
        return "extract failed";
    }
  }
  MemoryTarget target = {{}, entry, progress, context};
  if (!QdPayloadArchiveExtract(archive, entry, AppendChunk, &target) ||
      target.bytes.size() > UINT32_MAX ||
      !QdStringCreateWithNativeChars(reinterpret_cast<const char *>(target.bytes.data()),
                                     static_cast<uint32_t>(target.bytes.size()), r_it))
    return "extract failed";
  return "";
}

const char *QdInstallerPayloadPatch(QdStringRef patch, QdStringRef base, QdStringRef file) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  std::string folder, name;
  if (!QdInstallerTargetSplit(QdOsNativePathOf(file).c_str(), &folder, &name)) return "patch failed";
  if (QdPayloadPatchToFolder(archive, patch, base, folder.c_str(), name.c_str()) !=
      kQdPayloadExtractDone)
    return "patch failed";
  return nullptr;
}

bool QdInstallerCanDeleteKey(QdStringRef key) {
  return false;
}

bool QdInstallerCanDeleteFile(const char *path) {
  struct stat file, folder;
  std::string parent, name;
  if (lstat(path, &file) != 0 || !QdInstallerTargetSplit(path, &parent, &name)) return false;
  if (stat(parent.c_str(), &folder) != 0 || access(parent.c_str(), W_OK | X_OK) != 0) return false;
  const uid_t user = geteuid();
  return (folder.st_mode & S_ISVTX) == 0 || user == 0 || file.st_uid == user ||
         folder.st_uid == user;
}
