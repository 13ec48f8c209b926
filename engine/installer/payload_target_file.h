// The target file of an extraction: the system layer's replacing file inside the folder the
// installer chose, with missing subfolders made, and the statuses extraction reports.
#pragma once

#include "platform/linux-system/linux_system.h"

enum QdPayloadExtractStatus {
  kQdPayloadExtractDone,
  kQdPayloadExtractNoEntry,     // the archive has no such entry
  kQdPayloadExtractAmbiguous,   // no entry has the exact name, several differ from it in case
  kQdPayloadExtractBadPath,     // the target would lie outside the folder
  kQdPayloadExtractOpenFailed,  // the folder, a subfolder or the file could not be made
  kQdPayloadExtractFailed,      // the entry could not be read or rebuilt, or a write failed
  kQdPayloadExtractBadLink,     // a link entry whose target leads out of the folder
  kQdPayloadExtractNotAFile,    // an entry of a folder, device or other non-file
};

// What opening a target (a file or a link) in the system layer came to.
QdPayloadExtractStatus QdPayloadTargetStatus(QdReplacingFileStatus status);
// Opens folder/relative_path (UTF-8) for writing, making missing subfolders.
QdPayloadExtractStatus QdPayloadTargetOpen(QdReplacingFile *file, const char *folder,
                                           const char *relative_path);
