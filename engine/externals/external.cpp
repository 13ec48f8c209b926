// Finding, sharing and counting external libraries. Names resolve only into the program's
// folder (or a mapping that stays inside it), never through the current folder or the system's
// library search.
#include "engine/externals/external.h"

#include "engine/object/object.h"

QdExternal *gExternals = nullptr;

QdExternal::~QdExternal() {
  QdLibraryRelease(library_);
}

namespace {

QdSLibraryRef LoadLibrary(QdStringRef name) {
  if (name == nullptr || QdStringIsEmpty(name)) return nullptr;
  return QdLibraryLoadFromProgramFolder(name);
}

QdExternal *FindLoaded(QdSLibraryRef library) {
  for (QdExternal *external = gExternals; external != nullptr; external = external->next)
    if (QdValueIsEqualTo(external->getLibrary(), library)) return external;
  return nullptr;
}

QdExternal *CreateForExports(QdSLibraryRef library) {
  if (QdLibraryLookupCSymbol(library, "QdExternalDescribe") != nullptr)
    return QdExternalCreateV2(library);
  if (QdLibraryLookupCSymbol(library, "getXtable") != nullptr) return QdExternalCreateV1(library);
  return nullptr;
}

}  // namespace

QdExternal *QdExternalLoad(QdStringRef name) {
  QdSLibraryRef library = LoadLibrary(name);
  if (library == nullptr) return nullptr;
  QdExternal *external = FindLoaded(library);
  if (external != nullptr) {
    QdLibraryRelease(library);
  } else {
    external = CreateForExports(library);
    if (external == nullptr) {
      QdLibraryRelease(library);
      return nullptr;
    }
    external->next = gExternals;
    gExternals = external;
    external->prepared = external->prepare();
  }
  // A library that refused once stays refused: its entry points are never called again.
  if (!external->prepared) return nullptr;
  if (external->references == 0 && !external->initialize()) return nullptr;
  ++external->references;
  return external;
}

void QdExternalRelease(QdExternal *external) {
  if (external == nullptr || external->references == 0) return;
  if (--external->references == 0) external->finalize();
}

void QdExternalUnloadAll() {
  while (gExternals != nullptr) {
    QdExternal *external = gExternals;
    gExternals = external->next;
    delete external;
  }
}
