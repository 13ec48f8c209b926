// How the interface functions hand back their answers: a string taken over, the empty string,
// or an object's name of a given kind (empty for none).
#pragma once

#include "engine/object/object.h"
#include "engine/script/script.h"

inline void QdFunctionStoreString(QdExecValue &r_value, QdStringRef text) {
  r_value.payload.valueRef = text;
  r_value.type = kQdExecValueTypeStringRef;
}

inline void QdFunctionStoreEmpty(QdExecValue &r_value) {
  QdFunctionStoreString(r_value, static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)));
}

// The object's name property (long name, short name, long id ...), or empty without an object.
inline void QdFunctionStoreObjectName(QdExecContext &ctx, QdObject *object, uint32_t property,
                                      QdExecValue &r_value) {
  if (object == nullptr) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  QdStringRef name = nullptr;
  if (!object->getPropertyAsString(&ctx, 0, property, false, &name)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdFunctionStoreString(r_value, name);
}

// The object's number or layer written into the form ("control %d", "field %d"); nothing is
// stored when the property cannot be read.
inline void QdFunctionStoreNumbered(QdExecContext &ctx, QdObject *object, const char *form,
                                    uint32_t property, QdExecValue &r_value) {
  int32_t number = 0;
  if (!object->getPropertyAsInt(&ctx, 0, property, false, &number)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdStringRef text = nullptr;
  if (!QdStringFormat(&text, form, number)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdFunctionStoreString(r_value, text);
}
