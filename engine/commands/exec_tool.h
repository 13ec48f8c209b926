// Choosing the current tool, and the "tool" global property that reads and chooses it.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// Chooses the tool by number, or with number 0 by the first three characters of its name
// (error 61 when none matches, and nothing changes). A change clears the undo list and, unless
// the pointer is chosen, the selection; under the browse tool the context's object and its
// stack's current card idle again at the idle rate; then "newTool" goes to the context's
// object with the tool's name.
void QdChooseTool(QdExecContext &ctx, QdStringRef name, uint32_t number);

// The current tool as "<name> tool"; a new reference.
void QdExecInterfaceGetTool(QdExecContext &ctx, QdStringRef &r_value);
void QdExecInterfaceSetTool(QdExecContext &ctx, QdStringRef value);
