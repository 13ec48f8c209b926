// The object's property operations, handed over to the installed property access.
#include "engine/object/object_property_access.h"

#include "engine/object/object_base.h"

namespace {
// Each operation passes the object and its arguments unchanged to gObjectPropertyAccess and
// returns whatever that answers. The pointer starts at a plain base-class instance, whose reads
// and writes return false and whose table getters return null, so callers have to cope with both
// until another access is installed. Changing an id or a name has a second step here,
// QdObjectReferencesChanged.
QdObjectPropertyAccess gNoProperties;
}  // namespace

// Set from a constant address, so it is valid even while other globals are still being
// constructed.
QdObjectPropertyAccess *gObjectPropertyAccess = &gNoProperties;

const QdPropertyTable *QdObject::getPropertyTable() const {
  return gObjectPropertyAccess->getObjectTable();
}

const QdPropertyTable *QdObject::getExtraPropertyTable() const {
  return gObjectPropertyAccess->getExtraTable();
}

bool QdObject::getProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, QdExecValue *r_value) {
  return gObjectPropertyAccess->getProperty(this, ctx, part, property, index, effective, r_value);
}

bool QdObject::setProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                           bool effective, const QdExecValue &value) {
  return gObjectPropertyAccess->setProperty(this, ctx, part, property, index, effective, value);
}

bool QdObject::getCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *r_value) {
  return gObjectPropertyAccess->getCustomProperty(this, ctx, set, name, part, r_value);
}

bool QdObject::setCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                                 QdExecValue *value) {
  return gObjectPropertyAccess->setCustomProperty(this, ctx, set, name, part, value);
}

void QdObject::setId(QdExecContext *ctx, uint32_t newId) {
  gObjectPropertyAccess->setId(this, ctx, newId);
  // Comes after the change, and goes out even when the access left the id alone, since setId
  // returns no result to test.
  QdObjectReferencesChanged();
}

void QdObject::setName(QdExecContext *ctx, QdStringRef newName) {
  gObjectPropertyAccess->setName(this, ctx, newName);
  QdObjectReferencesChanged();
}
