// The array operations behind combine, split, the key-set commands (union, intersect,
// difference, symmetric difference) and the array forms of filter. Each takes the running
// context first, leaves its operands alone and returns a new value; a failure sets the status
// Error and leaves the recording of a code to the command, unless a code is named.
#pragma once

#include "engine/exec/string_matcher.h"
#include "engine/script/script.h"

// Raised when the regular expression of an array filter does not compile.
constexpr uint16_t kQdExecErrorBadFilterPattern = 301;

void QdExecArraysEvalKeys(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_keys);

void QdExecArraysCombineByDelimiters(QdExecContext &ctx, QdArrayRef array,
                                     QdStringRef element_delimiter, QdStringRef key_delimiter,
                                     QdStringRef &r_string);
void QdExecArraysCombineByRow(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_string);
void QdExecArraysCombineByColumn(QdExecContext &ctx, QdArrayRef array, QdStringRef &r_string);
void QdExecArraysCombineAsSet(QdExecContext &ctx, QdArrayRef array, QdStringRef delimiter,
                              QdStringRef &r_string);

void QdExecArraysSplitByDelimiters(QdExecContext &ctx, QdStringRef string,
                                   QdStringRef element_delimiter, QdStringRef key_delimiter,
                                   QdArrayRef &r_array);
void QdExecArraysSplitByColumn(QdExecContext &ctx, QdStringRef string, QdArrayRef &r_array);
void QdExecArraysSplitAsSet(QdExecContext &ctx, QdStringRef string, QdStringRef delimiter,
                            QdArrayRef &r_array);

// Only values of array type take part as arrays; the result is a new reference.
void QdExecArraysUnion(QdExecContext &ctx, QdValueRef left, QdValueRef right, QdValueRef &r_value);
void QdExecArraysUnionRecursively(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                  QdValueRef &r_value);
void QdExecArraysIntersect(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                           QdValueRef &r_value);
void QdExecArraysIntersectRecursively(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                      QdValueRef &r_value);
void QdExecArraysDifference(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                            QdValueRef &r_value);
void QdExecArraysSymmetricDifference(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                     QdValueRef &r_value);

// The walk every array filter ends in: a copy of the array without the keys whose element (or
// key) fails the matcher ("with"), or passes it ("without").
void QdExecArraysFilterKeys(QdExecContext &ctx, QdArrayRef array, bool without,
                            QdStringMatcher &matcher, bool match_keys, QdArrayRef &r_array);
void QdExecArraysFilterWithWildcard(QdExecContext &ctx, QdArrayRef array, QdStringRef pattern,
                                    bool without, bool match_keys, QdArrayRef &r_array);
void QdExecArraysFilterWithRegex(QdExecContext &ctx, QdArrayRef array, QdStringRef pattern,
                                 bool without, bool match_keys, QdArrayRef &r_array);
// The "where" form: the condition is evaluated with "each" holding the element (or key); an
// element whose condition fails to evaluate does not match.
void QdExecArraysFilterWhere(QdExecContext &ctx, QdArrayRef array, QdExpression *condition,
                             bool without, bool match_keys, QdArrayRef &r_array);
