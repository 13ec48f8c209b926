// Extraction of a payload entry into a file inside the folder the installer chose, with its
// progress told after every chunk. The file appears under its name only once the whole entry
// was written and its CRC-32 matched.
#pragma once

#include "engine/installer/payload_archive.h"
#include "engine/installer/payload_target_file.h"

// Told after each chunk is written: the entry name, the bytes written so far and the entry's
// size. This is where the "payloadProgress" message is sent from.
typedef void (*QdPayloadProgressCallback)(void *context, QdStringRef name, uint64_t done,
                                          uint32_t total);

// Extracts the entry named `name` to folder/relative_path (UTF-8 paths), making missing
// subfolders. `progress` may be null.
QdPayloadExtractStatus QdPayloadExtractToFolder(const QdPayloadArchive *archive, QdStringRef name,
                                                const char *folder, const char *relative_path,
                                                QdPayloadProgressCallback progress, void *context);
