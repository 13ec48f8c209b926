// Loading shared libraries (security, printing, browser modules, externals) by engine path.
// A library is only ever opened by an absolute path inside the program's folder, so neither the
// current folder nor the system's library search (LD_LIBRARY_PATH, the loader's default
// folders) can supply one.
#pragma once

#include "foundation/foundation.h"

// The folder libraries may come from: the program's folder, given at start-up (null for none).
// It is kept as a normalised absolute path; a relative one is ignored.
void QdLibrarySetFolder(QdStringRef programFolder);

// The library mapping lives with the dispatcher, above this library: it installs the look-up
// (name compared caselessly; the mapped path borrowed; false when the name has no non-empty
// mapping). Without one no name is mapped.
using QdLibraryMappingLookup = bool (*)(QdStringRef name, QdStringRef *r_path);
void QdLibrarySetMappingLookup(QdLibraryMappingLookup lookup);
// Whether a mapping may name the path: an absolute path with no empty, "." or ".." step inside
// the program's folder, or "./" and such a path under it. Anything
// else could send a library load out of those folders.
bool QdLibraryIsAllowedMapping(QdStringRef path);

// "./name" becomes the mapped path, else the name in the engine folder; the result is the
// normalised absolute path. False for a path that is not absolute after that, or that lies
// outside the program's folder.
bool QdLibraryResolvePath(QdStringRef path, QdStringRef *r_path);
// Null (and no pending error) when the path does not resolve or the library does not load. A
// leaf without an extension gets ".so".
QdSLibraryRef QdLibraryLoad(QdStringRef path);
// The name as given, and when that fails "./name".
QdSLibraryRef QdLibraryLoadWithCString(const char *name);
// A library a script names: an absolute path loads as QdLibraryLoad does; a relative name
// (with no "." or ".." step) through its mapping or from the program's folder. The name is
// tried as given, then with "lib" before its leaf. Null when nothing loads.
QdSLibraryRef QdLibraryLoadFromProgramFolder(QdStringRef name);
void *QdLibraryLookupSymbol(QdSLibraryRef library, QdStringRef name);
void *QdLibraryLookupCSymbol(QdSLibraryRef library, const char *name);
void QdLibraryRelease(QdSLibraryRef library);
// A new UTF-8 string (freed with QdMemoryDeallocate), or null.
char *QdLibraryCopyNativePathUtf8(QdSLibraryRef library);
