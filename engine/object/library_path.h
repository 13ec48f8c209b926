// Loading shared libraries (security, printing, browser modules, externals) by engine path.
// A library is only ever opened by an absolute path inside the engine's folder or the folder
// the engine was configured with, so neither the current folder nor the system's library
// search (LD_LIBRARY_PATH, the loader's default folders) can supply one.
#pragma once

#include "foundation/foundation.h"

// The folders libraries may come from: the program's folder, and the configured ones given at
// start-up (null for none; setting replaces every configured folder). They are kept as
// normalised absolute paths; a relative one is ignored.
void QdLibrarySetFolders(QdStringRef engineFolder, QdStringRef configuredFolder);
// One more configured folder; false when it is not an absolute path.
bool QdLibraryAddFolder(QdStringRef folder);

// The library mapping lives with the dispatcher, above this library: it installs the look-up
// (name compared caselessly; the mapped path borrowed; false when the name has no non-empty
// mapping). Without one no name is mapped.
using QdLibraryMappingLookup = bool (*)(QdStringRef name, QdStringRef *r_path);
void QdLibrarySetMappingLookup(QdLibraryMappingLookup lookup);
// Whether a mapping may name the path: an absolute path with no empty, "." or ".." step inside
// one of the allowed folders, or "./" and such a path under the program's folder. Anything
// else could send a library load out of those folders.
bool QdLibraryIsAllowedMapping(QdStringRef path);

// "./name" becomes the mapped path, else the name in the engine folder; the result is the
// normalised absolute path. False for a path that is not absolute after that, or that lies in
// neither allowed folder.
bool QdLibraryResolvePath(QdStringRef path, QdStringRef *r_path);
// Null (and no pending error) when the path does not resolve or the library does not load. A
// leaf without an extension gets ".so".
QdSLibraryRef QdLibraryLoad(QdStringRef path);
// The name as given, and when that fails "./name".
QdSLibraryRef QdLibraryLoadWithCString(const char *name);
// A library a script names: an absolute path loads as QdLibraryLoad does; a relative name
// (with no "." or ".." step) through its mapping or from the program's folder, then from each
// configured folder. In each place the name is tried as given, then with "lib" before its
// leaf. Null when nothing loads.
QdSLibraryRef QdLibraryLoadFromAllowedFolders(QdStringRef name);
void *QdLibraryLookupSymbol(QdSLibraryRef library, QdStringRef name);
void *QdLibraryLookupCSymbol(QdSLibraryRef library, const char *name);
void QdLibraryRelease(QdSLibraryRef library);
// A new UTF-8 string (freed with QdMemoryDeallocate), or null.
char *QdLibraryCopyNativePathUtf8(QdSLibraryRef library);
