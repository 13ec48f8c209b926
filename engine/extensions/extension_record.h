// One loaded extension, and the list of them that loading and message delivery share.
#pragma once

#include "foundation/foundation.h"
#include "vm/machine/machine.h"

struct QdExtensionRecord {
  QdExtensionRecord *next = nullptr;
  QdNameRef name = nullptr;
  QdStringRef resource_path = nullptr;   // none until a path is set
  QdStringRef folder = nullptr;          // of the file it came from; none for data
  QdScriptModule *module = nullptr;      // counted
  QdScriptInstance *instance = nullptr;  // a library's shared instance, counted
};

// Newest first. The changed flag is set whenever a record comes or goes.
extern QdExtensionRecord *gExtensions;
extern bool gExtensionsChanged;
