// The software compositor: tiles stored as plain copies in memory, blended into the locked
// pixels of the window surface with the pixel combiner of the current layer's ink.
#pragma once

#include "engine/render/tile_cache.h"

// Fills the block with the compositor's functions and a new context; false, block untouched,
// when memory runs out.
bool QdSoftwareCompositorConfigure(QdTileCache *cache, QdTileCacheCompositor &r_block);
