// The codes the system layer answers where a script reads a reason in "the result": the
// script commands turn each into its text, so the wording lives with the commands.
#pragma once

#include <cstdint>

typedef uint32_t QdOsError;
enum : QdOsError {
  kQdOsErrorNone = 0,
  kQdOsErrorCantOpen,          // refused in secure mode, or the file cannot be opened or made
  kQdOsErrorReadFailed,        // the file's bytes cannot be read or decoded
  kQdOsErrorWriteFailed,       // a byte cannot be written or reach the disk
  kQdOsErrorNotSupported,      // a service of other platforms
  kQdOsErrorNoAssociation,     // nothing opens the document or URL
  kQdOsErrorNotOpened,         // no such process, or it cannot be started
  kQdOsErrorLanguageNotFound,  // "do as" names a language the host does not run
  kQdOsErrorScriptFailed,      // the host's script ended in an error
};
