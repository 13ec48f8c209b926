// The names the engine compares and sends all the time (message names, variable names,
// keywords, format, font and dialog names), each made once at start-up and kept in a global of
// its own, so that sending a message or comparing a keyword never builds a name. The globals
// are named gName followed by the text in camel case (gNameMouseUp holds "mouseUp").
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

#define QD_PREDEFINED_NAME(global, text) extern QdNameRef global;
#include "engine/object/predefined_name_list.h"
#undef QD_PREDEFINED_NAME

// One row of the table: the text and the global that holds its name.
struct QdPredefinedName {
  const char *text;
  QdNameRef *global;
};

extern const QdPredefinedName kQdPredefinedNames[];
extern const uint32_t kQdPredefinedNameCount;

// At start-up, after the foundation: makes every name. False (the error pending) when one
// cannot be made; the names made so far are released again.
bool QdPredefinedNamesCreate();
// At shutdown: releases every name.
void QdPredefinedNamesRelease();
