// Numbers (a 32-bit signed integer or a 64-bit real), their parsing from text, the strict
// conversions of text to integers, reals and booleans, and integers in bases 2 to 36. All text
// is read in the C locale whatever the process locale is.
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/value.h"

QD_EXTERN_C_BEGIN

// Shared numbers, alive from QdNumberInitialize to QdNumberFinalize.
QD_EXPORT extern QdNumberRef kQdZero;
QD_EXPORT extern QdNumberRef kQdOne;
QD_EXPORT extern QdNumberRef kQdMinusOne;

QD_EXPORT bool QdNumberCreateWithInteger(int32_t value, QdNumberRef *r_number);
// An integer number up to 2147483647, else a real number of the same value.
QD_EXPORT bool QdNumberCreateWithUnsignedInteger(uint32_t value, QdNumberRef *r_number);
// Always a real number, even for an integral value.
QD_EXPORT bool QdNumberCreateWithReal(double value, QdNumberRef *r_number);
// Makes the caller's number a real number of the value: the same number changed, when the
// caller's reference is its only one and it is none of the shared numbers, so no one else can
// see it change; otherwise a new number, the caller's reference released.
QD_EXPORT bool QdNumberUpdateWithReal(QdNumberRef *x_number, double value);

// The fetch as a real and the update made inline for the machine's per-instruction paths,
// reading the record as the number module lays it out: the count, the flags word (the real bit
// at the bottom, the shared bit of the three shared numbers above it, the interned bit as every
// value's, the type code in the top four bits), and the integer or real payload after them.
#define kQdNumberHeaderRealFlag 1u
#define kQdNumberHeaderSharedFlag 2u
#define kQdNumberHeaderInternedFlag (1u << 27)
#define kQdNumberHeaderCodeShift 28
#define kQdNumberHeaderCodeBits (15u << kQdNumberHeaderCodeShift)
#define kQdNumberHeaderPayloadOffset 8
// The flags word of an integer number with none of the bits above set.
#define kQdNumberHeaderIntegerFlags ((uint32_t)kQdValueTypeCodeNumber << kQdNumberHeaderCodeShift)
// The header as one word, the count in its low half and the flags in its high half: the bits of
// it that say whether a value is a changeable real number, and their values when it is.
#define kQdNumberHeaderChangeableBits                                                             \
  ((uint64_t)(kQdNumberHeaderCodeBits | kQdNumberHeaderInternedFlag | kQdNumberHeaderSharedFlag | \
              kQdNumberHeaderRealFlag)                                                            \
       << 32 |                                                                                    \
   0xFFFFFFFFu)
#define kQdNumberHeaderChangeableReal \
  ((uint64_t)(kQdNumberHeaderIntegerFlags | kQdNumberHeaderRealFlag) << 32 | 1u)
static inline double QdNumberFetchAsRealInline(QdNumberRef number) {
  const uint32_t *words = (const uint32_t *)number;
  const void *payload = (const uint8_t *)number + kQdNumberHeaderPayloadOffset;
  if ((words[1] & kQdNumberHeaderRealFlag) != 0) return *(const double *)payload;
  return (double)*(const int32_t *)payload;
}
// Whether an update through the caller's reference changes the number where it lies: the
// caller holds it alone, and it is neither interned nor one of the shared numbers.
static inline bool QdNumberIsChangeableInline(QdNumberRef number) {
  const uint32_t *words = (const uint32_t *)number;
  return words[0] == 1 &&
         (words[1] & (kQdNumberHeaderInternedFlag | kQdNumberHeaderSharedFlag)) == 0;
}
// Whether the value (any value but null) is a number, and its real when it is.
static inline bool QdNumberFetchAsRealIfNumberInline(QdValueRef value, double *r_value) {
  uint32_t flags =
      ((const uint32_t *)value)[1] & (kQdNumberHeaderCodeBits | kQdNumberHeaderRealFlag);
  const void *payload = (const uint8_t *)value + kQdNumberHeaderPayloadOffset;
  if (flags == kQdNumberHeaderIntegerFlags) {
    *r_value = (double)*(const int32_t *)payload;
    return true;
  }
  if (flags != (kQdNumberHeaderIntegerFlags | kQdNumberHeaderRealFlag)) return false;
  *r_value = *(const double *)payload;
  return true;
}
// The real a value (any value but null) holds when it is a real number QdNumberIsChangeableInline
// would change, to be read and changed where it lies; else null. The type code, the count and the
// flags are tested as one word.
static inline double *QdNumberGetRealPtrIfChangeableInline(QdValueRef value) {
  uint64_t header;
  __builtin_memcpy(&header, value, sizeof header);
  if ((header & kQdNumberHeaderChangeableBits) != kQdNumberHeaderChangeableReal) return NULL;
  return (double *)((uint8_t *)value + kQdNumberHeaderPayloadOffset);
}
// Makes a changeable number a real number of the value, where it lies.
static inline void QdNumberSetRealInline(QdNumberRef number, double value) {
  uint32_t *words = (uint32_t *)number;
  words[1] |= kQdNumberHeaderRealFlag;
  *(double *)((uint8_t *)words + kQdNumberHeaderPayloadOffset) = value;
}
// QdNumberUpdateWithReal, changing the number where it lies without a call when it may.
static inline bool QdNumberUpdateWithRealInline(QdNumberRef *x_number, double value) {
  if (!QdNumberIsChangeableInline(*x_number)) return QdNumberUpdateWithReal(x_number, value);
  QdNumberSetRealInline(*x_number, value);
  return true;
}

