// String values: the shared constants and module start-up, the queries on the text and its
// flags, the number cache, element access, and the value-core steps of type code 4.
#include "foundation/string.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/string_format.h"
#include "foundation/api/text_codec.h"

// Holds the module-wide string constants and answers questions about a string's text. Most queries
// first resolve the value with QdStringGetDirect, because a string may be indirect and borrow
// another's text, and then branch on whether the record holds UTF-16 units or native characters.
// QdStringInitialize registers the type operations and makes the constants; QdStringFinalize
// releases them together with the strings collected by QdSTR. The constant list is plain shared
// state without a lock, while the text stamp is assigned with atomic operations.
QdStringRef kQdEmptyString = nullptr;
QdStringRef kQdTrueString = nullptr;
QdStringRef kQdFalseString = nullptr;
QdStringRef kQdMixedString = nullptr;
QdStringRef kQdCommaString = nullptr;
QdStringRef kQdLineEndString = nullptr;
QdStringRef kQdTabString = nullptr;
QdStringRef kQdNulString = nullptr;

namespace {

// The constants made by QdSTR, each holding one reference, released at shutdown.
QdStringRef *gConstants = nullptr;
// Entries in use; it stays at or below gConstantCapacity, which counts the allocated slots.
uint32_t gConstantCount = 0;
uint32_t gConstantCapacity = 0;

inline bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void FinalizeString(QdValueRef value) {
  __QdString *string = static_cast<__QdString *>(value);
  // An indirect string owns a reference to its target instead of text, so exactly one of the two
  // is given up. The extras belong to the record itself and are freed in both cases.
  if (QdStringFlagIsSet(string, kQdStringFlagIsIndirect)) {
    QdValueRelease(string->target);
  } else {
    QdStringFreeText(string);
  }
  QdStringFreeExtras(string);
}

bool CopyString(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdStringRef string = static_cast<QdStringRef>(value);
  QdStringRef copy;
  if (!(release ? QdStringCopyAndRelease(string, &copy) : QdStringCopy(string, &copy)))
    return false;
  *r_copy = copy;
  return true;
}

// Uses the same exact comparison option as HashString, so that strings found equal also hash
// alike.
bool StringsAreEqual(QdValueRef left, QdValueRef right) {
  return QdStringIsEqualTo(static_cast<QdStringRef>(left), static_cast<QdStringRef>(right),
                           kQdStringOptionCompareExact);
}

uint32_t HashString(QdValueRef value) {
  return QdStringHash(static_cast<QdStringRef>(value), kQdStringOptionCompareExact);
}

bool DescribeString(QdValueRef value, QdStringRef *r_description) {
  return QdStringFormat(r_description, "\"%@\"", value);
}

// The order is that of the fields in QdValueTypeOps; QdStringInitialize registers this table for
// the string type code.
constexpr QdValueTypeOps kStringOps = {FinalizeString, CopyString, StringsAreEqual, HashString,
                                       DescribeString};

bool CreateConstant(const char *chars, uint32_t count, QdStringRef *r_string) {
  return QdStringCreateWithNativeChars(chars, count, r_string);
}

}  // namespace

extern "C" {

// Returns the one interned string for the text, or null on failure. The result is borrowed:
// callers must not release it, and it is held by the list until QdStringFinalize.
QdStringRef QdSTR(const char *text) {
  QdStringRef string;
  if (!QdStringCreateWithCString(text, &string)) return nullptr;
  QdValueRef value;
  if (!QdValueInterAndRelease(string, &value)) {
    // Interning takes the string over only when it succeeds.
    QdValueRelease(string);
    return nullptr;
  }
  QdStringRef unique = static_cast<QdStringRef>(value);
  // Each constant is held once, by the list of constants; later calls borrow it.
  if (QdStringFlagIsSet(unique, kQdStringFlagIsConstant)) {
    // Interning returned a reference of its own, which is surplus here. The pointer stays valid
    // after the release because the list still holds one.
    QdValueRelease(unique);
    return unique;
  }
  if (gConstantCount == gConstantCapacity) {
    // The list starts at 64 slots and doubles: 64, 128, 256.
    uint32_t capacity = gConstantCapacity == 0 ? 64 : gConstantCapacity * 2;
    void *block;
    if (!QdMemoryReallocate(gConstants, size_t(capacity) * sizeof(QdStringRef), &block)) {
      QdValueRelease(unique);
      return nullptr;
    }
    gConstants = static_cast<QdStringRef *>(block);
    gConstantCapacity = capacity;
  }
  // The flag is set only once a slot is certain. Set earlier, a failed growth would leave a string
  // marked as held with no list entry behind it.
  unique->flags |= kQdStringFlagIsConstant;
  gConstants[gConstantCount++] = unique;
  return unique;
}

bool QdStringInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeString, &kStringOps);
  if (kQdEmptyString != nullptr) {
    // When the empty string already exists, one more reference is taken to match the single
    // release in QdStringFinalize.
    QdValueRetain(kQdEmptyString);
  } else {
    __QdString *empty;
    if (!QdStringCreateRecord(&empty)) return false;
    void *block;
    // Even the empty string gets a block of its own, so its native pointer is not null.
    if (!QdMemoryNew(1, &block)) {
      QdValueRelease(empty);
      return false;
    }
    empty->native = static_cast<char *>(block);
    empty->flags |= kQdStringFlagsNativeText;
    kQdEmptyString = empty;
  }
  // Stops at the first failure. The lengths are passed explicitly because the last constant is one
  // NUL character, which a terminator search would count as length 0.
  return CreateConstant("true", 4, &kQdTrueString) && CreateConstant("false", 5, &kQdFalseString) &&
         CreateConstant("mixed", 5, &kQdMixedString) && CreateConstant(",", 1, &kQdCommaString) &&
         CreateConstant("\n", 1, &kQdLineEndString) && CreateConstant("\t", 1, &kQdTabString) &&
         CreateConstant("\0", 1, &kQdNulString);
}

