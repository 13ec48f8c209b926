// Extraction into a target file: the archive's chunks are written as they come and the file is
// committed only when the archive reports the entry whole and its CRC-32 right.
#include "engine/installer/payload_extract.h"

namespace {

struct FileTarget {
  QdReplacingFile *file;
  QdStringRef name;
  QdPayloadProgressCallback progress;
  void *context;
};

bool WriteChunk(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset,
                uint32_t size) {
  auto *target = static_cast<FileTarget *>(context);
  if (!target->file->write(bytes, length)) return false;
  if (target->progress != nullptr)
    target->progress(target->context, target->name, offset + length, size);
  return true;
}

}  // namespace

QdPayloadExtractStatus QdPayloadExtractToFolder(const QdPayloadArchive *archive, QdStringRef name,
                                                const char *folder, const char *relative_path,
                                                QdPayloadProgressCallback progress, void *context) {
  const QdPayloadEntry *entry = QdPayloadArchiveFind(archive, name);
  if (entry == nullptr) return kQdPayloadExtractNoEntry;
  QdReplacingFile file;
  QdPayloadExtractStatus status = QdPayloadTargetOpen(&file, folder, relative_path);
  if (status != kQdPayloadExtractDone) return status;
  FileTarget target = {&file, name, progress, context};
  if (!QdPayloadArchiveExtractEntry(archive, entry, WriteChunk, &target) || !file.commit(false))
    return kQdPayloadExtractFailed;
  return kQdPayloadExtractDone;
}
