// The bitmap-effects record's copy and free.
#include "engine/object/bitmap_effects.h"

#include <new>

// Copies a record before freeing the one the field held, so running out of memory loses nothing
// and source may be that same record.
bool QdBitmapEffectsCopy(QdBitmapEffects **x_field, const QdBitmapEffects *source) {
  QdBitmapEffects *copy = nullptr;
  if (source != nullptr && source->present != 0) {
    copy = new (std::nothrow) QdBitmapEffects(*source);
    if (copy == nullptr) return false;
  }
  QdBitmapEffectsFree(*x_field);
  *x_field = copy;
  return true;
}

void QdBitmapEffectsFree(QdBitmapEffects *effects) { delete effects; }
