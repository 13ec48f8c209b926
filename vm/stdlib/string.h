// The native side of "com.zortavel.string" (concatenation, insertion, replacement, case
// mapping, comparison), "com.zortavel.char" (strings by characters, which are grapheme
// clusters, and character codes) and "com.zortavel.codeunit" (strings by UTF-16 code units).
// Comparisons and searches are exact; an inout target that holds nothing counts as empty.
#pragma once

#include "foundation/foundation.h"

// In these declarations the returned bool tells whether the handler ran, not what it found: a
// comparison that answers "no" still returns true. Answers come back through the r_ pointers,
// while an x_ pointer names a slot that is read and then overwritten. With C linkage there is no
// overloading, so each function needs a name of its own.
QD_EXTERN_C_BEGIN

QD_EXPORT bool QdStringExecPutStringBefore(QdStringRef source, QdStringRef *x_target);
// The slot owns its string. On success the old string is released and the joined one takes its
// place, so a caller must not go on using a reference it merely borrowed from the slot.
QD_EXPORT bool QdStringExecPutStringAfter(QdStringRef source, QdStringRef *x_target);
// The pattern and the replacement are only read; the result goes back into the target's slot.
QD_EXPORT bool QdStringExecReplace(QdStringRef pattern, QdStringRef replacement,
                                   QdStringRef *x_target);
// Unlike the two insertions, this changes neither operand and hands out a new result. Null
// operands are not turned into the empty string here, so both must be real strings.
QD_EXPORT bool QdStringEvalConcatenate(QdStringRef left, QdStringRef right, QdStringRef *r_result);
// "a" and "b" give "a b", the separator being a single space.
QD_EXPORT bool QdStringEvalConcatenateWithSpace(QdStringRef left, QdStringRef right,
                                                QdStringRef *r_result);
// The source is left alone and the mapped text is a separate string, which the caller has to
// release. The result is written only on success.
QD_EXPORT bool QdStringEvalLowercaseOf(QdStringRef source, QdStringRef *r_result);
QD_EXPORT bool QdStringEvalUppercaseOf(QdStringRef source, QdStringRef *r_result);
// The answer is in r_value. Testing the returned bool instead would make any two strings look
// equal, since it is true for both outcomes.
QD_EXPORT bool QdStringEvalIsEqualTo(QdStringRef left, QdStringRef right, bool *r_value);
QD_EXPORT bool QdStringEvalIsNotEqualTo(QdStringRef left, QdStringRef right, bool *r_value);
QD_EXPORT bool QdStringEvalIsLessThan(QdStringRef left, QdStringRef right, bool *r_value);
// Less and greater are both false for equal strings, so "at most" can be had by negating this one.
QD_EXPORT bool QdStringEvalIsGreaterThan(QdStringRef left, QdStringRef right, bool *r_value);
// Gives the caller a counted reference to the shared empty string, to be released like any other
// result.
QD_EXPORT bool QdStringEvalEmpty(QdStringRef *r_value);

// One code unit, or a surrogate pair, gives its code point; anything else raises "not a
// single code character".
QD_EXPORT bool QdStringEvalCodeOfChar(QdStringRef character, uint32_t *r_code);
// Codes above 0x10FFFF, which no surrogate pair can encode, raise "code out of range".
QD_EXPORT bool QdStringEvalCharWithCode(uint32_t code, QdStringRef *r_character);
QD_EXPORT bool QdStringExecReverseCharsOf(QdStringRef *x_target);

