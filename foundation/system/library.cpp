// Library values: a module handle of the dynamic loader (dlopen), looked up by path or by an
// address inside an already loaded module, with symbol look-up and the module's file path.
#include "foundation/system/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"
#include "foundation/system/path.h"

QdTypeInfoRef kQdSLibraryTypeInfo = nullptr;

namespace {

struct QdSLibrary {
  void *handle;  // null until loaded
};

void *QdSLibraryGetHandle(QdValueRef library) {
  return static_cast<QdSLibrary *>(QdValueGetCustomPayload(static_cast<QdCustomValueRef>(library)))
      ->handle;
}

void QdSLibraryDestroy(QdValueRef library) {
  void *handle = QdSLibraryGetHandle(library);
  if (handle != nullptr) dlclose(handle);
}

bool QdSLibraryCopy(QdValueRef library, bool release, QdValueRef *r_copy) {
  *r_copy = release ? library : QdValueRetain(library);
  return true;
}

bool QdSLibraryEqual(QdValueRef left, QdValueRef right) {
  return QdSLibraryGetHandle(left) == QdSLibraryGetHandle(right);
}

// Every loaded library hashes alike, so libraries equal by handle always hash alike.
uint32_t QdSLibraryHash(QdValueRef library) {
  return QdSLibraryGetHandle(library) != nullptr ? 1 : 0;
}

bool QdSLibraryDescribe(QdValueRef library, QdStringRef *r_description) {
  return false;
}

const QdValueCustomCallbacks kQdSLibraryCallbacks = {
    0,       QdSLibraryDestroy, QdSLibraryCopy, QdSLibraryEqual, QdSLibraryHash, QdSLibraryDescribe,
    nullptr, nullptr,
};

// Wraps a loaded handle, which the value then owns; on failure the handle is given back.
bool QdSLibraryCreateWithHandle(void *handle, QdSLibraryRef *r_library) {
  QdCustomValueRef library;
  if (!QdValueCreateCustom(kQdSLibraryTypeInfo, sizeof(QdSLibrary), &library)) {
    dlclose(handle);
    return false;
  }
  static_cast<QdSLibrary *>(QdValueGetCustomPayload(library))->handle = handle;
  *r_library = library;
  return true;
}

// The running program's own file: the buffer grows until the link fits.
bool QdSReadProgramPath(std::string *r_path) {
  std::string buffer(261, '\0');
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      *r_path = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() + 260);
  }
}

bool QdSLibraryGetFilePath(QdSLibraryRef library, std::string *r_path) {
  void *handle = QdSLibraryGetHandle(library);
  struct link_map *map = nullptr;
  if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    return false;
  // The loader gives the main program no name of its own.
  if (map->l_name == nullptr || map->l_name[0] == '\0') return QdSReadProgramPath(r_path);
  if (map->l_name[0] != '/') {
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved) != nullptr) {
      *r_path = resolved;
      return true;
    }
  }
  *r_path = map->l_name;
  return true;
}

}  // namespace

bool QdSLibraryTypeCreate(void) {
  QdNameRef name = QdNAME("zortavel.system.Library");
  if (name == nullptr) return false;
  return QdNamedCustomTypeInfoCreate(name, kQdNullTypeInfo, &kQdSLibraryCallbacks,
                                     &kQdSLibraryTypeInfo);
}

void QdSLibraryTypeRelease(void) {
  if (kQdSLibraryTypeInfo != nullptr) QdValueRelease(kQdSLibraryTypeInfo);
  kQdSLibraryTypeInfo = nullptr;
}

extern "C" {

bool QdSLibraryCreateWithPath(QdStringRef path, QdSLibraryRef *r_library) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  void *handle = dlopen(native.get(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  return QdSLibraryCreateWithHandle(handle, r_library);
}

bool QdSLibraryCreateWithAddress(void *address, QdSLibraryRef *r_library) {
  struct link_map *map = nullptr;
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
  // The loader's own index of mapped ranges: dladdr would also look for the nearest symbol,
  // a walk over every symbol the program exports, for a name nothing here reads.
  struct dl_find_object found;
  if (_dl_find_object(address, &found) != 0 || found.dlfo_link_map == nullptr) return false;
  map = found.dlfo_link_map;
#else
  Dl_info info;
  if (dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr)
    return false;
#endif
  // Both forms add a reference to the module that the value gives back when destroyed.
  void *handle = map->l_name == nullptr || map->l_name[0] == '\0'
                     ? dlopen(nullptr, RTLD_NOW)
                     : dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  return QdSLibraryCreateWithHandle(handle, r_library);
}

bool QdSLibraryCopyNativePath(QdSLibraryRef library, QdStringRef *r_path) {
  std::string path;
  if (!QdSLibraryGetFilePath(library, &path)) return false;
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path.data()),
                                 static_cast<uint32_t>(path.size()), kQdStringEncodingUTF8, false,
                                 r_path);
}

bool QdSLibraryCopyPath(QdSLibraryRef library, QdStringRef *r_path) {
  std::string path;
  if (!QdSLibraryGetFilePath(library, &path)) return false;
  return QdSPathCreateFromNative(path.data(), path.size(), r_path);
}

void *QdSLibraryLookupSymbol(QdSLibraryRef library, QdStringRef name) {
  void *handle = QdSLibraryGetHandle(library);
  if (handle == nullptr) return nullptr;
  uint32_t length = QdStringGetLength(name);
  for (uint32_t i = 0; i < length; i++)
    if (QdStringGetCharAtIndex(name, i) == 0) return nullptr;  // no native form
  char *native;
  if (!QdStringConvertToUTF8String(name, &native)) {
    QdErrorReset();
    return nullptr;
  }
  void *symbol = dlsym(handle, native);
  QdMemoryDeallocate(native);
  return symbol;
}

}  // extern "C"
