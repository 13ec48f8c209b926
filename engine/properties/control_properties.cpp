// The control property table: the four text margins and all of them as one value, and the
// tooltip as text and as UTF-16, and the bitmap effects, with the object base table as parent.
// The layer and own scroll-bar properties come with the compositor and the scroll bars.
#include "engine/object/object.h"
#include "engine/properties/bitmap_effect_properties.h"
#include "engine/properties/object_property_operations.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_table.h"
#include "foundation/foundation.h"

namespace {

QdControl *Self(void *reference) {
  return static_cast<QdControl *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

template <int16_t QdControl::*kMargin>
void GetMargin(QdExecContext *ctx, void *reference, void *r_value) {
  // Int16 rows carry their values as 32-bit integers, range-checked on the way in.
  *static_cast<int32_t *>(r_value) = Self(reference)->*kMargin;
}

template <void (QdControl::*kSetter)(int16_t)>
void SetMargin(QdExecContext *ctx, void *reference, const void *value) {
  (Self(reference)->*kSetter)(int16_t(*static_cast<const int32_t *>(value)));
}

enum : uint16_t { kErrorBadMargins = 351 };

void ParseMargins(QdExecContext *ctx, QdStringRef string, void *r_native) {
  QdControlMargins &margins = *static_cast<QdControlMargins *>(r_native);
  margins = {};
  if (QdStringToInt16(string, &margins.left)) return;
  if (QdStringToRectangle(string, &margins.left, &margins.top, &margins.right, &margins.bottom)) {
    margins.isQuad = 1;
    return;
  }
  ctx->throwError(kErrorBadMargins);
}

void FormatMargins(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const QdControlMargins &m = *static_cast<const QdControlMargins *>(native);
  QdStringRef text = nullptr;
  bool made = m.isQuad != 0
                  ? QdStringFormat(&text, "%d,%d,%d,%d", m.left, m.top, m.right, m.bottom)
                  : QdStringFormat(&text, "%d", m.left);
  if (!made) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*r_value, text);
}

void FreeMargins(QdExecContext *ctx, void *native) {}

const QdExecCustomTypeInfo kMarginsType = {"Interface.Margins", sizeof(QdControlMargins),
                                           ParseMargins, FormatMargins, FreeMargins};

void GetMargins(QdExecContext *ctx, void *reference, void *r_value) {
  const QdControl *c = Self(reference);
  bool equal = c->leftMargin == c->topMargin && c->leftMargin == c->rightMargin &&
               c->leftMargin == c->bottomMargin;
  *static_cast<QdControlMargins *>(r_value) = {equal ? 0u : 1u, c->leftMargin, c->topMargin,
                                               c->rightMargin, c->bottomMargin};
}

void SetMargins(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setMargins(*static_cast<const QdControlMargins *>(value));
}

void GetTooltip(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef tooltip = Self(reference)->tooltip.get();
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(tooltip != nullptr ? tooltip : kQdEmptyString));
}

void SetTooltip(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  QdControl *control = Self(reference);
  if (control->tooltip.get() != nullptr &&
      QdStringIsEqualTo(control->tooltip, text, kQdStringOptionCompareExact))
    return;
  control->tooltip = QdAutoRef<QdStringRef>::Retained(text);
}

// The tooltip as UTF-16 in host byte order.
void GetUnicodeTooltip(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef tooltip = Self(reference)->tooltip.get();
  if (!QdStringEncode(tooltip != nullptr ? tooltip : kQdEmptyString, kQdStringEncodingUTF16, false,
                      static_cast<QdDataRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

// The tooltip window is not refreshed from this form.
void SetUnicodeTooltip(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = nullptr;
  if (!QdStringDecode(*static_cast<const QdDataRef *>(value), kQdStringEncodingUTF16, false,
                      &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  Self(reference)->tooltip = QdAutoRef<QdStringRef>(text);
}

constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter) {
  return {property, 0, type, nullptr, getter, setter, 0, 0, kQdPropertyModeObject};
}

const QdPropertyInfo kControlRows[] = {
    Row(kQdPropertyIdLeftmargin, kQdPropertyTypeInt16, GetMargin<&QdControl::leftMargin>,
        SetMargin<&QdControl::setLeftMargin>),
    Row(kQdPropertyIdRightmargin, kQdPropertyTypeInt16, GetMargin<&QdControl::rightMargin>,
        SetMargin<&QdControl::setRightMargin>),
    Row(kQdPropertyIdTopmargin, kQdPropertyTypeInt16, GetMargin<&QdControl::topMargin>,
        SetMargin<&QdControl::setTopMargin>),
    Row(kQdPropertyIdBottommargin, kQdPropertyTypeInt16, GetMargin<&QdControl::bottomMargin>,
        SetMargin<&QdControl::setBottomMargin>),
    {kQdPropertyIdMargins, 0, kQdPropertyTypeCustom, &kMarginsType, GetMargins, SetMargins, 0, 0,
     kQdPropertyModeObject},
    Row(kQdPropertyIdTooltip, kQdPropertyTypeString, GetTooltip, SetTooltip),
    Row(kQdPropertyIdUnicodetooltip, kQdPropertyTypeData, GetUnicodeTooltip, SetUnicodeTooltip),
};

}  // namespace

const QdPropertyTable *QdControlPropertyTable() {
  static const QdPropertyTable effects = {QdObjectBasePropertyTable(),
                                          sizeof kQdBitmapEffectRows / sizeof kQdBitmapEffectRows[0],
                                          kQdBitmapEffectRows};
  static const QdPropertyTable table = {&effects, sizeof kControlRows / sizeof kControlRows[0],
                                        kControlRows};
  return &table;
}
