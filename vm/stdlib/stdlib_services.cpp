// The default services of a machine that runs without an engine.
#include "vm/stdlib/stdlib_services.h"

#include "foundation/foundation.h"

namespace {

QdStdlibServices gDefaultStdlibServices;

}  // namespace

QdStdlibServices *gStdlibServices = &gDefaultStdlibServices;

bool QdStdlibServices::allowsDisk() {
  return true;
}

bool QdStdlibServices::quit(int32_t) {
  return QdErrorThrowGeneric(QdSTR("quitting needs the engine"));
}
