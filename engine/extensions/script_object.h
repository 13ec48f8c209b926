// The engine library's script objects: extension values that stand for engine objects without
// keeping them alive (a weak handle and a part number), the library's two error types, and the
// guard the widget host raises while script access is not allowed.
#pragma once

#include "engine/object/object.h"
#include "foundation/foundation.h"

extern QdTypeInfoRef kQdEngineScriptObjectTypeInfo;
extern QdTypeInfoRef kQdEngineScriptObjectDoesNotExistErrorTypeInfo;
extern QdTypeInfoRef kQdEngineScriptObjectNoContextErrorTypeInfo;
extern uint32_t gEngineNoScriptAccessDepth;

extern "C" {
QD_EXPORT QdTypeInfoRef QdEngineScriptObjectTypeInfo(void);
// A new script object for the object (null for nothing) and part.
QD_EXPORT bool QdEngineScriptObjectCreate(QdObject *object, uint32_t part,
                                          QdValueRef *r_script_object);
QD_EXPORT void QdEngineDisallowScriptAccess(void);
QD_EXPORT void QdEngineAllowScriptAccess(void);
}

// The object (null once it is gone, or for nothing) and part of a script object.
QdObject *QdEngineScriptObjectGetObject(QdValueRef script_object, uint32_t *r_part = nullptr);
// Raises the no-context error while script access is disallowed.
bool QdEngineCheckScriptAccess();
// The object of a script object that still exists, or null with the does-not-exist error.
QdObject *QdEngineRequireObject(QdValueRef script_object);

bool QdEngineScriptObjectsInitialize();
void QdEngineScriptObjectsFinalize();
