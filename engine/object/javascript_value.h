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

// Pointers handed out for JavaScript object values, so that only those turn back into values,
// and only while the value lives: a value that dies takes its pointer out of the set.
QD_EXPORT bool QdJSObjectNoteHandedOut(QdValueRef value);
QD_EXPORT bool QdJSObjectIsHandedOut(const void *pointer);

QD_EXTERN_C_END
