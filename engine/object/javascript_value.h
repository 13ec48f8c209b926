// JavaScript object values: custom foundation values that wrap the opaque handle of a
// JavaScript object, so the extension language's JavaScript library can pass such objects
// around. Nothing on this platform makes them; the type exists so that code naming it binds.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"
#include "foundation/api/value.h"

QD_EXTERN_C_BEGIN

// Called once with the handle when the last reference to the value goes.
typedef void (*QdJSObjectReleaseCallback)(uintptr_t handle);

// The named custom type "com.zortavel.emscripten.JSObject", made by QdJSObjectInitialize.
QD_EXPORT extern QdTypeInfoRef kQdJSObjectTypeInfo;

QD_EXPORT bool QdJSObjectInitialize(void);
// The release operation may be null.
QD_EXPORT bool QdJSObjectCreate(uintptr_t handle, QdJSObjectReleaseCallback release,
                                QdValueRef *r_value);
QD_EXPORT uintptr_t QdJSObjectGetID(QdValueRef value);

QD_EXTERN_C_END
