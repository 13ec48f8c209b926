// Sorting the lines or items of a text, optionally by a key expression evaluated with "each"
// holding the piece: the text form of the sort command ("sort lines of x numeric by item 2 of
// each").
#pragma once

#include "engine/exec/sort.h"
#include "engine/script/script.h"

enum : uint32_t {
  kQdSortUnitLines = 61,
  kQdSortUnitItems = 64,
};

// The sorted text (a new reference) or false with the status Error: the item delimiter for
// items and the line delimiter otherwise, an empty delimiter failing. A text that ended with a
// line delimiter still does. `key` may be null.
bool QdExecInterfaceSortText(QdExecContext &ctx, QdStringRef text, uint32_t unit,
                             uint32_t direction, uint32_t type, QdExpression *key,
                             QdStringRef *r_text);
