// The headless answers of the property services, and the globals of message sending.
#include "engine/properties/property_services.h"

#include "engine/script/exec_result.h"
#include "engine/script/variable.h"
#include "foundation/api/array.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

bool QdPropertyServices::copyResult(QdExecContext *ctx, QdExecValue *r_value) {
  if (gResult != nullptr) return gResult->copyExecValue(*r_value);
  QdExecValueSetValueRef(*r_value, QdValueRetain(kQdEmptyString));
  return true;
}

bool QdPropertyServices::takeParseErrors(QdStringRef *r_errors) {
  *r_errors = QdStringRef(QdValueRetain(kQdEmptyString));
  return true;
}

bool QdPropertyServices::getLayer(QdObject *object, uint32_t part, uint32_t *r_layer) {
  // A headless engine has no cards to place objects on.
  return false;
}

// No script core yet: scripts compile to no handlers, variables or script objects.
bool QdPropertyServices::listHandlers(QdObject *object, bool isTarget, QdStringRef *r_lines) {
  *r_lines = QdStringRef(QdValueRetain(kQdEmptyString));
  return true;
}

bool QdPropertyServices::listScriptVariables(QdObject *object, QdStringRef *r_lines) {
  *r_lines = QdStringRef(QdValueRetain(kQdEmptyString));
  return true;
}

bool QdPropertyServices::listHandlerVariables(QdObject *object, QdHandlerType kind,
                                              QdNameRef handler, QdStringRef *r_list,
                                              bool *r_found) {
  *r_found = false;
  return true;
}

bool QdPropertyServices::describeScript(QdObject *object, bool includePrivate,
                                        QdValueRef *r_description, bool *r_found) {
  *r_found = false;
  return true;
}

bool QdPropertyServices::copyBehaviorUses(QdObject *object, QdArrayRef *r_uses) {
  *r_uses = QdArrayRef(QdValueRetain(kQdEmptyArray));
  return true;
}

namespace {
QdPropertyServices gHeadlessProperties;
}  // namespace

QdPropertyServices *gPropertyServices = &gHeadlessProperties;

void QdPropertyServicesReset() {
  gPropertyServices = &gHeadlessProperties;
}

// gTarget belongs to the object model's message path, gDebugContexts to the script core's
// calls.
