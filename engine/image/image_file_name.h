// The representation a script's file name stands for: URL prefixes stripped, internet URLs to
// the shared referenced representation, and other names taken relative to the image's stack.
#pragma once

#include "engine/stack/stack.h"

class QdImageRep;

bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack, QdImageRep **r_rep);