QD_EXPORT bool QdNumberIsInteger(QdNumberRef number);
QD_EXPORT bool QdNumberIsReal(QdNumberRef number);
// Negative, 0 or positive; a real on either side compares both as reals (NaN compares equal).
QD_EXPORT int32_t QdNumberCompareTo(QdNumberRef left, QdNumberRef right);

// A real is rounded half away from zero; outside the 32-bit range or NaN gives INT32_MIN.
QD_EXPORT int32_t QdNumberFetchAsInteger(QdNumberRef number);
// Negative values and NaN give 0; otherwise the low 32 bits of the rounded value.
QD_EXPORT uint32_t QdNumberFetchAsUnsignedInteger(QdNumberRef number);
QD_EXPORT double QdNumberFetchAsReal(QdNumberRef number);
// Succeeds for an integer, or for a real that is exactly a 32-bit integer.
QD_EXPORT bool QdNumberStrictFetchAsIndex(QdNumberRef number, int32_t *r_index);

// Parsing. Each fails with false and no pending error when the text is not a number (only
// running out of memory leaves an error pending). "0x" starts a hexadecimal integer; decimal
// text that does not fit an integer becomes a real.
QD_EXPORT bool QdNumberParse(QdStringRef string, QdNumberRef *r_number);
// Decimal integers only.
QD_EXPORT bool QdNumberParseInteger(QdStringRef string, QdNumberRef *r_number);
// The range {start, count}, clamped to the string, as a whole.
QD_EXPORT bool QdNumberParseOffset(QdStringRef string, uint32_t start, uint32_t count,
                                   QdNumberRef *r_number);
// The longest number at the offset (clamped) and how many characters it took.
QD_EXPORT bool QdNumberParseOffsetPartial(QdStringRef string, uint32_t offset,
                                          uint32_t *r_chars_used, QdNumberRef *r_number);
QD_EXPORT bool QdNumberParseUnicodeChars(const char16_t *chars, uint32_t count,
                                         QdNumberRef *r_number);

// Strict conversions of text; each fails with false and no pending error.
// A decimal or "0x" integer with surrounding white space; a point followed only by zeros is
// allowed.
QD_EXPORT bool QdTypeConvertStringToLongInteger(QdStringRef string, int32_t *r_value);
// An integer as above ("0" first means octal when the flag is set), else a C real.
QD_EXPORT bool QdTypeConvertStringToReal(QdStringRef string, double *r_value, bool octal);
QD_EXPORT bool QdTypeConvertDataToReal(QdDataRef data, double *r_value, bool octal);
// "true" or "false" in any case.
QD_EXPORT bool QdTypeConvertStringToBool(QdStringRef string, bool *r_value);

// Integers in bases 2 to 36 with the digits 0-9 then A-Z.
QD_EXPORT bool QdBaseConvFormatInteger(uint32_t value, bool negative, uint32_t base,
                                       QdStringRef *r_string);
// An optional sign, then digits of either case below the base, accumulated modulo 2^32. An
// empty text or a bad digit sets the error flag and fails.
QD_EXPORT bool QdBaseConvParseInteger(QdStringRef string, uint32_t base, bool *r_negative,
                                      uint32_t *r_value, bool *r_error);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdNumberInitialize(void);
QD_EXPORT void QdNumberFinalize(void);

QD_EXTERN_C_END
