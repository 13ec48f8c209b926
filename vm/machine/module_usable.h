// Making a module usable: its dependencies made usable first and their instances kept, its
// imports bound, its initializer run, its type records turned into type information and its
// bytecode checked.
#pragma once

#include "foundation/foundation.h"
#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// Idempotent once it has succeeded; a failed attempt may be repeated.
QD_EXPORT bool QdScriptModuleEnsureUsable(QdScriptModule *module);
QD_EXPORT bool QdScriptIsModuleUsable(const QdScriptModule *module);
QD_EXPORT QdNameRef QdScriptGetNameOfModule(const QdScriptModule *module);
QD_EXPORT bool QdScriptIsModuleALibrary(const QdScriptModule *module);
QD_EXPORT bool QdScriptIsModuleAWidget(const QdScriptModule *module);
// The word for a definition kind that messages use ("handler", "type" ...), borrowed.
QD_EXPORT QdStringRef QdScriptDescribeDefinitionKind(uint32_t kind);

// Turns every type record into type information, in index order (called by
// QdScriptModuleEnsureUsable). A defined type naming a definition that has no type gives false
// with nothing pending.
bool QdScriptModuleResolveTypes(QdScriptModule *module);
// Whether contents of the descriptor are plain bytes, as those of the builtin scalar types are:
// copied and moved by copying the bytes, nothing to finalise, never undefined.
bool QdScriptForeignDescriptorIsPlain(const QdForeignTypeDescriptor *descriptor);

QD_EXTERN_C_END
