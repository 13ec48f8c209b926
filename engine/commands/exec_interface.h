// Interface routines of the stack commands that need no display.
#pragma once

#include "engine/object/object.h"
#include "engine/script/script.h"

// Tidies the stack's storage. A headless stack keeps no group-editing state and its cards hold
// no per-card data to prune, so there is nothing to do until the editing tools exist.
void QdExecInterfaceCompact(QdExecContext &ctx, QdObject *stack);
