// The execution value that carries operands between scripts, the execution library and the
// property accessors, and the execution context the property code reports through. The script
// core builds its statement machinery on these; the object model needs of it the status, the
// numbered errors, the string options, the number format and the value conversions.
#pragma once

#include <stdint.h>

#include "engine/object/exec_status.h"
#include "engine/object/geometry.h"
#include "engine/object/number_text.h"
#include "foundation/api/base.h"

class QdHandler;
class QdHandlerList;
class QdObject;

enum QdExecValueType : uint32_t {
  kQdExecValueTypeNone = 0,
  kQdExecValueTypeValueRef = 1,
  kQdExecValueTypeBooleanRef = 2,
  kQdExecValueTypeStringRef = 3,
  kQdExecValueTypeNameRef = 4,
  kQdExecValueTypeDataRef = 5,
  kQdExecValueTypeArrayRef = 6,
  kQdExecValueTypeNumberRef = 7,
  kQdExecValueTypeUInt = 8,
  kQdExecValueTypeInt = 9,
  kQdExecValueTypeBool = 10,
  kQdExecValueTypeDouble = 11,
  kQdExecValueTypeFloat = 12,
  kQdExecValueTypeChar = 13,
  kQdExecValueTypePoint = 14,
  kQdExecValueTypeColor = 15,
  kQdExecValueTypeRectangle = 16,
};

inline bool QdExecValueTypeIsRef(QdExecValueType type) {
  return type >= kQdExecValueTypeValueRef && type <= kQdExecValueTypeNumberRef;
}

// A payload interpreted by its type; reference types own one reference.
union QdExecPayload {
  QdValueRef ref;
  uint32_t uintValue;
  int32_t intValue;
  bool boolValue;
  double doubleValue;
  float floatValue;
  char charValue;
  QdPoint point;
  QdColor color;
  QdRectangle rectangle;
};

struct QdExecValue {
  QdExecPayload payload = {nullptr};
  QdExecValueType type = kQdExecValueTypeNone;
};

// Releases the reference of types 0-7 and leaves None.
void QdExecValueRelease(QdExecValue *value);
// Takes over the reference and picks the type from its foundation type.
void QdExecValueSetValueRef(QdExecValue *value, QdValueRef reference);
// A copy: references are retained.
void QdExecValueCopy(const QdExecValue &value, QdExecValue *r_copy);

// Bit 2 of the string options: custom property keys compare case-sensitively.
constexpr uint32_t kQdExecStringOptionCaseSensitive = 0x4;

class QdExecContext {
 public:
  // A fresh context for a handler of the object (either may be none); its status starts Normal.
  QdExecContext(QdObject *object = nullptr, QdHandlerList *handlers = nullptr,
                QdHandler *handler = nullptr)
      : object_(object), handlers_(handlers), handler_(handler) {}

  QdExecStatus getStatus() const { return status_; }
  void setStatus(QdExecStatus status) { status_ = status; }
  // Error, NotHandled and NotFound end what the context was doing.
  bool hasFailed() const {
    return status_ == kQdExecStatusError || status_ == kQdExecStatusNotHandled ||
           status_ == kQdExecStatusNotFound;
  }
  QdObject *getObject() const { return object_; }
  QdHandler *getHandler() const { return handler_; }
  bool getCaseSensitive() const { return (stringOptions & kQdExecStringOptionCaseSensitive) != 0; }

  // Adds a numbered error at the context's line and column and sets the status Error.
  void throwError(uint16_t code, QdValueRef hint = nullptr);

  // Conversions; a failure sets the status Error. The input is not consumed.
  bool convertToType(const QdExecValue &value, QdExecValueType type, QdExecValue *r_value);
  bool convertToString(const QdExecValue &value, QdStringRef *r_string);
  bool convertToValueRef(const QdExecValue &value, QdValueRef *r_reference);

  QdNumberFormat numberFormat = kQdDefaultNumberFormat;
  bool convertOctals = false;
  uint32_t stringOptions = 0;
  uint16_t line = 0, column = 0;
  // The name of the running handler (for getProp and setProp handlers that reach their own
  // property); null when the context runs no handler.
  QdNameRef handlerName = nullptr;

 private:
  QdObject *object_;
  QdHandlerList *handlers_;
  QdHandler *handler_;
  QdExecStatus status_ = kQdExecStatusNormal;
};
