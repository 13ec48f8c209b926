// Opening a target file through the system layer.
#include "engine/installer/payload_target_file.h"

QdPayloadExtractStatus QdPayloadTargetOpen(QdReplacingFile *file, const char *folder,
                                           const char *relative_path) {
  switch (file->open(folder, relative_path, true, false)) {
    case kQdReplacingFileOpened: return kQdPayloadExtractDone;
    case kQdReplacingFileBadPath: return kQdPayloadExtractBadPath;
    default: return kQdPayloadExtractOpenFailed;
  }
}