// Declares one family of functions for a way of cutting up strings. Module and Unit are pasted
// into the names, and CountType is the type of the count alone; offsets are uint32_t in both
// families. Positions are signed, so a negative index can reach an implementation and has to be
// dealt with there. The contains, begins-with and ends-with names include Module but not Unit, so
// two families under one Module would share them.
#define QD_STDLIB_UNIT_FUNCTIONS(Module, Unit, CountType)                                          \
  QD_EXPORT bool Qd##Module##Fetch##Unit##Of(int32_t index, QdStringRef target,                    \
                                             QdStringRef *r_value);                                \
  QD_EXPORT bool Qd##Module##Store##Unit##Of(QdStringRef value, int32_t index,                     \
                                             QdStringRef *x_target);                               \
  QD_EXPORT bool Qd##Module##Fetch##Unit##RangeOf(int32_t start, int32_t finish,                   \
                                                  QdStringRef target, QdStringRef *r_value);       \
  QD_EXPORT bool Qd##Module##Store##Unit##RangeOf(QdStringRef value, int32_t start,                \
                                                  int32_t finish, QdStringRef *x_target);          \
  QD_EXPORT bool Qd##Module##EvalNumberOf##Unit##sIn(QdStringRef target, CountType *r_count);      \
  QD_EXPORT bool Qd##Module##EvalOffsetOf##Unit##s(bool is_last, QdStringRef needle,               \
                                                   QdStringRef target, uint32_t *r_offset);        \
  QD_EXPORT bool Qd##Module##EvalOffsetOf##Unit##sBefore(                                          \
      bool is_last, QdStringRef needle, int32_t before, QdStringRef target, uint32_t *r_offset);   \
  QD_EXPORT bool Qd##Module##EvalOffsetOf##Unit##sAfter(                                           \
      bool is_last, QdStringRef needle, int32_t after, QdStringRef target, uint32_t *r_offset);    \
  QD_EXPORT bool Qd##Module##EvalContains(QdStringRef first, QdStringRef second, bool *r_value);   \
  QD_EXPORT bool Qd##Module##EvalBeginsWith(QdStringRef first, QdStringRef second, bool *r_value); \
  QD_EXPORT bool Qd##Module##EvalEndsWith(QdStringRef first, QdStringRef second, bool *r_value);   \
  QD_EXPORT bool Qd##Module##RepeatForEach##Unit(void **x_iterator, QdStringRef *r_iterand,        \
                                                 QdStringRef container);                           \
  QD_EXPORT bool Qd##Module##FetchFirst##Unit##Of(QdStringRef target, QdStringRef *r_value);       \
  QD_EXPORT bool Qd##Module##FetchLast##Unit##Of(QdStringRef target, QdStringRef *r_value);        \
  QD_EXPORT bool Qd##Module##StoreFirst##Unit##Of(QdStringRef value, QdStringRef *x_target);       \
  QD_EXPORT bool Qd##Module##StoreLast##Unit##Of(QdStringRef value, QdStringRef *x_target);        \
  QD_EXPORT bool Qd##Module##ExecDelete##Unit##Of(int32_t index, QdStringRef *x_target);           \
  QD_EXPORT bool Qd##Module##ExecDelete##Unit##RangeOf(int32_t start, int32_t finish,              \
                                                       QdStringRef *x_target);                     \
  QD_EXPORT bool Qd##Module##ExecDeleteFirst##Unit##Of(QdStringRef *x_target);                     \
  QD_EXPORT bool Qd##Module##ExecDeleteLast##Unit##Of(QdStringRef *x_target);

// The first line yields names such as QdCharFetchCharOf and QdCharEvalNumberOfCharsIn, the second
// QdCodeunitFetchCodeunitOf and QdCodeunitEvalNumberOfCodeunitsIn. Searching for a full name will
// not find its declaration, as it exists only after expansion. The declarations bring their own
// semicolons, so none follows here. The macro is dropped right after use and does not reach the
// files that include this header.
QD_STDLIB_UNIT_FUNCTIONS(Char, Char, int32_t)
QD_STDLIB_UNIT_FUNCTIONS(Codeunit, Codeunit, uint32_t)
#undef QD_STDLIB_UNIT_FUNCTIONS

// The needle must be one character ("needle must be a single char").
QD_EXPORT bool QdCharEvalIsAmongTheCharsOf(QdStringRef needle, QdStringRef target, bool *r_value);
QD_EXPORT bool QdCharEvalNewlineCharacter(QdStringRef *r_value);

QD_EXTERN_C_END
