// Character properties by the foundation's property numbers, mapped onto ICU's, the character
// predicates built on them, the property run over UTF-16 text and the grapheme-cluster
// boundary rule.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "foundation/api/memory.h"
#include "foundation/api/unicode.h"

namespace {

// Answers questions about characters by turning a foundation property number into an ICU property
// and passing on what ICU reports. The number's range fixes the sort of value: 0 to 56 are yes or
// no, 57 to 78 are enumerated integers, and 79 to 94 are individual cases. The run function walks
// UTF-16 text, picks a getter by the kind asked for, and fills one array element per code unit.
// String values are built in new buffers: the single-character getter keeps its latest one in a
// global, while the run leaves each buffer to its caller. The grapheme rule stands apart and reads
// ICU's break classes directly.
constexpr uint32_t kQdPropertyCount = 95;
constexpr uint32_t kQdFirstIntegerProperty = 57;
constexpr uint32_t kQdGeneralCategoryMaskProperty = 79;
constexpr uint32_t kQdNumericValueProperty = 80;

// The ICU property behind each foundation property number.
UProperty QdUnicodeMapProperty(uint32_t property) {
  // The cast changes nothing, so numbers 0 to 56 must stay in step with ICU's own binary property
  // values.
  if (property < kQdFirstIntegerProperty) return static_cast<UProperty>(property);
  // Integer properties keep ICU's order but start elsewhere: 62 becomes UCHAR_INT_START + 5, which
  // is UCHAR_GENERAL_CATEGORY.
  if (property < kQdGeneralCategoryMaskProperty)
    return static_cast<UProperty>(UCHAR_INT_START + (property - kQdFirstIntegerProperty));
  static constexpr UProperty kOthers[] = {
      UCHAR_GENERAL_CATEGORY_MASK,  // 79
      UCHAR_NUMERIC_VALUE,          // 80
      UCHAR_BIDI_MIRRORING_GLYPH,   // 81
      UCHAR_SIMPLE_CASE_FOLDING,    // 82
      UCHAR_SIMPLE_LOWERCASE_MAPPING,
      UCHAR_SIMPLE_TITLECASE_MAPPING,
      UCHAR_SIMPLE_UPPERCASE_MAPPING,
      UCHAR_BIDI_PAIRED_BRACKET,  // 86
      UCHAR_AGE,                  // 87
      UCHAR_CASE_FOLDING,
      UCHAR_ISO_COMMENT,
      UCHAR_LOWERCASE_MAPPING,
      UCHAR_NAME,
      UCHAR_TITLECASE_MAPPING,
      UCHAR_UNICODE_1_NAME,
      UCHAR_UPPERCASE_MAPPING,  // 94
  };
  // The table holds 16 entries and 79 + 16 = 95, so adding or dropping one without changing the
  // count stops the build.
  static_assert(kQdGeneralCategoryMaskProperty + std::size(kOthers) == kQdPropertyCount);
  if (property < kQdPropertyCount) return kOthers[property - kQdGeneralCategoryMaskProperty];
  // For this code ICU's binary look-up answers false and its integer look-up 0, so an unknown
  // number gives a plain value and no error.
  return UCHAR_INVALID_CODE;
}

// The one buffer behind QdUnicodeGetStringProperty, replaced at each call.
char16_t *gStringPropertyBuffer = nullptr;

constexpr int32_t kQdCaseMappingUnits = 16;
// Counts the terminating zero too, so at most 255 characters of a name are kept.
constexpr int32_t kQdNameUnits = 256;

// Writes the string property of the code point into a new zero-terminated buffer, or gives
// null when the property has no string form.
char16_t *QdUnicodeCreateStringProperty(int32_t codepoint, uint32_t property) {
  char16_t source[U16_MAX_LENGTH];
  int32_t source_length = 0;
  // The append macro below does not check its input, so the range has to be tested first.
  // Surrogate code points pass and are written as one unit.
  if (codepoint < 0 || codepoint > 0x10FFFF) return nullptr;
  U16_APPEND_UNSAFE(source, source_length, codepoint);

  UErrorCode status = U_ZERO_ERROR;
  void *block = nullptr;
  switch (property) {
    case 88:
    case 90:
    case 94: {
      if (!QdMemoryAllocate(kQdCaseMappingUnits * sizeof(char16_t), &block)) return nullptr;
      char16_t *units = static_cast<char16_t *>(block);
      // The mappings use ICU's default locale (a null name); an empty name would be root.
      if (property == 88)
        u_strFoldCase(units, kQdCaseMappingUnits, source, source_length, U_FOLD_CASE_DEFAULT,
                      &status);
      else if (property == 90)
        u_strToLower(units, kQdCaseMappingUnits, source, source_length, nullptr, &status);
      else
        u_strToUpper(units, kQdCaseMappingUnits, source, source_length, nullptr, &status);
      // A full mapping is at most three code points, so the buffer always has room for the
      // terminator; a failure still leaves a valid empty string.
      if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) units[0] = 0;
      return units;
    }
    case 91:
    case 93: {
      char name[kQdNameUnits];
      int32_t length =
          u_charName(codepoint, property == 91 ? U_UNICODE_CHAR_NAME : U_UNICODE_10_CHAR_NAME, name,
                     kQdNameUnits, &status);
      // A failed look-up gives an empty string. Null is left for a bad code point, a property
      // without a string form, or a failed allocation.
      if (U_FAILURE(status) || length < 0) length = 0;
      // A name of exactly 256 characters fills the buffer with only a warning, so the length is
      // cut to 255 to leave room for the zero. A longer one is a failure and has already become 0.
      if (length >= kQdNameUnits) length = kQdNameUnits - 1;
      if (!QdMemoryAllocate(kQdNameUnits * sizeof(char16_t), &block)) return nullptr;
      char16_t *units = static_cast<char16_t *>(block);
      // ICU's character names are plain ASCII, so widening each byte gives valid UTF-16.
      for (int32_t i = 0; i < length; ++i) units[i] = static_cast<unsigned char>(name[i]);
      units[length] = 0;
      return units;
    }
    default:
      return nullptr;
  }
}

