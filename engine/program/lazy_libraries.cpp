// The first call into a library the program maps on use rather than at start (the drawing,
// font, image, colour and script-host libraries a headless run never calls): the entries
// scripts/lazy-libraries.py writes come here once per function, and this opens the library by
// its soname, looks the function up and fills the entry's slot, so later calls jump straight
// to it.
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

extern "C" {
extern void *gQdLazySlots[];
extern void *gQdLazyHandles[];
extern const uint32_t kQdLazySymbolCount;
extern const uint32_t kQdLazyLibraryCount;
// Per function: the offset of its name in kQdLazyNames and the index of its library.
extern const uint32_t kQdLazySymbols[][2];
// Per library: the offset of its soname in kQdLazyNames.
extern const uint32_t kQdLazyLibraries[];
extern const char kQdLazyNames[];
__attribute__((visibility("hidden"))) void *QdLazyBind(uint32_t index);
}

namespace {

// A library that cannot be opened or lacks the function stops the program as the loader
// would have stopped it at start, with the loader's own reason.
[[noreturn]] void Fail(const char *what) {
  const char *reason = dlerror();
  const char *parts[] = {"quaverline: cannot load ", what, ": ", reason != nullptr ? reason : "",
                         "\n"};
  for (const char *part : parts) {
    const ssize_t ignored = write(STDERR_FILENO, part, strlen(part));
    (void)ignored;
  }
  _exit(127);
}

}  // namespace

void *QdLazyBind(uint32_t index) {
  if (index >= kQdLazySymbolCount) Fail("an unknown function");
  const uint32_t library = kQdLazySymbols[index][1];
  const char *soname = kQdLazyNames + kQdLazyLibraries[library];
  void *handle = __atomic_load_n(&gQdLazyHandles[library], __ATOMIC_ACQUIRE);
  if (handle == nullptr) {
    // Global, as a library the program needed at start was, so what it opens later (its
    // plugins, a module's own copy of it) finds the same one. Two threads opening it at once
    // get the same handle.
    handle = dlopen(soname, RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) Fail(soname);
    __atomic_store_n(&gQdLazyHandles[library], handle, __ATOMIC_RELEASE);
  }
  const char *name = kQdLazyNames + kQdLazySymbols[index][0];
  void *function = dlsym(handle, name);
  if (function == nullptr) Fail(name);
  __atomic_store_n(&gQdLazySlots[index], function, __ATOMIC_RELEASE);
  return function;
}
