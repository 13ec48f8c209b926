// The installer's project capsule: found in the program's ".project" section (or the "%@.dat"
// file beside the program), inflated whole and checked against its MD5 digest before any of
// its stacks is loaded or its start-up script run. The stack readers of project_stacks.h load
// the verified sections.
#pragma once

#include <stdint.h>

#include <vector>

#include "foundation/foundation.h"

enum : uint32_t {
  kQdProjectSectionEnd = 0,
  kQdProjectSectionPrologue = 1,
  kQdProjectSectionChecksum = 2,
  kQdProjectSectionMainStack = 3,
  kQdProjectSectionMainScriptOnlyStack = 4,
  kQdProjectSectionAuxiliaryStack = 7,
  kQdProjectSectionAuxiliaryScriptOnlyStack = 8,
  kQdProjectSectionStartupScript = 10,
  // The platform modules the program carries in its ".modules" section: for each, a name
  // length byte, the file name, big-endian u64 offset and size within the section, and the
  // SHA-256 of its bytes. Loading the project passes over it.
  kQdProjectSectionCarriedModules = 11,
};

// A section kept for loading: stacks and the start-up script, in capsule order.
struct QdProjectSection {
  uint32_t type;
  std::vector<uint8_t> body;
};

// Reads and verifies a capsule's compressed data: every section is inflated and kept, the
// checksum section must be present, must match the digest of everything before it, and may be
// followed only by the end section. On failure r_failure is the message for "the result", or
// null when the data itself was unreadable.
bool QdProjectCapsuleReadMemory(const uint8_t *bytes, uint64_t count,
                                std::vector<QdProjectSection> *r_sections, const char **r_failure);
// The same from an open descriptor (taken over and closed) from offset 0.
bool QdProjectCapsuleReadDescriptor(int fd, std::vector<QdProjectSection> *r_sections,
                                    const char **r_failure);

// What loading the verified sections does with each of them: the program's are the stack
// readers of project_stacks.h.
struct QdProjectServices {
  // Reads the main stack from a stack file image (binary, or script-only text) and makes it
  // the main and default stack.
  bool (*readMainStack)(const uint8_t *bytes, uint64_t count, bool script_only);
  // Reads an auxiliary stack and adds it to the loaded stacks.
  bool (*readAuxiliaryStack)(const uint8_t *bytes, uint64_t count, bool script_only);
  // Runs native text as a script of the main stack.
  bool (*runStartupScript)(QdStringRef script);
  // Opens the main stack's objects, resolves behaviours, runs the dispatcher's start-up step
  // and, unless that asked to quit, opens the main stack's window.
  bool (*openMainStack)();
};

// Hands the sections to the services in order; false with the message for "the result".
bool QdProjectLoadSections(const std::vector<QdProjectSection> &sections,
                           const QdProjectServices &services, const char **r_failure);

// Reads and verifies the capsule of the program at `program_path`: its ".project" section, or
// when that asks for it the file program_path + ".dat", accepted only when it is a regular file
// owned by root or by the program's owner and writable by neither group nor others.
bool QdProjectReadFromProgram(const char *program_path, std::vector<QdProjectSection> *r_sections,
                              const char **r_failure);
// Hands over sections read from the program before its project loads (the display's module is
// looked up in the capsule before then); the load of the same program takes them instead of
// reading the capsule again.
void QdProjectKeepEarlySections(const char *program_path, std::vector<QdProjectSection> sections);

// The whole load for the program at `program_path`: its capsule read as above, then loaded.
bool QdProjectLoadFromProgram(const char *program_path, const char **r_failure);

// The installer build's project loader for start-up (see QdModeSetProjectLoader): loads from
// the engine's own path and leaves a failure's message in "the result".
bool QdInstallerLoadProject();
