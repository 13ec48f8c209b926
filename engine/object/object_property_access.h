// How objects reach their properties: the object's property operations hand over to the access
// that the property library, which stands above the script core, installs at start-up
// (QdObjectPropertiesInitialize). Until then objects answer as having no properties.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

class QdExecContext;
class QdObject;
struct QdExecValue;
struct QdPropertyTable;

class QdObjectPropertyAccess {
 public:
  virtual ~QdObjectPropertyAccess() = default;
  // The object base table and the empty extra table.
  virtual const QdPropertyTable *getObjectTable() { return nullptr; }
  virtual const QdPropertyTable *getExtraTable() { return nullptr; }
  // The control table, whose parent is the object base table.
  virtual const QdPropertyTable *getControlTable() { return nullptr; }
  virtual bool getProperty(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                           QdNameRef index, bool effective, QdExecValue *r_value) {
    return false;
  }
  virtual bool setProperty(QdObject *object, QdExecContext *ctx, uint32_t part, uint32_t property,
                           QdNameRef index, bool effective, const QdExecValue &value) {
    return false;
  }
  virtual bool getCustomProperty(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                 QdNameRef name, uint32_t part, QdExecValue *r_value) {
    return false;
  }
  virtual bool setCustomProperty(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                 QdNameRef name, uint32_t part, QdExecValue *value) {
    return false;
  }
  virtual void setId(QdObject *object, QdExecContext *ctx, uint32_t newId) {}
  virtual void setName(QdObject *object, QdExecContext *ctx, QdStringRef newName) {}
};

// Never null: the headless default until the property library installs its own.
extern QdObjectPropertyAccess *gObjectPropertyAccess;
