// Interface routines of the stack commands that need no display.
#pragma once

#include "engine/object/object.h"
#include "engine/script/script.h"

// Tidies the stack's storage: every control drops the per-card data of cards that are gone, and
// each substack does the same.
void QdExecInterfaceCompact(QdExecContext &ctx, QdObject *stack);
