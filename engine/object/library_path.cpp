// Resolving library names to absolute paths in the allowed folders and loading them.
#include "engine/object/library_path.h"

#include <vector>

#include "engine/object/engine_path.h"

namespace {

QdAutoRef<QdStringRef> gLibraryEngineFolder, gLibraryConfiguredFolder;

struct MappedLibrary {
  QdAutoRef<QdStringRef> name;
  QdAutoRef<QdStringRef> path;
};
std::vector<MappedLibrary> gLibraryMapping;

void KeepFolder(QdAutoRef<QdStringRef> &r_folder, QdStringRef folder) {
  r_folder.reset();
  if (folder == nullptr || !QdPathIsAbsolute(folder)) return;
  if (!QdPathNormalize(folder, &r_folder)) QdErrorReset();
}

// The path lies inside the folder: the folder's text followed by "/".
bool IsInside(QdStringRef path, QdStringRef folder) {
  if (folder == nullptr || QdStringIsEmpty(folder)) return false;
  const uint32_t length = QdStringGetLength(folder);
  if (QdStringGetLength(path) <= length ||
      !QdStringBeginsWith(path, folder, kQdStringOptionCompareExact, nullptr))
    return false;
  return QdStringGetCharAtIndex(folder, length - 1) == u'/' ||
         QdStringGetCharAtIndex(path, length) == u'/';
}

QdStringRef FindMapping(QdStringRef name) {
  for (const MappedLibrary &entry : gLibraryMapping) {
    if (QdStringIsEqualTo(entry.name, name, kQdStringOptionCompareCaseless)) return entry.path;
  }
  return nullptr;
}

// The name after "./": its mapped path, else the name in the engine folder.
bool ResolveLocalName(QdStringRef path, QdStringRef *r_path) {
  QdAutoRef<QdStringRef> name;
  if (!QdStringCopySubstring(path, QdRangeMake(2, QdStringGetLength(path) - 2), &name))
    return false;
  QdStringRef mapped = FindMapping(name);
  if (mapped != nullptr && !QdStringIsEmpty(mapped)) {
    if (QdPathIsAbsolute(mapped)) return QdStringCopy(mapped, r_path);
    if (QdStringBeginsWithCString(mapped, "./", kQdStringOptionCompareExact))
      return ResolveLocalName(mapped, r_path);
    name = QdAutoRef<QdStringRef>::Retained(mapped);
  }
  if (gLibraryEngineFolder.get() == nullptr) return false;
  return QdPathAppend(gLibraryEngineFolder, name, r_path);
}

}  // namespace

void QdLibrarySetFolders(QdStringRef engineFolder, QdStringRef configuredFolder) {
  KeepFolder(gLibraryEngineFolder, engineFolder);
  KeepFolder(gLibraryConfiguredFolder, configuredFolder);
}

void QdLibraryMapName(QdStringRef name, QdStringRef path) {
  for (MappedLibrary &entry : gLibraryMapping) {
    if (QdStringIsEqualTo(entry.name, name, kQdStringOptionCompareCaseless)) {
      entry.path = QdAutoRef<QdStringRef>::Retained(path);
      return;
    }
  }
  gLibraryMapping.push_back(
      {QdAutoRef<QdStringRef>::Retained(name), QdAutoRef<QdStringRef>::Retained(path)});
}

void QdLibraryClearMapping() {
  gLibraryMapping.clear();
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
  if (!QdPathNormalize(located, &normal)) return false;
  if (!IsInside(normal, gLibraryEngineFolder) && !IsInside(normal, gLibraryConfiguredFolder))
    return false;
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
  if (QdStringFirstIndexOfChar(leaf, '.', 0, kQdStringOptionCompareExact, &point))
    file = resolved;
  else if (!QdStringFormat(&file, "%@.so", resolved.get())) {
    QdErrorReset();
    return nullptr;
  }
  QdSLibraryRef library = nullptr;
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
  if (QdSLibraryRef library = QdLibraryLoad(plain)) return library;
  if (!QdStringFormat(&local, "./%@", plain.get())) {
    QdErrorReset();
    return nullptr;
  }
  return QdLibraryLoad(local);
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
