// Extraction of a payload entry into a file inside the folder the installer chose, with its
// progress told after every chunk. The file appears under its name only once the whole entry
// was written and its CRC-32 matched; it takes the permission bits the entry records. A link
// entry becomes a symbolic link, but only one that stays inside the folder.
#pragma once

#include "engine/installer/payload_archive.h"
#include "engine/installer/payload_target_file.h"

// Told after each chunk is written: the entry name, the bytes written so far and the entry's
// size. This is where the "payloadProgress" message is sent from.
typedef void (*QdPayloadProgressCallback)(void *context, QdStringRef name, uint64_t done,
                                          uint32_t total);

// Extracts the entry named `name` to folder/relative_path (UTF-8 paths), making missing
// subfolders. `progress` may be null. When r_error is given, a failure of the system (opening,
// writing, renaming) leaves its errno there, else 0.
QdPayloadExtractStatus QdPayloadExtractToFolder(const QdPayloadArchive *archive, QdStringRef name,
                                                const char *folder, const char *relative_path,
                                                QdPayloadProgressCallback progress, void *context,
                                                int *r_error = nullptr);

// Whether a link at relative_path (inside the folder) holding `target` resolves inside the
// folder: the target is relative, climbs with ".." only at its start and no higher than the
// link's own folder, and then only descends. Links so made can only lead to one another and
// into the folder, so a chain of them stays inside too.
bool QdPayloadLinkStaysInside(const char *relative_path, const uint8_t *target, uint32_t length);

// The process's file-mode creation mask.
unsigned QdPayloadGetUmask();
