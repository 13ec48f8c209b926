// Loads libcups.so.2 with the dynamic loader once, and looks up the calls the engine makes.
#include "platform/linux-system/cups_library.h"

#include <dlfcn.h>
#include <strings.h>

namespace {

template <typename Function>
bool Find(void *library, const char *symbol, Function *r_function) {
  *r_function = reinterpret_cast<Function>(dlsym(library, symbol));
  return *r_function != nullptr;
}

const QdCupsFunctions *Load() {
  static QdCupsFunctions functions;
  // Kept open for the life of the process: the table points into it.
  void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  bool found = Find(library, "cupsGetDests", &functions.getDests) &&
               Find(library, "cupsFreeDests", &functions.freeDests) &&
               Find(library, "cupsPrintFile", &functions.printFile) &&
               Find(library, "pwgMediaForPWG", &functions.mediaForPwg) &&
               Find(library, "pwgMediaForLegacy", &functions.mediaForLegacy) &&
               Find(library, "pwgMediaForPPD", &functions.mediaForPpd) &&
               Find(library, "pwgMediaForSize", &functions.mediaForSize);
  if (!found) {
    dlclose(library);
    return nullptr;
  }
  return &functions;
}

}  // namespace

const QdCupsFunctions *QdCupsFunctionsGet() {
  static const QdCupsFunctions *functions = Load();
  return functions;
}

const char *QdCupsOptionGet(const char *name, int count, const cups_option_t *options) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(options[i].name, name) == 0) return options[i].value;
  return nullptr;
}
