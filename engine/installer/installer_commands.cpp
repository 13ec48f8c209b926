// The installer commands' effects over the open payload, with their result texts.
#include "engine/installer/installer_commands.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

std::vector<std::string> SplitParts(const std::string &path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string JoinPath(const std::string &folder, const std::string &name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder a script named, as it resolves: absolute, its existing part with every link in
// it followed (as the system follows them), and the folders still missing below it; "." and
// ".." in the missing part are applied to the names before them.
void ResolveFolder(const std::string &path, std::string *r_existing,
                   std::vector<std::string> *r_missing) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char *cwd = getcwd(nullptr, 0);
    absolute = (cwd != nullptr ? std::string(cwd) : std::string("/")) + "/" + absolute;
    free(cwd);
  }
  char resolved[PATH_MAX];
  // Mostly the whole folder exists already.
  if (realpath(absolute.c_str(), resolved) != nullptr) {
    *r_existing = resolved;
    r_missing->clear();
    return;
  }
  std::string existing = "/";
  std::vector<std::string> missing;
  bool stuck = false;  // a name could not be resolved for a reason other than its absence
  for (const std::string &part : SplitParts(absolute)) {
    if (part.empty() || part == ".") continue;
    if (!missing.empty() || stuck) {
      if (part == ".." && !missing.empty() && !stuck)
        missing.pop_back();
      else
        missing.push_back(part);
      continue;
    }
    const std::string next = JoinPath(existing, part);
    if (realpath(next.c_str(), resolved) != nullptr) {
      existing = resolved;
    } else {
      // What does not exist is made; anything else is left for the open to report.
      stuck = errno != ENOENT;
      missing.push_back(part);
    }
  }
  *r_existing = existing;
  *r_missing = missing;
}

// The cause of a system failure as the result says it: the system's text, in lower case.
std::string CauseText(int error) {
  if (error == 0) return "";
  char buffer[256];
  std::string text = strerror_r(error, buffer, sizeof buffer);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      (text.size() < 2 || text[1] < 'A' || text[1] > 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string WithCause(const char *failure, const std::string &cause) {
  return cause.empty() ? failure : std::string(failure) + ": " + cause;
}

// What a failed extraction says: "could not open file" or `failure`, then why.
std::string ExtractFailureText(QdPayloadExtractStatus status, int error, QdStringRef entry,
                               const char *failure) {
  switch (status) {
    case kQdPayloadExtractBadPath:
      if (error == ENOTDIR) return WithCause("could not open file", CauseText(error));
      return WithCause("could not open file", error == ELOOP ? "a symbolic link is in the path"
                                                             : "the name leads out of the folder");
    case kQdPayloadExtractOpenFailed:
      return WithCause("could not open file", CauseText(error));
    case kQdPayloadExtractNoEntry:
      return WithCause(failure, "no such entry");
    case kQdPayloadExtractAmbiguous:
      return WithCause(failure, "more than one entry is named \"" + QdOsNativePathOf(entry) +
                                    "\" apart from case");
    case kQdPayloadExtractBadLink:
      return WithCause(failure, "the link leads out of the folder");
    case kQdPayloadExtractNotAFile:
      return WithCause(failure, "the entry is not a file");
    default:
      return WithCause(failure, error != 0 ? CauseText(error) : "the entry's data is damaged");
  }
}

QdPayloadExtractStatus FindFailure(QdPayloadFindStatus found) {
  return found == kQdPayloadFindAmbiguous ? kQdPayloadExtractAmbiguous : kQdPayloadExtractNoEntry;
}

// Whether an entry is the archive's manifest: its first entry, named "manifest.txt".
bool IsManifest(const QdPayloadArchive *archive, const QdPayloadEntry *entry) {
  return entry == QdPayloadArchiveGetEntry(archive, 0) &&
         QdStringIsEqualToCString(entry->name, "manifest.txt",
                                  kQdStringOptionCompareCaselessNormalized);
}

}  // namespace

std::string QdInstallerCauseText(int error) {
  return CauseText(error);
}

QdAutoRef<QdStringRef> QdInstallerString(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (text.size() > UINT32_MAX) return string;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                               static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8, false,
                               &string))
    QdErrorReset();
  return string;
}

