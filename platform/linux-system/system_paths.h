// Engine paths and the system's: on this platform both use "/", so a native path is the engine
// path's UTF-8 bytes. Resolving makes a path absolute against the current folder and folds
// its "." and ".." steps.
#pragma once

#include <string>

#include "foundation/foundation.h"

class QdFileHandle;

// The UTF-8 bytes of a path; empty when it cannot be converted.
std::string QdOsNativePathOf(QdStringRef path);
// A string of a native path; null when the bytes are not UTF-8.
QdStringRef QdOsStringFromNative(const std::string &path);
// The path made absolute with the current folder ("" gives the folder itself).
bool QdOsResolveNativePath(const std::string &path, std::string *r_path);
// Folds "." and ".." steps and doubled separators of an absolute path; ".." stops at the root.
std::string QdOsFoldPath(const std::string &path);
// The absolute engine path with its steps folded.
bool QdOsResolvePath(QdStringRef path, QdStringRef *r_path);
// The same path in native form; empty when it cannot be resolved.
std::string QdOsResolvedNativePath(QdStringRef path);
// Opens a native path in a mode, mapping a file opened for reading when allowed.
QdFileHandle *QdOsOpenNative(const std::string &path, uint32_t mode, bool allow_mapping);
