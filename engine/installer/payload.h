// The one open payload archive of the installer: taken from the program's ".payload" section or
// from a payload file, both mapped read-only, and kept until it is closed.
#pragma once

#include "engine/installer/payload_archive.h"

// Opens the payload unless one is open already (then nothing happens and the call succeeds).
// With a file path (UTF-8) the file is the archive; without, the ".payload" section of the
// program at program_path. On failure r_failure is the message for "the result": "could not
// load paylod from file", "could not find payload" or "could not open payload".
bool QdPayloadOpen(const char *file_path, const char *program_path, const char **r_failure);
// Closes the archive and unmaps its bytes; nothing when none is open.
void QdPayloadClose();
// The open archive, null when none is.
QdPayloadArchive *QdPayloadGetArchive();
