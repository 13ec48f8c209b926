// The table of predefined names and its start-up and shutdown.
#include "engine/object/predefined_names.h"

#include <string.h>

#include "foundation/api/name.h"
#include "foundation/api/value.h"

// The name list is expanded twice here, first into the globals and then into table rows holding
// each text and its global's address, so the two cannot drift apart. Creation and release both
// walk that table.
#define QD_PREDEFINED_NAME(global, text) QdNameRef global = nullptr;
#include "engine/object/predefined_name_list.h"
#undef QD_PREDEFINED_NAME

const QdPredefinedName kQdPredefinedNames[] = {
#define QD_PREDEFINED_NAME(global, text) {text, &global},
#include "engine/object/predefined_name_list.h"
#undef QD_PREDEFINED_NAME
};

const uint32_t kQdPredefinedNameCount = sizeof kQdPredefinedNames / sizeof kQdPredefinedNames[0];

bool QdPredefinedNamesCreate() {
  for (uint32_t i = 0; i < kQdPredefinedNameCount; i++) {
    const QdPredefinedName &row = kQdPredefinedNames[i];
    if (!QdNameCreateWithNativeChars(row.text, static_cast<uint32_t>(strlen(row.text)),
                                     row.global)) {
      // Walks the whole table, including rows not reached yet; their globals are still null, so
      // QdValueRelease must accept null.
      QdPredefinedNamesRelease();
      return false;
    }
  }
  return true;
}

void QdPredefinedNamesRelease() {
  for (uint32_t i = 0; i < kQdPredefinedNameCount; i++) {
    // Clearing the global afterwards keeps a second release from dropping the same name twice.
    QdValueRelease(*kQdPredefinedNames[i].global);
    *kQdPredefinedNames[i].global = nullptr;
  }
}
