// What the installer's payload commands do once their operands are evaluated: the statements
// reached through "_internal payload ..." call these and put the texts they return into "the
// result" and "it". A returned result text of null leaves "the result" as it was; "" clears it.
#pragma once

#include <string>

#include "engine/installer/payload_extract.h"
#include "foundation/foundation.h"

// "payload open [file]": an empty or null file means the program's own ".payload" section.
const char *QdInstallerPayloadOpen(QdStringRef file, const char *program_path);
// "payload close".
void QdInstallerPayloadClose();
// "payload list": "it" = the entry names in directory order joined by the character 4.
const char *QdInstallerPayloadList(QdStringRef *r_it);
// "payload describe e": "it" = ",CRC-32,uncompressed size,,compressed size," in decimal.
const char *QdInstallerPayloadDescribe(QdStringRef entry, QdStringRef *r_it);
// "payload extract e [to f]": with a non-empty file the entry is written there (see
// QdInstallerTargetSplit), else its bytes become "it" as native text. Progress is told after
// every chunk.
const char *QdInstallerPayloadExtract(QdStringRef entry, QdStringRef file,
                                      QdPayloadProgressCallback progress, void *context,
                                      QdStringRef *r_it);
// "payload patch p to b into f".
const char *QdInstallerPayloadPatch(QdStringRef patch, QdStringRef base, QdStringRef file);

// "canDeleteKey k": the registry exists only on Windows, so no key can be deleted here: false,
// the answer the command gives for a key under a root it does not know.
bool QdInstallerCanDeleteKey(QdStringRef key);
// "canDeleteFile f": true when the file (UTF-8 path) exists and this process may remove it from
// its folder (the folder is writable and searchable, and a sticky folder's file is the
// process's own or the folder's); false for a missing file.
bool QdInstallerCanDeleteFile(const char *path);

// A string of UTF-8 text from the system (a path, a file's contents); null when it cannot be
// made.
QdAutoRef<QdStringRef> QdInstallerString(const std::string &text);

// A command's file path as its deepest folder that exists and the rest of the path below it
// (the file's name, after the folders still to be made): false when a part of the path is "."
// or "..", or the path ends in "/", since such a path could lead the archive's names out of the
// folder the installer chose. The rest is then made and written without following links.
bool QdInstallerTargetSplit(const char *path, std::string *r_folder, std::string *r_name);
