// What clips take from and give to files: the name an imported clip takes, and a new temporary
// file holding a clip's bytes for the players, which open movies and sounds only from files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/stream/stream.h"
#include "foundation/foundation.h"
#include "platform/linux-system/linux_system.h"

// The text after the last "/" of the path, or the whole path, as a name.
bool QdClipCreateNameFromPath(QdStringRef path, QdNameRef *r_name);

// Every byte of the stream from its start; false when the stream cannot give them all.
bool QdClipReadWholeStream(QdFileHandle *stream, std::vector<uint8_t> *r_bytes);
// A stack file's count of bytes (u32, big-endian) and those bytes; a count larger than what is
// left of the file is an error, so a damaged file allocates nothing.
QdIoStatus QdClipReadCountedBytes(QdFileHandle *stream, std::vector<uint8_t> *r_bytes);
QdIoStatus QdClipWriteCountedBytes(const std::vector<uint8_t> &bytes, QdFileHandle *stream);

// Writes the bytes to a new file of the temporary folder (made afresh, readable by this user
// alone) and gives its path in UTF-8; false, leaving no file, when that fails.
bool QdClipWriteTemporaryFile(const uint8_t *bytes, size_t count, std::string *r_path);
