// The native side of "com.zortavel.list" (ordered lists: element and range access, insertion,
// splicing, deletion, searching, comparison, push and pop) and "com.zortavel.array" (arrays
// keyed by caseless names). Nothing stored into either is stored as the null value. Changes
// replace an inout list or array only when they succeed.
#pragma once

#include "foundation/foundation.h"

// C linkage keeps the names unmangled. In the list functions an x_target may hold a different list
// after success, so anything borrowed from the old one must not be kept across the call. After a
// false result the r_ parameter should not be read.
QD_EXTERN_C_BEGIN

QD_EXPORT bool QdListEvalHeadOf(QdProperListRef target, QdValueRef *r_value);
// Gives the same element as QdListFetchLastElementOf; both ask for index -1.
QD_EXPORT bool QdListEvalTailOf(QdProperListRef target, QdValueRef *r_value);
// A null value is pushed as kQdNull.
QD_EXPORT bool QdListExecPushSingleElementOnto(QdValueRef value, bool is_front,
                                               QdProperListRef *x_target);
// The caller owns the returned element. Null means that nothing was popped; an empty list also
// raises an error.
QD_EXPORT QdValueRef QdListExecPopElement(bool is_front, QdProperListRef *x_source);
QD_EXPORT bool QdListEvalNumberOfElementsIn(QdProperListRef target, uint32_t *r_count);
// Compares whole elements, so a list passed as needle matches only a nested list.
QD_EXPORT bool QdListEvalIsAmongTheElementsOf(QdValueRef needle, QdProperListRef target,
                                              bool *r_result);
// True for an empty needle, where QdListEvalOffsetOfList gives 0.
QD_EXPORT bool QdListEvalContainsElements(QdProperListRef target, QdProperListRef needle,
                                          bool *r_result);
QD_EXPORT bool QdListEvalBeginsWith(QdProperListRef target, QdProperListRef needle, bool *r_result);
QD_EXPORT bool QdListEvalEndsWith(QdProperListRef target, QdProperListRef needle, bool *r_result);
QD_EXPORT bool QdListEvalIsEqualTo(QdProperListRef target, QdProperListRef needle, bool *r_result);
QD_EXPORT bool QdListEvalIsNotEqualTo(QdProperListRef target, QdProperListRef needle,
                                      bool *r_result);
// Index 1 is the first element and -1 the last. The caller must release the fetched value.
QD_EXPORT bool QdListFetchElementOf(int32_t index, QdProperListRef target, QdValueRef *r_value);
QD_EXPORT bool QdListStoreElementOf(QdValueRef value, int32_t index, QdProperListRef *x_target);
// Both ends belong to the range, so equal start and finish give a list of one element.
QD_EXPORT bool QdListFetchElementRangeOf(int32_t start, int32_t finish, QdProperListRef target,
                                         QdProperListRef *r_value);
// Replaces the whole range with one element, even if the value is a list.
QD_EXPORT bool QdListStoreElementRangeOf(QdValueRef value, int32_t start, int32_t finish,
                                         QdProperListRef *x_target);
// Does the same as QdListFetchElementOf with the arguments in another order.
QD_EXPORT bool QdListFetchIndexOf(QdProperListRef target, int32_t index, QdValueRef *r_value);
// Does the same as QdListStoreElementOf, but the index comes last.
QD_EXPORT bool QdListStoreIndexOf(QdValueRef value, QdProperListRef *x_target, int32_t index);
// Adds the value as one element and so lengthens the list by one; the element at the index stays.
QD_EXPORT bool QdListStoreBeforeElementOf(QdValueRef value, int32_t index,
                                          QdProperListRef *x_target);
QD_EXPORT bool QdListStoreAfterElementOf(QdValueRef value, int32_t index,
                                         QdProperListRef *x_target);
// Inserts the source's elements, not the source itself. The new length is the old one, less the
// range, plus the source's length.
QD_EXPORT bool QdListSpliceIntoElementRangeOf(QdProperListRef source, int32_t start, int32_t finish,
                                              QdProperListRef *x_target);
// Removes the element at the index, unlike the two functions that follow, which keep it.
QD_EXPORT bool QdListSpliceIntoElementOf(QdProperListRef source, int32_t index,
                                         QdProperListRef *x_target);
QD_EXPORT bool QdListSpliceBeforeElementOf(QdProperListRef source, int32_t index,
                                           QdProperListRef *x_target);
QD_EXPORT bool QdListSpliceAfterElementOf(QdProperListRef source, int32_t index,
                                          QdProperListRef *x_target);
