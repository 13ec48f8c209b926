// The platform services over large outside libraries (the GTK display device, the GStreamer
// media player and recorder) are modules the program opens where they are first used, so a run
// that does not use them maps none of those libraries. A packaged program carries its modules
// inside itself and opens them from memory, after checking each against the digest it was
// packed with; a development build opens them from the one path the build put them at. Neither
// ever opens a library from the folder of the running program or the current folder (an
// installer run from a downloads folder must not take a library someone left beside it). Every
// symbol is bound at once, so a module that does not fit this program fails when it is opened.
#pragma once

#include <stdint.h>

// A module the program carries: its bytes (which stay valid for the life of the process) and
// the SHA-256 digest they must have.
struct QdCarriedModule {
  const uint8_t *bytes;
  uint64_t size;
  uint8_t digest[32];
};

// What the program carries of the module file `name`. True with *r_carried false when the
// program carries no modules at all (a development build: the build's path is used); true with
// *r_carried and the module when it carries it; false when it carries modules but not this one
// or cannot read them, after saying why on the standard error.
typedef bool (*QdPlatformModuleFinder)(const char *name, bool *r_carried,
                                       QdCarriedModule *r_module);
// Set by the program's start-up; without one every module comes from the build's path.
void QdPlatformModuleSetFinder(QdPlatformModuleFinder finder);

// The module's entry function, `entry`, looked up by name; null when the module cannot be
// opened or lacks the entry, after saying why on the standard error. The module is the one the
// program carries under the file name of `path`, or else the file at `path` itself.
void *QdPlatformModuleOpen(const char *path, const char *entry);
