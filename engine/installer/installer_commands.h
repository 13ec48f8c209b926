// What the installer's payload commands do once their operands are evaluated: the statements
// reached through "_internal payload ..." call these and put the texts they return into "the
// result" and "it". A returned result text of null leaves "the result" as it was; "" clears it.
#pragma once

#include <optional>
#include <string>

#include "engine/installer/payload_extract.h"
#include "foundation/foundation.h"

// "payload open [file]": an empty or null file means the program's own ".payload" section.
const char *QdInstallerPayloadOpen(QdStringRef file, const char *program_path);
// "payload close".
void QdInstallerPayloadClose();
// "payload list": "it" = the entry names in directory order joined by the character 4.
const char *QdInstallerPayloadList(QdStringRef *r_it);
// The next three answer the text for "the result" (none leaves it as it was, "" clears it); a
// failure's text is the fixed one ("describe failed", "extract failed", "could not open file",
// "patch failed"), then ": " and its cause when one is known, from the system's error where
// the system failed ("no space left on device").
// "payload describe e": "it" = ",CRC-32,uncompressed size,,compressed size," in decimal.
std::optional<std::string> QdInstallerPayloadDescribe(QdStringRef entry, QdStringRef *r_it);
// "payload extract e [to f]": with a non-empty file the entry is written there (see
// QdInstallerTargetSplit), else its bytes become "it": the manifest's as UTF-8 text, any
// other entry's as native text. Progress is told after every chunk.
std::optional<std::string> QdInstallerPayloadExtract(QdStringRef entry, QdStringRef file,
                                                     QdPayloadProgressCallback progress,
                                                     void *context, QdStringRef *r_it);
// "payload patch p to b into f".
std::optional<std::string> QdInstallerPayloadPatch(QdStringRef patch, QdStringRef base,
                                                   QdStringRef file);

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

// A command's file path as the folder the script named, taken as it resolves (made absolute,
// links in it followed, "." and ".." applied), and the rest below it: the folders of it still
// to be made and then the tree being written, which is `tree` (the entry's name, UTF-8) when
// the path ends with it, else the path's last name. False when the path ends in "/" or the
// tree is not a plain relative path (an empty, "." or ".." name), since such a name could lead
// out of the folder. The rest is then made and written without following links.
bool QdInstallerTargetSplit(const char *path, const char *tree, std::string *r_folder,
                            std::string *r_name);

// A system error's text as results give it ("no space left on device").
std::string QdInstallerCauseText(int error);
