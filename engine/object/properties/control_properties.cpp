// The control property table: the four text margins and the tooltip, with the object base
// table as parent. The layer, bitmap-effect and own scroll-bar properties come with the
// compositor and the scroll bars.
#include "engine/object/control.h"
#include "engine/object/properties/object_property_operations.h"
#include "engine/object/properties/properties.h"
#include "engine/object/properties/property_table.h"
#include "foundation/foundation.h"

namespace {

// Each row pairs a property number and type with accessors that receive an untyped reference to
// the object and an untyped value, whose real type must match the row's. This helper recovers the
// control with unchecked casts, so the table may only be used for objects that are QdControls.
QdControl *Self(void *reference) {
  return static_cast<QdControl *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

template <int16_t QdControl::*kMargin>
void GetMargin(QdExecContext *ctx, void *reference, void *r_value) {
  // Int16 rows carry their values as 32-bit integers, range-checked on the way in.
  *static_cast<int32_t *>(r_value) = Self(reference)->*kMargin;
}

// Goes through the control's setter, while reading takes the field directly. The cast keeps just
// the low 16 bits, so without the earlier range check 70000 would arrive as 4464.
template <void (QdControl::*kSetter)(int16_t)>
void SetMargin(QdExecContext *ctx, void *reference, const void *value) {
  (Self(reference)->*kSetter)(int16_t(*static_cast<const int32_t *>(value)));
}

// The string is handed out with a reference of its own, which the caller must release. An unset
// tooltip reads as the empty string, never as null.
void GetTooltip(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef tooltip = Self(reference)->tooltip.get();
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(tooltip != nullptr ? tooltip : kQdEmptyString));
}

void SetTooltip(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  QdControl *control = Self(reference);
  // An equal text keeps the string already held. An unset tooltip skips the comparison, so
  // assigning empty text to it does store a string.
  if (control->tooltip.get() != nullptr &&
      QdStringIsEqualTo(control->tooltip, text, kQdStringOptionCompareExact))
    return;
  // Takes a reference of the control's own; the caller keeps the one it passed in.
  control->tooltip = QdAutoRef<QdStringRef>::Retained(text);
}

// Fills in the fields that are the same for every row of this table.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter) {
  return {property, 0, type, nullptr, getter, setter, 0, 0, kQdPropertyModeObject};
}

const QdPropertyInfo kControlRows[] = {
    Row(492, kQdPropertyTypeInt16, GetMargin<&QdControl::leftMargin>,
        SetMargin<&QdControl::setLeftMargin>),
    Row(493, kQdPropertyTypeInt16, GetMargin<&QdControl::rightMargin>,
        SetMargin<&QdControl::setRightMargin>),
    Row(494, kQdPropertyTypeInt16, GetMargin<&QdControl::topMargin>,
        SetMargin<&QdControl::setTopMargin>),
    Row(495, kQdPropertyTypeInt16, GetMargin<&QdControl::bottomMargin>,
        SetMargin<&QdControl::setBottomMargin>),
    Row(366, kQdPropertyTypeString, GetTooltip, SetTooltip),
};

}  // namespace

// The table is built on the first call, which is also when the parent table is fetched, so neither
// depends on the order in which globals are initialised. Later calls return the same address.
const QdPropertyTable *QdControlPropertyTable() {
  static const QdPropertyTable table = {QdObjectBasePropertyTable(),
                                        sizeof kControlRows / sizeof kControlRows[0], kControlRows};
  return &table;
}
