// The headless answers of the property services, and the globals of message sending.
#include "engine/properties/property_services.h"

#include "foundation/api/array.h"
#include "foundation/api/value.h"

bool QdPropertyServices::copyBehaviorUses(QdObject *object, QdArrayRef *r_uses) {
  *r_uses = QdArrayRef(QdValueRetain(kQdEmptyArray));
  return true;
}

namespace {
QdPropertyServices gHeadlessProperties;
QdScriptObjectServices gHeadlessScriptObjects;
}  // namespace

QdPropertyServices *gPropertyServices = &gHeadlessProperties;
QdScriptObjectServices *gScriptObjectServices = &gHeadlessScriptObjects;

void QdPropertyServicesReset() {
  gPropertyServices = &gHeadlessProperties;
  gScriptObjectServices = &gHeadlessScriptObjects;
}

// gTarget belongs to the object model's message path, gDebugContexts to the script core's
// calls.