template <typename T>
void QdStoreElement(void *elements, uint32_t index, T value) {
  // The index counts elements of T, not bytes, so the caller's array must really hold the type
  // that the kind stands for.
  static_cast<T *>(elements)[index] = value;
}

}  // namespace

extern "C" {

bool QdUnicodeGetBinaryProperty(int32_t codepoint, uint32_t property) {
  // Numbers from 57 up do not map to binary properties and give false.
  return u_hasBinaryProperty(codepoint, QdUnicodeMapProperty(property));
}

int32_t QdUnicodeGetIntegerProperty(int32_t codepoint, uint32_t property) {
  // A binary property is accepted here as well and reads as 0 or 1.
  return u_getIntPropertyValue(codepoint, QdUnicodeMapProperty(property));
}

double QdUnicodeGetFloatProperty(int32_t codepoint, uint32_t property) {
  // NaN marks a property that is not numeric. A code point without a numeric value gives ICU's
  // U_NO_NUMERIC_VALUE instead, so the two cases can be told apart.
  if (property != kQdNumericValueProperty) return std::numeric_limits<double>::quiet_NaN();
  return u_getNumericValue(codepoint);
}

uint32_t QdUnicodeGetCharacterProperty(int32_t codepoint, uint32_t property) {
  // A code point without a mapping comes back as itself. The default result lies beyond U+10FFFF,
  // so it cannot be mistaken for a character.
  switch (property) {
    case 81:
      return static_cast<uint32_t>(u_charMirror(codepoint));
    case 82:
      return static_cast<uint32_t>(u_foldCase(codepoint, U_FOLD_CASE_DEFAULT));
    case 83:
      return static_cast<uint32_t>(u_tolower(codepoint));
    case 84:
      return static_cast<uint32_t>(u_totitle(codepoint));
    case 85:
      return static_cast<uint32_t>(u_toupper(codepoint));
    case 86:
      return static_cast<uint32_t>(u_getBidiPairedBracket(codepoint));
    default:
      return 0xFFFFFFFF;
  }
}

const char16_t *QdUnicodeGetStringProperty(int32_t codepoint, uint32_t property) {
  // The previous string is freed before the new one is made, so a returned pointer is good only
  // until the next call, and the caller must not free it.
  QdMemoryDeallocate(gStringPropertyBuffer);
  gStringPropertyBuffer = QdUnicodeCreateStringProperty(codepoint, property);
  return gStringPropertyBuffer;
}

bool QdUnicodeGetPropertyRun(const char16_t *chars, uint32_t count, uint32_t property,
                             QdUnicodePropertyKind kind, void *r_elements) {
  // The output needs room for count elements. When the run returns false, elements before the
  // failing position have already been written; a count of 0 succeeds whatever the kind.
  uint32_t index = 0;
  while (index < count) {
    // A surrogate pair is one code point whose value goes to both of its positions.
    UChar32 codepoint = chars[index];
    // For the units 0061 D83D DE00, index 0 has width 1, then index 1 has width 2 and U+1F600
    // fills elements 1 and 2. An unpaired surrogate is looked up as a code point of its own.
    uint32_t width = 1;
    if (U16_IS_LEAD(chars[index]) && index + 1 < count && U16_IS_TRAIL(chars[index + 1])) {
      codepoint = U16_GET_SUPPLEMENTARY(chars[index], chars[index + 1]);
      width = 2;
    }
    for (uint32_t i = index; i < index + width; ++i) {
      switch (kind) {
        case kQdUnicodePropertyKindBool:
          QdStoreElement<bool>(r_elements, i, QdUnicodeGetBinaryProperty(codepoint, property));
          break;
        case kQdUnicodePropertyKindUInt8:
        case kQdUnicodePropertyKindUInt16:
        case kQdUnicodePropertyKindInt32: {
          int32_t value = QdUnicodeGetIntegerProperty(codepoint, property);
          if (kind == kQdUnicodePropertyKindUInt8) {
            // A value too large for the element ends the run instead of being cut short: a space
            // under property 79 gives the mask 1 << 12 = 4096, which does not fit in 8 bits.
            if (value < 0 || value > 0xFF) return false;
            QdStoreElement<uint8_t>(r_elements, i, static_cast<uint8_t>(value));
          } else if (kind == kQdUnicodePropertyKindUInt16) {
            if (value < 0 || value > 0xFFFF) return false;
            QdStoreElement<uint16_t>(r_elements, i, static_cast<uint16_t>(value));
          } else {
            if (value < 0) return false;
            QdStoreElement<int32_t>(r_elements, i, value);
          }
          break;
        }
        case kQdUnicodePropertyKindFloat:
          // Narrowing rounds: U_NO_NUMERIC_VALUE, -123456789, is stored as -123456792.
          QdStoreElement<float>(r_elements, i,
                                static_cast<float>(QdUnicodeGetFloatProperty(codepoint, property)));
          break;
        case kQdUnicodePropertyKindDouble:
          QdStoreElement<double>(r_elements, i, QdUnicodeGetFloatProperty(codepoint, property));
          break;
        case kQdUnicodePropertyKindCodepoint:
          QdStoreElement<uint32_t>(r_elements, i,
                                   QdUnicodeGetCharacterProperty(codepoint, property));
          break;
        case kQdUnicodePropertyKindString:
          // The shared buffer is replaced at every call, so each element gets its own copy.
          QdStoreElement<char16_t *>(r_elements, i,
                                     QdUnicodeCreateStringProperty(codepoint, property));
          break;
        default:
          return false;
      }
    }
    index += width;
  }
  return true;
}

const char *QdUnicodeGetPropertyValueName(uint32_t property, int32_t value) {
  // The name is ICU's static data and is not to be freed; it is null when the value has no name.
  return u_getPropertyValueName(QdUnicodeMapProperty(property), value, U_LONG_PROPERTY_NAME);
}

bool QdUnicodeIsAlphabetic(int32_t codepoint) {
  // The bare numbers in these predicates are foundation property numbers; all are below 57, so
  // they equal ICU's own values.
  return QdUnicodeGetBinaryProperty(codepoint, 0);
}
bool QdUnicodeIsLowercase(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 22);
}
bool QdUnicodeIsUppercase(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 30);
}
bool QdUnicodeIsTitlecase(int32_t codepoint) {
  // True for the titlecase letter category alone, such as U+01C5; an ordinary capital like "A" is
  // not in it.
  return u_istitle(codepoint);
}
bool QdUnicodeIsWhitespace(int32_t codepoint) {
  // The white space below U+0100 is fixed: tab to carriage return, space, next line and
  // no-break space. Words are split at it on every chunk walk, so it skips the property look-up.
  if (codepoint >= 0 && codepoint < 0x100)
    return (codepoint >= 0x09 && codepoint <= 0x0D) || codepoint == 0x20 || codepoint == 0x85 ||
           codepoint == 0xA0;
  // Reached from U+0100 up, for spaces such as U+3000, and for negative input, which gives false.
  return QdUnicodeGetBinaryProperty(codepoint, 31);
}
bool QdUnicodeIsPunctuation(int32_t codepoint) {
  // Covers the punctuation categories only; symbols such as "+" and "$" give false.
  return u_ispunct(codepoint);
}
bool QdUnicodeIsDigit(int32_t codepoint) {
  // Decimal digits of every script count, such as U+0665, but superscript two does not.
  return u_charType(codepoint) == U_DECIMAL_DIGIT_NUMBER;
}
bool QdUnicodeIsControl(int32_t codepoint) {
  // Format characters such as U+200D belong to another category and give false.
  return u_charType(codepoint) == U_CONTROL_CHAR;
}
bool QdUnicodeIsHexDigit(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 48);
}
bool QdUnicodeIsAlphanumeric(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 44);
}
bool QdUnicodeIsBlank(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 45);
}
bool QdUnicodeIsGraphic(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 46);
}
bool QdUnicodeIsPrintable(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 47);
}
bool QdUnicodeIsIdentifierStart(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 16);
}
bool QdUnicodeIsIdentifierPart(int32_t codepoint) {
  return QdUnicodeGetBinaryProperty(codepoint, 15);
}

