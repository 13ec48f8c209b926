// Resolving library names to absolute paths in the program's folder and loading them.
#include "engine/object/library_path.h"

#include "engine/object/engine_path.h"

namespace {

// Turns a library path into a normalised absolute path inside one folder and opens the library
// found there. The loading functions all end in QdLibraryLoad, whose path goes through
// QdLibraryResolvePath: a "./" name is expanded by the installed look-up or the folder, then the
// result is normalised and tested for lying inside the folder. The folder and the look-up are
// shared state that the two setters fill. Until a folder is kept, IsInside answers false and so
// nothing loads.
QdAutoRef<QdStringRef> gLibraryEngineFolder;
QdLibraryMappingLookup gLibraryMappingLookup = nullptr;

// The old folder is dropped first, so a null, relative or unnormalisable one leaves no folder at
// all, not the previous one.
bool KeepFolder(QdAutoRef<QdStringRef> &r_folder, QdStringRef folder) {
  r_folder.reset();
  if (folder == nullptr || !QdPathIsAbsolute(folder)) return false;
  if (QdPathNormalize(folder, &r_folder)) return true;
  QdErrorReset();
  return false;
}

// The path lies inside the folder: the folder's text followed by "/".
bool IsInside(QdStringRef path, QdStringRef folder) {
  if (folder == nullptr || QdStringIsEmpty(folder)) return false;
  const uint32_t length = QdStringGetLength(folder);
  // A path equal to the folder is not inside it; the strict length also makes the character read
  // at index length below exist.
  if (QdStringGetLength(path) <= length ||
      !QdStringBeginsWith(path, folder, kQdStringOptionCompareExact, nullptr))
    return false;
  // A bare prefix is not enough: "/opt/app2/x" begins with "/opt/app" but has '2' where the slash
  // must be. A folder that itself ends in "/" has already matched its slash.
  return QdStringGetCharAtIndex(folder, length - 1) == u'/' ||
         QdStringGetCharAtIndex(path, length) == u'/';
}

// The result is borrowed from the look-up, so a caller that keeps it must retain it.
QdStringRef FindMapping(QdStringRef name) {
  QdStringRef path = nullptr;
  if (gLibraryMappingLookup == nullptr || !gLibraryMappingLookup(name, &path)) return nullptr;
  return path;
}

// No step of the path is empty, "." or "..", so a prefix test cannot be escaped.
bool IsPlainAbsolute(QdStringRef path) {
  const uint32_t length = QdStringGetLength(path);
  if (length < 2 || QdStringGetCharAtIndex(path, 0) != u'/') return false;
  uint32_t start = 1;
  // Running up to and including length makes a trailing slash count as an empty step: in "/a/"
  // start reaches 3, the size is 0 and the path is refused.
  while (start <= length) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(path, end) != u'/') ++end;
    const uint32_t size = end - start;
    const bool dot = size >= 1 && QdStringGetCharAtIndex(path, start) == u'.';
    if (size == 0 || (dot && size == 1) ||
        (dot && size == 2 && QdStringGetCharAtIndex(path, start + 1) == u'.'))
      return false;
    start = end + 1;
  }
  return true;
}

// The name after "./": its mapped path, else the name in the engine folder.
bool ResolveLocalName(QdStringRef path, QdStringRef *r_path) {
  QdAutoRef<QdStringRef> name;
  // The callers have already matched "./", so the length is at least 2 and the subtraction cannot
  // wrap.
  if (!QdStringCopySubstring(path, QdRangeMake(2, QdStringGetLength(path) - 2), &name))
    return false;
  QdStringRef mapped = FindMapping(name);
  if (mapped != nullptr && !QdStringIsEmpty(mapped)) {
    // Where an absolute mapping leads is not tested here; QdLibraryResolvePath does that for every
    // result.
    if (QdPathIsAbsolute(mapped)) return QdStringCopy(mapped, r_path);
    // A mapping to another "./" name is looked up in turn, so mappings can chain.
    if (QdStringBeginsWithCString(mapped, "./", kQdStringOptionCompareExact))
      return ResolveLocalName(mapped, r_path);
    // A bare mapped name replaces the asked one and is placed in the engine folder below.
    name = QdAutoRef<QdStringRef>::Retained(mapped);
  }
  if (gLibraryEngineFolder.get() == nullptr) return false;
  return QdPathAppend(gLibraryEngineFolder, name, r_path);
}

}  // namespace

void QdLibrarySetFolder(QdStringRef programFolder) {
  KeepFolder(gLibraryEngineFolder, programFolder);
}

// Null turns mapping off, since FindMapping tests for it.
void QdLibrarySetMappingLookup(QdLibraryMappingLookup lookup) {
  gLibraryMappingLookup = lookup;
}

bool QdLibraryIsAllowedMapping(QdStringRef path) {
  if (path == nullptr) return false;
  // Nothing is normalised here, so both tests are needed: "/app/../x" begins with "/app/" and only
  // the step test refuses it.
  if (!QdStringBeginsWithCString(path, "./", kQdStringOptionCompareExact))
    return IsPlainAbsolute(path) && IsInside(path, gLibraryEngineFolder);
  QdAutoRef<QdStringRef> rest, located;
  // The folder is tested before it is joined with the rest, and the joined path must then pass the
  // same two tests as an absolute one.
  return gLibraryEngineFolder.get() != nullptr &&
         QdStringCopySubstring(path, QdRangeMake(2, QdStringGetLength(path) - 2), &rest) &&
         QdPathAppend(gLibraryEngineFolder, rest, &located) && IsPlainAbsolute(located) &&
         IsInside(located, gLibraryEngineFolder);
}

