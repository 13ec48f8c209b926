// What the card, group and stack property tables share: the row shape, the object a worker
// acts on, flag rows, and the id and name lists of controls (nested groups expanded or not).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/properties/properties.h"

template <typename T>
T *QdPropertySelf(void *reference) {
  return static_cast<T *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

inline uint32_t QdPropertyPart(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->part;
}

constexpr QdPropertyInfo QdPropertyRow(uint32_t property, QdPropertyType type,
                                       QdPropertyGetter getter, QdPropertySetter setter,
                                       const void *typeInfo = nullptr, uint8_t effective = 0,
                                       uint8_t hasEffective = 0) {
  return {
      property, effective, type, typeInfo, getter, setter, hasEffective, 0, kQdPropertyModeObject};
}

// A row with neither getter nor setter: it hides the inherited property of that id.
constexpr QdPropertyInfo QdPropertyRefusedRow(uint32_t property) {
  return QdPropertyRow(property, kQdPropertyTypeAny, nullptr, nullptr);
}

template <uint32_t kBits>
void QdPropertyGetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = QdPropertySelf<QdObject>(reference)->getFlag(kBits);
}

template <uint32_t kBits>
void QdPropertySetFlag(QdExecContext *, void *reference, const void *value) {
  QdPropertySelf<QdObject>(reference)->changeFlag(*static_cast<const bool *>(value), kBits);
}

template <uint32_t kBits>
void QdPropertyGetStateFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = QdPropertySelf<QdObject>(reference)->getStateFlag(kBits);
}

template <uint32_t kBits>
void QdPropertySetStateFlag(QdExecContext *, void *reference, const void *value) {
  QdPropertySelf<QdObject>(reference)->changeStateFlag(*static_cast<const bool *>(value), kBits);
}

inline void QdPropertyGetTrue(QdExecContext *, void *, void *r_value) {
  *static_cast<bool *>(r_value) = true;
}

inline void QdPropertyIgnore(QdExecContext *, void *, const void *) {}

// The geometry rows of every object (rect to bottomright, plain and effective, location
// excepted) with their setters dropped: a card's geometry is its stack's.
void QdPropertyAppendReadOnlyGeometryRows(std::vector<QdPropertyInfo> &rows);

// Text as UTF-16 code units in host byte order (little-endian here), no byte-order mark; and
// back. Either sets the context's status to Error when the text cannot be converted.
void QdPropertyEncodeUtf16(QdExecContext *ctx, QdStringRef text, void *r_value);
bool QdPropertyDecodeUtf16(QdExecContext *ctx, const void *value, QdAutoRef<QdStringRef> &r_text);

// One line per control: its id ("%d") or short name; with expand, a group's line is followed by
// the lines of its own controls when it has any. Sets the context's status to Error when a
// name or the text cannot be made.
void QdControlsCopyList(QdExecContext *ctx, const std::vector<QdObject *> &controls, bool ids,
                        bool expand, QdStringRef *r_text);
// The direct children of a group, in layer order.
std::vector<QdObject *> QdGroupChildList(QdObject *group);
