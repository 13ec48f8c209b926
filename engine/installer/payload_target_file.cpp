// Opening a target file through the system layer.
#include "engine/installer/payload_target_file.h"

QdPayloadExtractStatus QdPayloadTargetStatus(QdReplacingFileStatus status) {
  switch (status) {
    case kQdReplacingFileOpened: return kQdPayloadExtractDone;
    case kQdReplacingFileBadPath: return kQdPayloadExtractBadPath;
    default: return kQdPayloadExtractOpenFailed;
  }
}

QdPayloadExtractStatus QdPayloadTargetOpen(QdReplacingFile *file, const char *folder,
                                           const char *relative_path) {
  return QdPayloadTargetStatus(file->open(folder, relative_path, true, false));
}