bool QdLibraryResolvePath(QdStringRef path, QdStringRef *r_path) {
  QdAutoRef<QdStringRef> located;
  if (QdStringBeginsWithCString(path, "./", kQdStringOptionCompareExact)) {
    if (!ResolveLocalName(path, &located)) return false;
  } else {
    located = QdAutoRef<QdStringRef>::Retained(path);
  }
  // A relative path would be found through the current folder or the loader's search.
  if (!QdPathIsAbsolute(located)) return false;
  QdAutoRef<QdStringRef> normal;
  // Normalising must come before the folder test, which compares text only and would accept a path
  // that climbs out through "..".
  if (!QdPathNormalize(located, &normal)) return false;
  if (!IsInside(normal, gLibraryEngineFolder)) return false;
  *r_path = normal.take();
  return true;
}

QdSLibraryRef QdLibraryLoad(QdStringRef path) {
  QdAutoRef<QdStringRef> resolved, leaf, file;
  if (!QdLibraryResolvePath(path, &resolved) || !QdPathSplit(resolved, nullptr, &leaf, false)) {
    QdErrorReset();
    return nullptr;
  }
  uint32_t point = 0;
  // Only the leaf is searched, so a point in a folder name does not count: "/app/v1.2/foo" becomes
  // "/app/v1.2/foo.so", while "foo.1" keeps its name.
  if (QdStringFirstIndexOfChar(leaf, '.', 0, kQdStringOptionCompareExact, &point))
    file = resolved;
  else if (!QdStringFormat(&file, "%@.so", resolved.get())) {
    QdErrorReset();
    return nullptr;
  }
  QdSLibraryRef library = nullptr;
  // The error is cleared on failure because callers go on to try another name. A loaded library
  // belongs to the caller, who gives it back with QdLibraryRelease.
  if (!QdSLibraryCreateWithPath(file, &library)) {
    QdErrorReset();
    return nullptr;
  }
  return library;
}

QdSLibraryRef QdLibraryLoadWithCString(const char *name) {
  QdAutoRef<QdStringRef> plain, local;
  if (!QdStringCreateWithCString(name, &plain)) {
    QdErrorReset();
    return nullptr;
  }
  // A bare "foo" is not absolute and fails here; as "./foo" it can then reach the mapping and the
  // engine folder.
  if (QdSLibraryRef library = QdLibraryLoad(plain)) return library;
  if (!QdStringFormat(&local, "./%@", plain.get())) {
    QdErrorReset();
    return nullptr;
  }
  return QdLibraryLoad(local);
}

namespace {

// The path as given, then with "lib" before its leaf.
QdSLibraryRef LoadWithLibPrefix(QdStringRef path) {
  if (QdSLibraryRef library = QdLibraryLoad(path)) return library;
  uint32_t slash = 0;
  QdAutoRef<QdStringRef> prefixed;
  bool ok;
  if (QdStringLastIndexOfChar(path, u'/', QdStringGetLength(path), kQdStringOptionCompareExact,
                              &slash)) {
    // The slash stays with the folder part. For "./ext/foo" the slash is at 5, the folder takes 6
    // characters, the leaf 3, and the result is "./ext/libfoo".
    QdRange folder = QdRangeMake(0, slash + 1);
    QdRange leaf = QdRangeMake(slash + 1, QdStringGetLength(path) - slash - 1);
    ok = QdStringFormat(&prefixed, "%*@lib%*@", &folder, path, &leaf, path);
  } else {
    ok = QdStringFormat(&prefixed, "lib%@", path);
  }
  if (!ok) {
    QdErrorReset();
    return nullptr;
  }
  // The prefixed path is resolved from the start, so "./libfoo" may have a mapping of its own.
  return QdLibraryLoad(prefixed);
}

}  // namespace

QdSLibraryRef QdLibraryLoadFromProgramFolder(QdStringRef name) {
  if (name == nullptr || QdStringIsEmpty(name)) return nullptr;
  if (QdPathIsAbsolute(name)) return LoadWithLibPrefix(name);
  QdAutoRef<QdStringRef> rooted, local;
  // The rooted form is never loaded. It only lets IsPlainAbsolute check the steps of a relative
  // name: "a/../b" is tested as "/a/../b" and refused.
  if (!QdStringFormat(&rooted, "/%@", name) || !IsPlainAbsolute(rooted) ||
      !QdStringFormat(&local, "./%@", name)) {
    QdErrorReset();
    return nullptr;
  }
  return LoadWithLibPrefix(local);
}

void *QdLibraryLookupSymbol(QdSLibraryRef library, QdStringRef name) {
  return QdSLibraryLookupSymbol(library, name);
}

void *QdLibraryLookupCSymbol(QdSLibraryRef library, const char *name) {
  QdAutoRef<QdStringRef> symbol;
  if (!QdStringCreateWithCString(name, &symbol)) {
    QdErrorReset();
    return nullptr;
  }
  return QdSLibraryLookupSymbol(library, symbol);
}

void QdLibraryRelease(QdSLibraryRef library) {
  if (library != nullptr) QdValueRelease(library);
}

char *QdLibraryCopyNativePathUtf8(QdSLibraryRef library) {
  QdAutoRef<QdStringRef> path;
  char *utf8 = nullptr;
  if (!QdSLibraryCopyNativePath(library, &path) || !QdStringConvertToUTF8String(path, &utf8)) {
    QdErrorReset();
    return nullptr;
  }
  return utf8;
}