void QdStringFinalize(void) {
  QdStringRef *constants[] = {&kQdEmptyString, &kQdTrueString,    &kQdFalseString, &kQdMixedString,
                              &kQdCommaString, &kQdLineEndString, &kQdTabString,   &kQdNulString};
  for (QdStringRef *constant : constants) {
    QdValueRelease(*constant);
    *constant = nullptr;
  }
  for (uint32_t i = 0; i < gConstantCount; ++i) {
    // A string may outlive this call through other references. With the flag left on, a later
    // QdSTR would take it for a listed one and drop a reference nobody else holds.
    gConstants[i]->flags &= ~kQdStringFlagIsConstant;
    QdValueRelease(gConstants[i]);
  }
  QdMemoryDeallocate(gConstants);
  gConstants = nullptr;
  gConstantCount = gConstantCapacity = 0;
}

bool QdStringIsMutable(QdStringRef string) {
  return QdStringFlagIsSet(string, kQdStringFlagIsMutable);
}

uint64_t QdStringGetTextStamp(QdStringRef string) {
  static std::atomic<uint64_t> last_stamp{0};
  __QdString *direct = QdStringGetDirect(string);
  // Mutable text can change under its stamp, so it gets 0, meaning no stamp. Real stamps start at
  // 1.
  if (QdStringFlagIsSet(direct, kQdStringFlagIsMutable)) return 0;
  // Two threads stamping one shared text at once agree on whichever extras, and then whichever
  // stamp, lands first.
  QdStringExtras *extras = __atomic_load_n(&direct->extras, __ATOMIC_ACQUIRE);
  if (extras == nullptr) {
    // Straight from the C heap, which any thread may use and which leaves no error pending:
    // without memory for the stamp the text goes unstamped, as a mutable one is.
    QdStringExtras *made = static_cast<QdStringExtras *>(calloc(1, sizeof(QdStringExtras)));
    if (made == nullptr) return 0;
    // If another thread was first, the failed exchange puts that thread's extras into the local
    // pointer, and the block made here is freed.
    if (__atomic_compare_exchange_n(&direct->extras, &extras, made, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
      extras = made;
    else
      free(made);
  }
  uint64_t stamp = __atomic_load_n(&extras->text_stamp, __ATOMIC_RELAXED);
  if (stamp != 0) return stamp;
  uint64_t fresh = last_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
  // The first stamp stored wins. If one thread draws 7, another draws 8 and 7 lands first, both
  // return 7 and 8 is left unused; the failed exchange loads the winner into stamp.
  if (__atomic_compare_exchange_n(&extras->text_stamp, &stamp, fresh, false, __ATOMIC_RELAXED,
                                  __ATOMIC_RELAXED))
    return fresh;
  return stamp;
}

bool QdStringIsEmpty(QdStringRef string) {
  return string == nullptr || QdStringGetDirect(string)->length == 0;
}

uint32_t QdStringGetLength(QdStringRef string) {
  return QdStringGetDirect(string)->length;
}

bool QdStringIsNative(QdStringRef string) {
  return !QdStringIsUnicodeRecord(QdStringGetDirect(string));
}

// Reads the flag as it stands, without the character check that QdStringIsBasic and
// QdStringIsTrivial run first.
bool QdStringCanBeNative(QdStringRef string) {
  __QdString *direct = QdStringGetDirect(string);
  return !QdStringIsUnicodeRecord(direct) || QdStringFlagIsSet(direct, kQdStringFlagCanBeNative);
}

bool QdStringIsBasic(QdStringRef string) {
  // Has to come before the flag is read, so that the flag reflects the checked text.
  QdStringCheckCharacters(string);
  __QdString *direct = QdStringGetDirect(string);
  return !QdStringIsUnicodeRecord(direct) || QdStringFlagIsSet(direct, kQdStringFlagIsBasic);
}

bool QdStringIsTrivial(QdStringRef string) {
  QdStringCheckCharacters(string);
  __QdString *direct = QdStringGetDirect(string);
  return !QdStringIsUnicodeRecord(direct) || QdStringFlagIsSet(direct, kQdStringFlagIsTrivial);
}

bool QdStringIsInteger(QdStringRef string) {
  uint32_t length = QdStringGetLength(string);
  uint32_t i = 0;
  if (length > 0 && QdStringGetCharAtIndex(string, 0) == u'-') i = 1;
  // Rejects both the empty string and a lone minus sign.
  if (i == length) return false;
  char16_t first = QdStringGetCharAtIndex(string, i);
  // A leading zero is accepted only as the last character: "0" and "-0" pass, "07" does not. The
  // size of the number is not limited, so a true answer does not mean it fits an integer type.
  if (first == u'0') return i + 1 == length;
  for (; i < length; ++i) {
    char16_t unit = QdStringGetCharAtIndex(string, i);
    if (unit < u'0' || unit > u'9') return false;
  }
  return true;
}

bool QdStringSetNumericValue(QdStringRef string, double value) {
  __QdString *direct = QdStringGetDirect(string);
  // A cached number would go stale when mutable text changes, so it is refused. Otherwise it is
  // stored on the direct string, where every string sharing that text finds it.
  if (QdStringFlagIsSet(direct, kQdStringFlagIsMutable)) return false;
  direct->numeric_value = value;
  direct->flags |= kQdStringFlagHasNumber;
  return true;
}

// Reports only a number cached earlier; it does not parse the text, so false does not mean that
// the text is not numeric.
bool QdStringGetNumericValue(QdStringRef string, double *r_value) {
  __QdString *direct = QdStringGetDirect(string);
  if (!QdStringFlagIsSet(direct, kQdStringFlagHasNumber)) return false;
  *r_value = direct->numeric_value;
  return true;
}

// The index is not checked and must be below the length.
char16_t QdStringGetCharAtIndex(QdStringRef string, uint32_t index) {
  __QdString *direct = QdStringGetDirect(string);
  return QdStringIsUnicodeRecord(direct) ? direct->units[index]
                                         : QdUnicodeMapFromNative(direct->native[index]);
}

char QdStringGetNativeCharAtIndex(QdStringRef string, uint32_t index) {
  __QdString *direct = QdStringGetDirect(string);
  return QdStringIsUnicodeRecord(direct) ? QdUnicodeCharMapToNativeLossy(direct->units[index])
                                         : direct->native[index];
}

uint32_t QdStringGetCodepointAtIndex(QdStringRef string, uint32_t index) {
  __QdString *direct = QdStringGetDirect(string);
  if (!QdStringIsUnicodeRecord(direct)) return QdUnicodeMapFromNative(direct->native[index]);
  uint32_t unit = direct->units[index];
  if (IsHighSurrogate(unit) && index + 1 < direct->length) {
    uint32_t low = direct->units[index + 1];
    // Adding 0x40 before the shift supplies the 0x10000 offset of the supplementary planes. D83D
    // DE00 gives (0x3D + 0x40) << 10 = 0x1F400, plus 0x200 = 0x1F600. A surrogate without its
    // partner is returned unchanged.
    if (IsLowSurrogate(low)) return (((unit & 0x3FF) + 0x40) << 10) | (low & 0x3FF);
  }
  return unit;
}

uint32_t QdStringGetChars(QdStringRef string, QdRange range, char16_t *r_chars) {
  __QdString *direct = QdStringGetDirect(string);
  // Clamping keeps the copy inside the text. The caller's buffer must have room for the clamped
  // length, which is returned, and no terminator is written.
  QdRange clamped = QdStringClampRange(range, direct->length);
  if (QdStringIsUnicodeRecord(direct))
    memcpy(r_chars, direct->units + clamped.offset, size_t(clamped.length) * sizeof(char16_t));
  else
    QdUnicodeMapRunFromNative(direct->native + clamped.offset, clamped.length, r_chars);
  return clamped.length;
}

uint32_t QdStringGetNativeChars(QdStringRef string, QdRange range, char *r_chars) {
  __QdString *direct = QdStringGetDirect(string);
  QdRange clamped = QdStringClampRange(range, direct->length);
  if (QdStringIsUnicodeRecord(direct)) {
    uint32_t count;
    // Characters without a native form come out as '?', so the result can lose information.
    QdUnicodeMapRunToNative(direct->units + clamped.offset, clamped.length, r_chars, &count, '?');
  } else {
    memcpy(r_chars, direct->native + clamped.offset, clamped.length);
  }
  return clamped.length;
}

}  // extern "C"
