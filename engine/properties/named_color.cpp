// The named colour's conversions from and to script text and its reference keeping.
#include "engine/properties/named_color.h"

#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"

namespace {

enum : uint16_t { kErrorBadColor = 415 };

}  // namespace

void QdNamedColorParse(QdExecContext *ctx, QdStringRef string, void *r_native) {
  QdNamedColor *named = static_cast<QdNamedColor *>(r_native);
  if (QdStringIsEmpty(string)) {
    QdValueRelease(named->name);
    named->name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return;
  }
  QdColor color;
  QdAutoRef<QdStringRef> name;
  if (!QdColorParse(string, &color, &name)) {
    ctx->throwError(kErrorBadColor, string);
    return;
  }
  QdValueRelease(named->name);
  named->name = name.take();
  named->color = color;
}

void QdNamedColorFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const QdNamedColor *named = static_cast<const QdNamedColor *>(native);
  QdStringRef text = nullptr;
  if (named->name != nullptr)
    text = static_cast<QdStringRef>(QdValueRetain(named->name));
  else if (!QdExecFormatColor(named->color, &text))
    text = nullptr;
  if (text == nullptr) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

void QdNamedColorFree(QdExecContext *, void *native) {
  QdNamedColor *named = static_cast<QdNamedColor *>(native);
  QdValueRelease(named->name);
  named->name = nullptr;
}

const QdExecCustomTypeInfo kQdNamedColorType = {"Interface.NamedColor", sizeof(QdNamedColor),
                                                QdNamedColorParse, QdNamedColorFormat,
                                                QdNamedColorFree};

void QdNamedColorInit(QdNamedColor &r_named, QdColor color, QdStringRef name) {
  r_named.color = color;
  r_named.name = name != nullptr ? static_cast<QdStringRef>(QdValueRetain(name)) : nullptr;
}

void QdNamedColorStore(const QdNamedColor &named, QdStringRef &x_name, QdColor &x_color) {
  if (named.name != nullptr) QdValueRetain(named.name);
  QdValueRelease(x_name);
  x_name = named.name;
  x_color = named.color;
}

void QdNamedColorCopy(const QdNamedColor &named, QdNamedColor &r_copy) {
  QdNamedColorInit(r_copy, named.color, named.name);
}

void QdNamedColorClear(QdNamedColor &x_named) {
  QdValueRelease(x_named.name);
  x_named.name = nullptr;
  x_named.color = {};
}

bool QdNamedColorIsEmpty(const QdNamedColor &named) {
  return named.name != nullptr && QdStringIsEmpty(named.name);
}

bool QdNamedColorEqual(const QdNamedColor &a, const QdNamedColor &b) {
  if ((a.name == nullptr) != (b.name == nullptr)) return false;
  if (a.name != nullptr)
    return QdStringIsEqualTo(a.name, b.name, kQdStringOptionCompareCaseless);
  return a.color.red == b.color.red && a.color.green == b.color.green &&
         a.color.blue == b.color.blue;
}
