// The core error types of the error module, made and released around its start-up and
// shutdown.
#pragma once

extern "C" {
// Makes the four core named error types (out of memory, generic, unbound type, unimplemented).
bool QdErrorCreateCoreTypes(void);
void QdErrorReleaseCoreTypes(void);
}
