// Value conversions of the value-level text routines, through the script language's own
// converters under a context with the default options.
#include "engine/exec/value_text.h"

#include "engine/script/script.h"

namespace {

QdExecContext *gConversionContext = nullptr;

// The running routine's context, else one with the default options, made on first use and kept
// for the run (the engine thread alone converts).
QdExecContext &DefaultContext() {
  if (gConversionContext != nullptr) return *gConversionContext;
  static QdExecContext *context = new QdExecContext(nullptr, nullptr, nullptr);
  return *context;
}

}  // namespace

QdExecConversionScope::QdExecConversionScope(QdExecContext &context)
    : previous_(gConversionContext) {
  gConversionContext = &context;
}

QdExecConversionScope::~QdExecConversionScope() {
  gConversionContext = previous_;
}

bool QdExecValueCopyString(QdValueRef value, QdStringRef *r_string) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString) {
    *r_string = static_cast<QdStringRef>(QdValueRetain(value));
    return true;
  }
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) return false;
  return QdExecConvertToString(DefaultContext(), value, r_string);
}

bool QdExecValueToDouble(QdValueRef value, double *r_value) {
  return DefaultContext().convertToDouble(value, r_value);
}

bool QdExecValueToInt(QdValueRef value, int32_t *r_value) {
  return DefaultContext().convertToInt(value, r_value);
}

bool QdExecValueToUInt(QdValueRef value, uint32_t *r_value) {
  return DefaultContext().convertToUInt(value, r_value);
}

bool QdExecValueCopyData(QdValueRef value, QdDataRef *r_data) {
  return QdExecConvertToData(DefaultContext(), value, r_data);
}
