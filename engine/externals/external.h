// A loaded external library, whichever of the two interfaces it speaks, and the process-wide
// list of them. A library named by several stacks is loaded once: each handler table that
// holds it counts one reference, and it is initialised when the first table takes it and
// finalised when the last one lets it go. Libraries stay loaded until the engine shuts down.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// The handler types an external offers.
enum QdExternalHandlerKind : uint8_t {
  kQdExternalCommand = 1,
  kQdExternalFunction = 2,
};

// Called for each handler a library offers; false stops the listing.
using QdExternalListCallback = bool (*)(void *context, QdExternalHandlerKind kind, const char *name,
                                        uint32_t index);

class QdExternal {
 public:
  explicit QdExternal(QdSLibraryRef library) : library_(library) {}
  QdExternal(const QdExternal &) = delete;
  QdExternal &operator=(const QdExternal &) = delete;
  virtual ~QdExternal();

  // Owned by the external; the name the library gave itself.
  virtual const char *getName() const = 0;
  virtual QdExternalHandlerKind getHandlerType(uint32_t index) const = 0;
  // The native-text names, in the library's order.
  virtual bool listHandlers(QdExternalListCallback callback, void *context) const = 0;
  // Runs handler index for a message sent to object; NotHandled when the handler is of the
  // other type.
  virtual QdExecStatus handle(QdObject *object, QdHandlerType type, uint32_t index,
                              QdParameter *parameters) = 0;
  // Once, right after loading; false refuses the library for good.
  virtual bool prepare() = 0;
  // On every first and last reference.
  virtual bool initialize() = 0;
  virtual void finalize() = 0;

  QdSLibraryRef getLibrary() const { return library_; }

  QdExternal *next = nullptr;
  uint32_t references = 0;
  bool prepared = false;

 private:
  QdSLibraryRef library_;  // owned
};

// Newest first.
extern QdExternal *gExternals;

// Loads the library of that name (or reuses it) and takes a reference; null when it cannot be
// found in the folders libraries may come from, exports neither entry point, or refuses.
QdExternal *QdExternalLoad(QdStringRef name);
void QdExternalRelease(QdExternal *external);
// Destroys every external, without finalising them; at engine shutdown.
void QdExternalUnloadAll();

// The interface chosen by the library's exports (the named one first); null for neither.
QdExternal *QdExternalCreateV1(QdSLibraryRef library);
QdExternal *QdExternalCreateV2(QdSLibraryRef library);
