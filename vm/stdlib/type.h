// The native side of "com.zortavel.type" (emptiness, definedness and type tests, comparisons
// with nothing), "com.zortavel.typeconvert" (splitting text into a list of strings and joining
// one) and "com.zortavel.sort" (sorting lists in place). Nothing arrives as a null reference.
#pragma once

#include "foundation/foundation.h"

QD_EXTERN_C_BEGIN

// Empty: the empty name, string or data, an array or list without elements. Numbers,
// booleans and nothing are not empty.
QD_EXPORT bool QdTypeEvalIsEmpty(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsNotEmpty(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsDefined(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsNotDefined(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsABoolean(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsANumber(QdValueRef target, bool *r_value);
// A name is not a string.
QD_EXPORT bool QdTypeEvalIsAString(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsAData(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsAnArray(QdValueRef target, bool *r_value);
QD_EXPORT bool QdTypeEvalIsAList(QdValueRef target, bool *r_value);
QD_EXPORT bool QdNothingEvalIsEqualToNothing(QdValueRef left, QdValueRef right, bool *r_value);
QD_EXPORT bool QdNothingEvalIsNothingEqualTo(QdValueRef left, QdValueRef right, bool *r_value);
QD_EXPORT bool QdNothingEvalIsNotEqualToNothing(QdValueRef left, QdValueRef right, bool *r_value);
QD_EXPORT bool QdNothingEvalIsNothingNotEqualTo(QdValueRef left, QdValueRef right, bool *r_value);
QD_EXPORT bool QdNothingEvalIsNothingEqualToNothing(QdValueRef left, QdValueRef right,
                                                    bool *r_value);
QD_EXPORT bool QdNothingEvalIsNothingNotEqualToNothing(QdValueRef left, QdValueRef right,
                                                       bool *r_value);

QD_EXPORT QdProperListRef QdTypeConvertExecSplitStringByDelimiter(QdStringRef target,
                                                                  QdStringRef delimiter);
// Every element must be a string; the delimiter stands between consecutive elements only.
QD_EXPORT QdStringRef QdTypeConvertExecCombineListWithDelimiter(QdProperListRef target,
                                                                QdStringRef delimiter);

// A comparison handler of the language: two values of any type, giving a number.
typedef QdHandlerRef QdSortCompareHandler;

// The stable merge sort of the list in the slot, which is replaced only when the sort
// succeeded. Natural order needs all elements of one type among number, string and data.
QD_EXPORT bool QdSortExecSortList(QdProperListRef *x_target, bool descending);
QD_EXPORT bool QdSortExecSortListText(QdProperListRef *x_target, bool descending);
QD_EXPORT bool QdSortExecSortListBinary(QdProperListRef *x_target, bool descending);
QD_EXPORT bool QdSortExecSortListNumeric(QdProperListRef *x_target, bool descending);
QD_EXPORT bool QdSortExecSortListAscending(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListDescending(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListAscendingText(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListDescendingText(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListAscendingBinary(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListDescendingBinary(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListAscendingNumeric(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListDescendingNumeric(QdProperListRef *x_target);
// Dates have no order yet: both leave the list as it is.
QD_EXPORT bool QdSortExecSortListAscendingDateTime(QdProperListRef *x_target);
QD_EXPORT bool QdSortExecSortListDescendingDateTime(QdProperListRef *x_target);
// The handler's number answer, as an integer, orders each pair; any other answer is 0. An
// error the handler raises fails the sort once it is done.
QD_EXPORT bool QdSortExecSortListUsingHandler(QdProperListRef *x_target,
                                              QdSortCompareHandler handler);

QD_EXTERN_C_END