bool QdInstallerTargetSplit(const char *path, const char *tree, std::string *r_folder,
                            std::string *r_name) {
  const std::string text = path;
  if (text.empty() || text.back() == '/') return false;
  // The tree being written: the entry's own path when the target ends with it, else the
  // target's last name. The folder before it is the one the script named.
  std::string folder, rest;
  const std::string suffix = tree != nullptr && *tree != '\0' ? std::string("/") + tree : "";
  if (!suffix.empty() && text.size() > suffix.size() &&
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    folder = text.substr(0, text.size() - suffix.size());
    rest = tree;
  } else {
    const size_t slash = text.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    rest = text.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  if (!QdOsPathIsContained(rest.c_str())) return false;
  std::vector<std::string> missing;
  ResolveFolder(folder, r_folder, &missing);
  std::string name;
  for (const std::string &part : missing) name += part + "/";
  *r_name = name + rest;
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

std::optional<std::string> QdInstallerPayloadDescribe(QdStringRef entry, QdStringRef *r_it) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  const QdPayloadEntry *found = nullptr;
  const QdPayloadFindStatus status = QdPayloadArchiveFindEntry(archive, entry, &found);
  if (status == kQdPayloadFindAmbiguous)
    return ExtractFailureText(kQdPayloadExtractAmbiguous, 0, entry, "describe failed");
  if (status != kQdPayloadFindFound) return "describe failed";
  char text[64];
  snprintf(text, sizeof text, ",%u,%u,,%u,", found->crc, found->uncompressed_size,
           found->compressed_size);
  if (!QdStringCreateWithCString(text, r_it)) return "describe failed";
  return "";
}

std::optional<std::string> QdInstallerPayloadExtract(QdStringRef entry, QdStringRef file,
                                                     QdPayloadProgressCallback progress,
                                                     void *context, QdStringRef *r_it) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  const std::string path = QdOsNativePathOf(file);
  if (!path.empty()) {
    std::string folder, name;
    if (!QdInstallerTargetSplit(path.c_str(), QdOsNativePathOf(entry).c_str(), &folder, &name))
      return ExtractFailureText(kQdPayloadExtractBadPath, 0, entry, "");
    int error = 0;
    const QdPayloadExtractStatus status = QdPayloadExtractToFolder(
        archive, entry, folder.c_str(), name.c_str(), progress, context, &error);
    if (status == kQdPayloadExtractDone) return "";
    return ExtractFailureText(status, error, entry, "extract failed");
  }
  const QdPayloadEntry *found = nullptr;
  const QdPayloadFindStatus status = QdPayloadArchiveFindEntry(archive, entry, &found);
  if (status != kQdPayloadFindFound)
    return ExtractFailureText(FindFailure(status), 0, entry, "extract failed");
  MemoryTarget target = {{}, entry, progress, context};
  if (!QdPayloadArchiveExtractEntry(archive, found, AppendChunk, &target) ||
      target.bytes.size() > UINT32_MAX)
    return ExtractFailureText(kQdPayloadExtractFailed, 0, entry, "extract failed");
  const uint32_t size = static_cast<uint32_t>(target.bytes.size());
  // The manifest is UTF-8 text, the names it lists those of the entries; an older one in
  // 8-bit text that is not UTF-8 is read as native text.
  if (IsManifest(archive, found) &&
      QdStringCreateWithBytes(target.bytes.data(), size, kQdStringEncodingUTF8, false, r_it))
    return "";
  QdErrorReset();
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(target.bytes.data()), size,
                                     r_it))
    return "extract failed";
  return "";
}

std::optional<std::string> QdInstallerPayloadPatch(QdStringRef patch, QdStringRef base,
                                                   QdStringRef file) {
  QdPayloadArchive *archive = QdPayloadGetArchive();
  if (archive == nullptr) return kNotOpen;
  std::string folder, name;
  if (!QdInstallerTargetSplit(QdOsNativePathOf(file).c_str(), QdOsNativePathOf(base).c_str(),
                              &folder, &name))
    return "patch failed";
  int error = 0;
  if (QdPayloadPatchToFolder(archive, patch, base, folder.c_str(), name.c_str(), &error) !=
      kQdPayloadExtractDone)
    return WithCause("patch failed", CauseText(error));
  return std::nullopt;
}

bool QdInstallerCanDeleteKey(QdStringRef key) {
  return false;
}

bool QdInstallerCanDeleteFile(const char *path) {
  struct stat file, folder;
  std::string parent, name;
  if (lstat(path, &file) != 0 || !QdInstallerTargetSplit(path, nullptr, &parent, &name))
    return false;
  if (stat(parent.c_str(), &folder) != 0 || access(parent.c_str(), W_OK | X_OK) != 0) return false;
  const uid_t user = geteuid();
  return (folder.st_mode & S_ISVTX) == 0 || user == 0 || file.st_uid == user ||
         folder.st_uid == user;
}
