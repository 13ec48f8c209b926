// The "properties" property: the lists of property names and ids that it reads for a class, the
// stack and card lists, and the read and write of the whole array.
#pragma once

#include <stdint.h>

#include "engine/properties/property_table.h"

struct QdObjectPropertyName {
  const char *name;  // the array key, upper and lower case as stored
  uint32_t property;
};

struct QdObjectPropertyList {
  uint32_t count;
  const QdObjectPropertyName *entries;
};

extern const QdObjectPropertyList kQdStackPropertiesList;
extern const QdObjectPropertyList kQdCardPropertiesList;

// The row workers of "properties" (plain and effective reads, plain writes).
void QdObjectGetPropertiesArray(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetEffectivePropertiesArray(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectSetPropertiesArray(QdExecContext *ctx, void *reference, const void *value);
