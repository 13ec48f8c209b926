// The routines behind "resolve image": the image an id or a name names as seen from an object
// (its behaviour stacks, its own stack, the stacks in use), handed back as its long id in "it".
#pragma once

#include <cstdint>

#include "engine/script/script.h"

void QdExecInterfaceResolveImageById(QdExecContext &ctx, QdObject *object, uint32_t id);
void QdExecInterfaceResolveImageByName(QdExecContext &ctx, QdObject *object, QdStringRef name);
