// Proper lists: ordered sequences of values. Immutable lists are shared; a mutable list made
// from an immutable one shares its elements until its first change. The changing functions
// require a mutable list.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Called for each element of QdProperListApply; false stops the walk.
typedef bool (*QdProperListApplyCallback)(void *context, QdValueRef element);
// Hands out a new reference for the element; false fails the map.
typedef bool (*QdProperListMapCallback)(void *context, QdValueRef element, QdValueRef *r_value);
// Negative when left sorts before right, zero when they are equal.
typedef int32_t (*QdProperListCompareCallback)(void *context, QdValueRef left, QdValueRef right);
// The C library's convention: pointers to two element slots.
typedef int (*QdProperListSlotCompareCallback)(const void *left, const void *right);

// Creation and copies.
QD_EXPORT bool QdProperListCreate(const QdValueRef *elements, uint32_t count,
                                  QdProperListRef *r_list);
QD_EXPORT bool QdProperListCreateMutable(QdProperListRef *r_list);
// Takes over an element array from the foundation allocator and the references it holds.
QD_EXPORT bool QdProperListCreateWithElementsAndRelease(QdValueRef *elements, uint32_t count,
                                                        QdProperListRef *r_list);
QD_EXPORT bool QdProperListCopy(QdProperListRef list, QdProperListRef *r_copy);
QD_EXPORT bool QdProperListCopyAndRelease(QdProperListRef list, QdProperListRef *r_copy);
QD_EXPORT bool QdProperListMutableCopy(QdProperListRef list, QdProperListRef *r_copy);
QD_EXPORT bool QdProperListMutableCopyAndRelease(QdProperListRef list, QdProperListRef *r_copy);

// Foreign contents: count values of the foreign type laid out one after another, read into an
// immutable list, and the elements of a list written into a new zero-filled block.
QD_EXPORT bool QdProperListCreateWithForeignValues(QdTypeInfoRef type, const void *contents,
                                                   uint32_t count, QdProperListRef *r_list);
QD_EXPORT bool QdProperListConvertToForeignValues(QdProperListRef list, QdTypeInfoRef type,
                                                  void **r_contents, uint32_t *r_count);

// Queries. Fetched elements are borrowed.
QD_EXPORT bool QdProperListIsMutable(QdProperListRef list);
QD_EXPORT uint32_t QdProperListGetLength(QdProperListRef list);
QD_EXPORT bool QdProperListIsEmpty(QdProperListRef list);
QD_EXPORT QdValueRef QdProperListFetchHead(QdProperListRef list);
QD_EXPORT QdValueRef QdProperListFetchTail(QdProperListRef list);
// kQdNull when the index is not below the length.
QD_EXPORT QdValueRef QdProperListFetchElementAtIndex(QdProperListRef list, uint32_t index);
// The list's elements, borrowed until it changes, and their count, so a walk that checks its
// own index reads each element without checking it again.
QD_EXPORT const QdValueRef *QdProperListGetElements(QdProperListRef list, uint32_t *r_length);
// The iterator starts at 0; false at the end.
QD_EXPORT bool QdProperListIterate(QdProperListRef list, uintptr_t *x_iterator,
                                   QdValueRef *r_element);
QD_EXPORT bool QdProperListApply(QdProperListRef list, QdProperListApplyCallback callback,
                                 void *context);
QD_EXPORT bool QdProperListMap(QdProperListRef list, QdProperListMapCallback callback,
                               QdProperListRef *r_list, void *context);
QD_EXPORT bool QdProperListIsEqualTo(QdProperListRef left, QdProperListRef right);
QD_EXPORT bool QdProperListBeginsWithList(QdProperListRef list, QdProperListRef prefix);
QD_EXPORT bool QdProperListEndsWithList(QdProperListRef list, QdProperListRef suffix);
QD_EXPORT bool QdProperListIsListOfType(QdProperListRef list, uint32_t type_code);
QD_EXPORT bool QdProperListIsHomogeneous(QdProperListRef list, uint32_t *r_type_code);

// Search by value equality; offsets are relative to the start of the clamped range.
QD_EXPORT bool QdProperListFirstIndexOfElementInRange(QdProperListRef list, QdValueRef element,
                                                      QdRange range, uint32_t *r_offset);
QD_EXPORT bool QdProperListLastIndexOfElementInRange(QdProperListRef list, QdValueRef element,
                                                     QdRange range, uint32_t *r_offset);
QD_EXPORT bool QdProperListFirstIndexOfElement(QdProperListRef list, QdValueRef element,
                                               uint32_t after, uint32_t *r_offset);
QD_EXPORT bool QdProperListFirstOffsetOfListInRange(QdProperListRef list, QdProperListRef needle,
                                                    QdRange range, uint32_t *r_offset);
QD_EXPORT bool QdProperListLastOffsetOfListInRange(QdProperListRef list, QdProperListRef needle,
                                                   QdRange range, uint32_t *r_offset);
QD_EXPORT bool QdProperListFirstOffsetOfList(QdProperListRef list, QdProperListRef needle,
                                             uint32_t after, uint32_t *r_offset);
QD_EXPORT bool QdProperListCopySublist(QdProperListRef list, QdRange range,
                                       QdProperListRef *r_list);

// Changes. Stored elements are retained; popped elements pass the list's reference out.
QD_EXPORT bool QdProperListPushElementOntoFront(QdProperListRef list, QdValueRef element);
QD_EXPORT bool QdProperListPushElementOntoBack(QdProperListRef list, QdValueRef element);
QD_EXPORT bool QdProperListPushElementsOntoFront(QdProperListRef list, const QdValueRef *elements,
                                                 uint32_t count);
QD_EXPORT bool QdProperListPushElementsOntoBack(QdProperListRef list, const QdValueRef *elements,
                                                uint32_t count);
QD_EXPORT bool QdProperListInsertElement(QdProperListRef list, QdValueRef element, uint32_t index);
QD_EXPORT bool QdProperListInsertElements(QdProperListRef list, const QdValueRef *elements,
                                          uint32_t count, uint32_t index);
QD_EXPORT bool QdProperListAppendList(QdProperListRef list, QdProperListRef other);
QD_EXPORT bool QdProperListInsertList(QdProperListRef list, QdProperListRef other, uint32_t index);
QD_EXPORT bool QdProperListPopFront(QdProperListRef list, QdValueRef *r_element);
QD_EXPORT bool QdProperListPopBack(QdProperListRef list, QdValueRef *r_element);
QD_EXPORT bool QdProperListRemoveElement(QdProperListRef list, uint32_t index);
QD_EXPORT bool QdProperListRemoveElements(QdProperListRef list, uint32_t start, uint32_t count);
QD_EXPORT bool QdProperListReverse(QdProperListRef list);

// Sorting. The stable sort keeps equal elements in their order in both directions.
QD_EXPORT bool QdProperListStableSort(QdProperListRef list, bool descending,
                                      QdProperListCompareCallback compare, void *context);
QD_EXPORT bool QdProperListSort(QdProperListRef list, bool descending,
                                QdProperListSlotCompareCallback compare);

// An immutable array whose key i + 1 holds element i.
QD_EXPORT bool QdProperListConvertToArray(QdProperListRef list, QdArrayRef *r_array);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdProperListInitialize(void);
QD_EXPORT void QdProperListFinalize(void);

QD_EXPORT extern QdProperListRef kQdEmptyProperList;

QD_EXTERN_C_END
