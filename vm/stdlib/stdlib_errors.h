// The generic errors the library's modules share; each raises the error and returns false.
#pragma once

#include "foundation/foundation.h"

inline bool QdStdlibThrow(const char *reason) {
  return QdErrorThrowGeneric(QdSTR(reason));
}
inline bool QdStdlibThrowOverflow() {
  return QdStdlibThrow("integer overflow");
}
inline bool QdStdlibThrowDivisionByZero() {
  return QdStdlibThrow("division by zero");
}
inline bool QdStdlibThrowOutOfRange() {
  return QdStdlibThrow("chunk index out of range");
}