// Puts the source in front of the whole list; it takes no index, so an empty target works too.
QD_EXPORT bool QdListSpliceBefore(QdProperListRef source, QdProperListRef *x_target);
QD_EXPORT bool QdListSpliceAfter(QdProperListRef source, QdProperListRef *x_target);
// The first element is replaced, not kept: splicing [x, y] into [a, b] gives [x, y, b].
QD_EXPORT bool QdListSpliceIntoFirstElementOf(QdProperListRef source, QdProperListRef *x_target);
QD_EXPORT bool QdListSpliceIntoLastElementOf(QdProperListRef source, QdProperListRef *x_target);
// The caller receives a reference to release like any other.
QD_EXPORT bool QdListEvalEmpty(QdProperListRef *r_value);
// The iterator is the 0-based index of the next element; false once the list is exhausted.
QD_EXPORT bool QdListRepeatForEachElement(void **x_iterator, QdValueRef *r_iterand,
                                          QdProperListRef container);
QD_EXPORT bool QdListFetchFirstElementOf(QdProperListRef target, QdValueRef *r_value);
QD_EXPORT bool QdListFetchLastElementOf(QdProperListRef target, QdValueRef *r_value);
// Overwrites an existing element; use the push function to add one.
QD_EXPORT bool QdListStoreFirstElementOf(QdValueRef value, QdProperListRef *x_target);
QD_EXPORT bool QdListStoreLastElementOf(QdValueRef value, QdProperListRef *x_target);
QD_EXPORT bool QdListExecDeleteElementOf(int32_t index, QdProperListRef *x_target);
// Both ends are deleted along with what lies between them.
QD_EXPORT bool QdListExecDeleteElementRangeOf(int32_t start, int32_t finish,
                                              QdProperListRef *x_target);
QD_EXPORT bool QdListExecDeleteFirstElementOf(QdProperListRef *x_target);
QD_EXPORT bool QdListExecDeleteLastElementOf(QdProperListRef *x_target);
// Searches give the 1-based position from the start of the whole list, or 0.
QD_EXPORT bool QdListEvalIndexOfElement(bool is_last, QdValueRef needle, QdProperListRef haystack,
                                        uint32_t *r_index);
// The result still counts from the start of the whole list, not from the position searched after.
// An empty haystack gives 0 whatever the position.
QD_EXPORT bool QdListEvalIndexOfElementAfter(bool is_last, QdValueRef needle, int32_t after,
                                             QdProperListRef haystack, uint32_t *r_index);
// The search runs backwards, so is_last false gives the match closest to the position and is_last
// true the one closest to the start of the list.
QD_EXPORT bool QdListEvalIndexOfElementBefore(bool is_last, QdValueRef needle, int32_t before,
                                              QdProperListRef haystack, uint32_t *r_index);
// Gives the position where the needle's first element lies: [b, c] in [a, b, c] is at 2. An empty
// needle gives 0.
QD_EXPORT bool QdListEvalOffsetOfList(bool is_last, QdProperListRef needle,
                                      QdProperListRef haystack, uint32_t *r_index);
QD_EXPORT bool QdListEvalOffsetOfListAfter(bool is_last, QdProperListRef needle, int32_t after,
                                           QdProperListRef haystack, uint32_t *r_index);
QD_EXPORT bool QdListEvalOffsetOfListBefore(bool is_last, QdProperListRef needle, int32_t before,
                                            QdProperListRef haystack, uint32_t *r_index);
// Neither input is changed; the result is a reference of its own that the caller must release.
QD_EXPORT bool QdListEvalConcatenate(QdProperListRef left, QdProperListRef right,
                                     QdProperListRef *r_result);
QD_EXPORT bool QdListExecReverseElementsOf(QdProperListRef *x_target);

// The array functions follow the same shape as the list ones: the array is passed by value for
// reading and through a pointer where the caller's reference may be replaced.
QD_EXPORT bool QdArrayEvalKeysOf(QdArrayRef target, QdProperListRef *r_value);
QD_EXPORT bool QdArrayEvalElementsOf(QdArrayRef target, QdProperListRef *r_value);
QD_EXPORT bool QdArrayEvalIsAmongTheKeysOfCaseless(QdStringRef needle, bool is_not,
                                                   QdArrayRef target, bool *r_result);
QD_EXPORT bool QdArrayEvalIsAmongTheElementsOf(QdValueRef needle, bool is_not, QdArrayRef target,
                                               bool *r_result);
QD_EXPORT bool QdArrayEvalNumberOfElementsIn(QdArrayRef target, uint32_t *r_count);
QD_EXPORT bool QdArrayFetchElementOfCaseless(QdArrayRef target, QdStringRef key,
                                             QdValueRef *r_value);
QD_EXPORT bool QdArrayStoreElementOfCaseless(QdValueRef value, QdArrayRef *x_target,
                                             QdStringRef key);
QD_EXPORT bool QdArrayDeleteElementOfCaseless(QdArrayRef *x_target, QdStringRef key);
QD_EXPORT bool QdArrayEvalEmpty(QdArrayRef *r_value);
// The iterator is the array's iteration cursor, 0 at the start.
QD_EXPORT bool QdArrayRepeatForEachElement(void **x_iterator, QdValueRef *r_iterand,
                                           QdArrayRef container);
QD_EXPORT bool QdArrayRepeatForEachKey(void **x_iterator, QdStringRef *r_iterand,
                                       QdArrayRef container);

QD_EXTERN_C_END
