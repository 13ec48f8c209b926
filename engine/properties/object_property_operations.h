// The object property operations this library gives the object model: reads and writes through
// the class's table, custom properties through getProp and setProp, and the identity setters.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

class QdExecContext;
class QdObject;
struct QdExecValue;
struct QdPropertyTable;

const QdPropertyTable *QdObjectBasePropertyTable();
const QdPropertyTable *QdObjectExtraPropertyTable();
bool QdObjectGetPropertyThroughTable(QdObject *object, QdExecContext *ctx, uint32_t part,
                                     uint32_t property, QdNameRef index, bool effective,
                                     QdExecValue *r_value);
bool QdObjectSetPropertyThroughTable(QdObject *object, QdExecContext *ctx, uint32_t part,
                                     uint32_t property, QdNameRef index, bool effective,
                                     const QdExecValue &value);
bool QdObjectGetCustomPropertyThroughMessages(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                              QdNameRef name, uint32_t part, QdExecValue *r_value);
bool QdObjectSetCustomPropertyThroughMessages(QdObject *object, QdExecContext *ctx, QdNameRef set,
                                              QdNameRef name, uint32_t part, QdExecValue *value);
void QdObjectSetNameProperty(QdObject *object, QdExecContext *ctx, QdStringRef newName);
void QdObjectSetIdProperty(QdObject *object, QdExecContext *ctx, uint32_t newId);