bool QdUnicodeIsGraphemeClusterBoundary(int32_t left, int32_t right) {
  // The answer rests on the two neighbouring code points alone; no earlier text is looked at.
  int32_t l = u_getIntPropertyValue(left, UCHAR_GRAPHEME_CLUSTER_BREAK);
  int32_t r = u_getIntPropertyValue(right, UCHAR_GRAPHEME_CLUSTER_BREAK);
  auto is_break_control = [](int32_t v) {
    return v == U_GCB_CONTROL || v == U_GCB_CR || v == U_GCB_LF;
  };
  auto is_hangul = [](int32_t v) {
    return v == U_GCB_L || v == U_GCB_LV || v == U_GCB_LVT || v == U_GCB_T || v == U_GCB_V;
  };
  // This has to come before the extend test: a combining mark after a control character gives a
  // boundary here, where the later test would join the two.
  if (is_break_control(l) || is_break_control(r)) return true;
  // Jamo join only in syllable order: U+1100 then U+1161 is L then V and stays together, as does
  // U+1161 then U+11A8, V then T. U+11A8 then U+1100 matches none of the three tests and falls
  // through to a boundary.
  if (is_hangul(l) && is_hangul(r)) {
    if (l == U_GCB_L && (r == U_GCB_L || r == U_GCB_V || r == U_GCB_LV || r == U_GCB_LVT))
      return false;
    if ((l == U_GCB_LV || l == U_GCB_V) && (r == U_GCB_V || r == U_GCB_T)) return false;
    if ((l == U_GCB_LVT || l == U_GCB_T) && r == U_GCB_T) return false;
  }
  if (l == U_GCB_REGIONAL_INDICATOR && r == U_GCB_REGIONAL_INDICATOR) return false;
  if (r == U_GCB_EXTEND || r == U_GCB_SPACING_MARK) return false;
  // A prepended mark holds on to whatever follows it; every pair not settled above is split.
  return l != U_GCB_PREPEND;
}

}  // extern "C"
