// Sets of small non-negative integers, held as bit vectors of 32-bit limbs. Unlike the other
// containers, the changing functions check that the set is mutable and fail (with no pending
// error) when it is not.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Creation and copies.
QD_EXPORT bool QdSetCreateSingleton(uint32_t index, QdSetRef *r_set);
QD_EXPORT bool QdSetCreateWithIndices(const uint32_t *indices, uint32_t count, QdSetRef *r_set);
// Takes over a limb array from the foundation allocator.
QD_EXPORT bool QdSetCreateWithLimbsAndRelease(uint32_t *limbs, uint32_t count, QdSetRef *r_set);
QD_EXPORT bool QdSetCreateMutable(QdSetRef *r_set);
QD_EXPORT bool QdSetCopy(QdSetRef set, QdSetRef *r_copy);
QD_EXPORT bool QdSetCopyAndRelease(QdSetRef set, QdSetRef *r_copy);
QD_EXPORT bool QdSetMutableCopy(QdSetRef set, QdSetRef *r_copy);
QD_EXPORT bool QdSetMutableCopyAndRelease(QdSetRef set, QdSetRef *r_copy);

// Queries; trailing zero limbs never matter.
QD_EXPORT bool QdSetIsMutable(QdSetRef set);
QD_EXPORT bool QdSetIsEmpty(QdSetRef set);
QD_EXPORT bool QdSetContainsIndex(QdSetRef set, uint32_t index);
QD_EXPORT bool QdSetIsEqualTo(QdSetRef left, QdSetRef right);
// Every index of other is in set.
QD_EXPORT bool QdSetContains(QdSetRef set, QdSetRef other);
QD_EXPORT bool QdSetIntersects(QdSetRef set, QdSetRef other);
// The iterator starts at 0; each call hands out the next index in increasing order.
QD_EXPORT bool QdSetIterate(QdSetRef set, uint32_t *x_iterator, uint32_t *r_index);

// Changes of a mutable set.
QD_EXPORT bool QdSetIncludeIndex(QdSetRef set, uint32_t index);
QD_EXPORT bool QdSetExcludeIndex(QdSetRef set, uint32_t index);
QD_EXPORT bool QdSetUnion(QdSetRef target, QdSetRef other);
QD_EXPORT bool QdSetDifference(QdSetRef target, QdSetRef other);
QD_EXPORT bool QdSetIntersect(QdSetRef target, QdSetRef other);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdSetInitialize(void);
QD_EXPORT void QdSetFinalize(void);

QD_EXPORT extern QdSetRef kQdEmptySet;

QD_EXTERN_C_END
