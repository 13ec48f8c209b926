// The plain text operations. The foundation does the character-level work (case maps, codecs,
// normal forms, searches, chunk iterators, grapheme boundaries); these routines decide what is
// computed and report failures on the context.
#include "engine/exec/strings.h"

#include <memory>

#include "engine/exec/codepoint_properties.h"
#include "engine/exec/exec_settings.h"
#include "engine/exec/strings_encoding.h"
#include "engine/script/script.h"

namespace {

// With an error number the context throws it, and with the default 0 only the error status is set.
// Neither path stops the caller, so each routine must return or end after calling this.
void Fail(QdExecContext &context, uint16_t error = 0) {
  if (error != 0) {
    context.throwError(error);
  } else {
    context.setStatus(kQdExecStatusError);
  }
}

// Out values are new references that the receiver releases, so a shared constant must be retained
// before it is handed out. The cast brings the result back to the type that was passed in.
template <typename T>
T Retained(T value) {
  return static_cast<T>(QdValueRetain(value));
}

// A copy of the text changed in place by a case mapping.
void MapCase(QdExecContext &context, QdStringRef text, bool upper, QdStringRef *r_text) {
  // The foundation's case mappings change a string in place, so they run on a mutable copy and the
  // operand stays as it was. The chain stops at the first failing step, so r_text is not touched
  // unless the copy and the mapping both succeeded.
  QdAutoRef<QdStringRef> copy;
  if (!QdStringMutableCopy(text, &copy) ||
      !(upper ? QdStringUppercase(copy, gSystemLocale) : QdStringLowercase(copy, gSystemLocale)) ||
      !QdStringCopy(copy, r_text)) {
    Fail(context);
  }
}

// The one code point of a text of one unit or one surrogate pair.
bool SingleCodepoint(QdStringRef text, uint32_t *r_codepoint) {
  // Empty text is refused here, so callers that accept it must test for it first. A single unit is
  // taken as it stands, even half of a surrogate pair, while two units pass only as a valid pair:
  // D83D DE00 gives 128512, but "e" followed by U+0301 is refused as two code points.
  uint32_t length = QdStringGetLength(text);
  if (length == 1) {
    *r_codepoint = QdStringGetCharAtIndex(text, 0);
    return true;
  }
  if (length == 2 && QdStringIsValidSurrogatePair(text, 0)) {
    *r_codepoint = QdStringSurrogatesToCodepoint(QdStringGetCharAtIndex(text, 0),
                                                 QdStringGetCharAtIndex(text, 1));
    return true;
  }
  return false;
}

// The native code of a text of at most one unit; false for longer texts.
bool NativeCode(QdStringRef text, uint32_t *r_code) {
  // Empty text counts as code 0 and is not a failure. The cast to an unsigned byte keeps codes
  // above 127 positive where char is signed: the byte E9 must give 233, not a huge number made by
  // sign extension.
  uint32_t length = QdStringGetLength(text);
  if (length > 1) return false;
  *r_code =
      length == 0
          ? 0
          : static_cast<uint8_t>(QdUnicodeCharMapToNativeLossy(QdStringGetCharAtIndex(text, 0)));
  return true;
}

// A separator of 0 means none, so the NUL character itself cannot be used as a separator.
bool Join(QdStringRef *r_text, char16_t separator, QdStringRef left, QdStringRef right) {
  return separator == 0 ? QdStringCreateWithStrings(r_text, left, right)
                        : QdStringCreateWithStringsAndSeparator(r_text, separator, left, right);
}

void Concatenate(QdExecContext &context, char16_t separator, QdStringRef left, QdStringRef right,
                 QdStringRef *r_text) {
  // The three text joins end here and differ only in the separator. A failed join also raises the
  // global abort flag besides throwing error 1, unlike the other failures in these routines, which
  // are reported on the context alone.
  if (!Join(r_text, separator, left, right)) {
    gScriptAbortFlag = true;
    Fail(context, 1);
  }
}

// Both ends of the range are grapheme boundaries of the text.
bool WholeClusters(QdStringRef text, uint32_t start, uint32_t end) {
  // Searches work on code units and can stop inside a visible character. Testing both ends rejects
  // such a match: "e" at the start of "e" plus U+0301 ends between the letter and its accent,
  // which is no boundary.
  return QdStringIsGraphemeClusterBoundary(text, start) &&
         QdStringIsGraphemeClusterBoundary(text, end);
}

// The caller owns the iterator. The delimiters and comparison options are read from the context at
// this moment, so the result follows the settings in force when the operation runs. The
// foundation's creator may yield null, which callers must test for.
std::unique_ptr<QdTextChunkIterator> Iterator(QdExecContext &context, QdStringRef haystack,
                                              QdTextUnit unit) {
  // Tokens are the script tokenizer's, which the foundation's iterators do not know.
  if (unit == kQdTextUnitToken)
    return std::make_unique<QdTokenChunkIterator>(haystack,
                                                  QdRangeMake(0, QdStringGetLength(haystack)));
  return std::unique_ptr<QdTextChunkIterator>(
      QdChunkCreateTextIterator(haystack, nullptr, unit, context.getLineDelimiter(),
                                context.getItemDelimiter(), context.getStringOptions()));
}

}  // namespace


// Shares MapCase with the upper case form; the flag picks the mapping.
void QdExecStringsEvalTolower(QdExecContext &context, QdStringRef text, QdStringRef *r_text) {
  MapCase(context, text, false, r_text);
}

void QdExecStringsEvalToupper(QdExecContext &context, QdStringRef text, QdStringRef *r_text) {
  MapCase(context, text, true, r_text);
}

void QdExecStringsEvalNumtochar(QdExecContext &context, int32_t code, QdValueRef *r_value) {
  bool ok = false;
  // In Unicode mode the result is two bytes of data, low byte first, not a string: 0x20AC becomes
  // AC 20. Bits above the low 16 are dropped. Chartonum reads the bytes back in the same order.
  if (context.getUseUnicode()) {
    uint8_t bytes[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    QdDataRef data = nullptr;
    ok = QdDataCreateWithBytes(bytes, 2, &data);
    *r_value = data;
  } else {
    // Codes outside a byte wrap round instead of failing, so 321 gives the same character as 65.
    char native = static_cast<char>(code & 0xFF);
    QdStringRef text = nullptr;
    ok = QdStringCreateWithNativeChars(&native, 1, &text);
    *r_value = text;
  }
  if (!ok) Fail(context);
}

void QdExecStringsEvalNumtonativechar(QdExecContext &context, uint32_t code, QdStringRef *r_text) {
  // Unlike the native branch of Numtochar, a code of 256 or more does not wrap but becomes a
  // question mark.
  char native = code < 256 ? static_cast<char>(code) : '?';
  if (!QdStringCreateWithNativeChars(&native, 1, r_text)) Fail(context);
}

void QdExecStringsEvalNumtocodepoint(QdExecContext &context, uint32_t code, QdStringRef *r_text) {
  char16_t units[2];
  uint32_t count = 1;
  // Codes below 0x10000 fit one unit and are stored unchanged, including those in the surrogate
  // range, which are not filtered out.
  if (code < 0x10000) {
    units[0] = static_cast<char16_t>(code);
  } else if (code <= 0x10FFFF) {
    // The high unit carries the top ten bits of the code less 0x10000. For 0x1F600 that is 0xF600
    // >> 10 = 0x3D, giving D83D.
    units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    // No subtraction is needed here, because 0x10000 has no bits among the low ten. For 0x1F600
    // the mask leaves 0x200, giving DE00.
    units[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    count = 2;
  } else {
    // Codes past the end of the Unicode range give the replacement character rather than an error.
    units[0] = 0xFFFD;
  }
  if (!QdStringCreateWithChars(units, count, r_text)) Fail(context);
}

// The mask keeps the index within the 256 shared one-byte values, so -1 selects byte 255 and 256
// selects byte 0. The entry is shared, so it is retained rather than copied.
void QdExecStringsEvalNumtobyte(QdExecContext &context, int32_t code, QdDataRef *r_data) {
  *r_data = Retained(kQdSingleByteData[code & 0xFF]);
}

void QdExecStringsEvalChartonum(QdExecContext &context, QdValueRef value, QdValueRef *r_value) {
  QdAutoRef<QdDataRef> data;
  // The value is read as bytes, whatever its type, so that the two-byte data made by Numtochar in
  // Unicode mode can be turned back into its number.
  if (!QdExecConvertToData(context, value, &data)) return Fail(context);
  uint32_t length = QdDataGetLength(data);
  // Empty data gives the empty string, not 0, which keeps it apart from a real zero byte.
  if (length == 0) {
    *r_value = QdValueRetain(kQdEmptyString);
    return;
  }
  uint32_t code = QdDataGetByteAtIndex(data, 0);
  if (context.getUseUnicode()) {
    // The second byte is the high one: AC 20 gives 0xAC | 0x2000 = 0x20AC. Bytes after the second
    // are ignored.
    code = length < 2 ? UINT32_MAX : code | (uint32_t{QdDataGetByteAtIndex(data, 1)} << 8);
  }
  QdNumberRef number = nullptr;
  if (!QdNumberCreateWithUnsignedInteger(code, &number)) return Fail(context);
  *r_value = number;
}

// Text of more than one code unit fails with the error status alone; Bytetonum makes the same
// conversion but throws a numbered error.
void QdExecStringsEvalNativechartonum(QdExecContext &context, QdStringRef text, uint32_t *r_code) {
  if (!NativeCode(text, r_code)) Fail(context);
}

void QdExecStringsEvalCodepointtonum(QdExecContext &context, QdStringRef text, uint32_t *r_code) {
  // Empty text must be caught before SingleCodepoint, which would refuse it; here it gives 0.
  if (QdStringIsEmpty(text)) {
    *r_code = 0;
  } else if (!SingleCodepoint(text, r_code)) {
    Fail(context);
  }
}

void QdExecStringsEvalBytetonum(QdExecContext &context, QdStringRef text, uint32_t *r_code) {
  if (!NativeCode(text, r_code)) Fail(context, 667);
}

void QdExecStringsEvalTextdecode(QdExecContext &context, QdStringRef encoding, QdDataRef data,
                                 QdStringRef *r_text) {
  QdStringEncoding found = 0;
  // The two failures stay apart for the script: 833 when the encoding name is not known, 834 when
  // the bytes cannot be decoded with a known encoding.
  if (!QdExecStringsParseEncodingName(encoding, &found)) return Fail(context, 833);
  if (!QdStringDecode(data, found, false, r_text)) Fail(context, 834);
}

void QdExecStringsEvalTextencode(QdExecContext &context, QdStringRef encoding, QdStringRef text,
                                 QdDataRef *r_data) {
  QdStringEncoding found = 0;
  // The counterpart of Textdecode, with its own pair of errors: 836 for the name and 837 for the
  // conversion.
  if (!QdExecStringsParseEncodingName(encoding, &found)) return Fail(context, 836);
  if (!QdStringEncode(text, found, false, r_data)) Fail(context, 837);
}

void QdExecStringsEvalNormalizetext(QdExecContext &context, QdStringRef text, QdStringRef form,
                                    QdStringRef *r_text) {
  // Pairs each form name with the routine that produces it, so a new form needs only a new row.
  static const struct {
    const char *name;
    bool (*normalize)(QdStringRef, QdStringRef *);
  } kForms[] = {{"NFC", QdStringNormalizedCopyNFC},
                {"NFD", QdStringNormalizedCopyNFD},
                {"NFKC", QdStringNormalizedCopyNFKC},
                {"NFKD", QdStringNormalizedCopyNFKD}};
  for (const auto &f : kForms) {
    // The comparison ignores case, so "nfc" selects NFC. Once a name matches, the loop is left
    // even if the normalizing fails, so 838 is kept for unknown form names.
    if (QdStringIsEqualToCString(form, f.name, kQdStringOptionCompareCaselessNormalized)) {
      if (!f.normalize(text, r_text)) Fail(context);
      return;
    }
  }
  Fail(context, 838);
}

void QdExecStringsEvalCodepointproperty(QdExecContext &context, QdStringRef character,
                                        QdStringRef name, QdValueRef *r_value) {
  uint32_t codepoint = 0;
  // Exactly one code point is needed, so empty text and longer text both throw 840.
  if (!SingleCodepoint(character, &codepoint)) return Fail(context, 840);
  QdAutoRef<QdStringRef> spaced;
  // Underscores in the asked name are turned into spaces before the comparison, so both spellings
  // find the same row. A table name must therefore be written with spaces; one containing an
  // underscore could not be matched.
  if (!QdStringMutableCopy(name, &spaced) || !QdStringFindAndReplaceChar(spaced, '_', ' ', 0)) {
    return Fail(context);
  }
  const QdCodepointPropertyRow *row = nullptr;
  for (const QdCodepointPropertyRow &r : kQdCodepointProperties) {
    if (QdStringIsEqualToCString(spaced, r.name, kQdStringOptionCompareCaselessNormalized)) {
      row = &r;
      break;
    }
  }
  // Property numbers are grouped by kind, and the branches below depend on that order: up to 56
  // binary, 57 to 79 integer, 80 real, 81 to 86 a character, 87 to 94 a string. A higher number
  // has no branch, so it is refused like an unknown name.
  if (row == nullptr || row->number > 94) return Fail(context, 841);
  int32_t cp = static_cast<int32_t>(codepoint);
  uint32_t n = row->number;
  bool ok = true;
  if (n <= 56) {
    *r_value = QdValueRetain(QdUnicodeGetBinaryProperty(cp, n) ? kQdTrue : kQdFalse);
  } else if (n <= 79) {
    int32_t value = QdUnicodeGetIntegerProperty(cp, n);
    // An integer property goes out as the name of its value where there is one, and otherwise as
    // the number itself, so the type of the result depends on the value as well as the property.
    const char *value_name = QdUnicodeGetPropertyValueName(n, value);
    if (value_name != nullptr) {
      QdStringRef text = nullptr;
      ok = QdStringCreateWithCString(value_name, &text);
      *r_value = text;
    } else {
      QdNumberRef number = nullptr;
      ok = QdNumberCreateWithInteger(value, &number);
      *r_value = number;
    }
  } else if (n == 80) {
    QdNumberRef number = nullptr;
    ok = QdNumberCreateWithReal(QdUnicodeGetFloatProperty(cp, n), &number);
    *r_value = number;
  } else if (n <= 86) {
    char16_t units[2];
    // The property's value is itself a code point, so it may need two units; count says how many
    // were filled.
    uint32_t count = QdStringCodepointToSurrogates(QdUnicodeGetCharacterProperty(cp, n), units);
    QdStringRef text = nullptr;
    ok = QdStringCreateWithChars(units, count, &text);
    *r_value = text;
  } else {
    const char16_t *value = QdUnicodeGetStringProperty(cp, n);
    QdStringRef text = nullptr;
    // A missing string value is not an error: the comma expression stores a retained empty string
    // and then yields true for ok.
    ok = value != nullptr ? QdStringCreateWithWString(value, &text)
                          : (text = Retained(kQdEmptyString), true);
    *r_value = text;
  }
  if (!ok) Fail(context);
}

void QdExecStringsEvalLength(QdExecContext &context, QdStringRef text, uint32_t *r_length) {
  QdRange chars = {};
  // Maps the range of all code units back to characters and takes its length, so the result counts
  // characters and not the units the string is stored in.
  if (!QdStringUnmapIndices(text, kQdStringIndexKindCharacter,
                            QdRangeMake(0, QdStringGetLength(text)), &chars)) {
    return Fail(context);
  }
  *r_length = chars.length;
}

void QdExecStringsEvalBididirection(QdExecContext &context, QdStringRef text, QdStringRef *r_text) {
  *r_text = Retained(QdSTR(QdStringResolvesLeftToRight(text) ? "ltr" : "rtl"));
}

void QdExecStringsEvalConcatenate(QdExecContext &context, QdStringRef left, QdStringRef right,
                                  QdStringRef *r_text) {
  // Separator 0 makes this a plain join.
  Concatenate(context, 0, left, right, r_text);
}

void QdExecStringsEvalConcatenateBytes(QdExecContext &context, QdDataRef left, QdDataRef right,
                                       QdDataRef *r_data) {
  // Data cannot go through the text helper, so the failure handling of Concatenate is repeated
  // here: abort flag first, then error 1. Keep the two in step.
  if (!QdDataCreateWithData(r_data, left, right)) {
    gScriptAbortFlag = true;
    Fail(context, 1);
  }
}

void QdExecStringsEvalConcatenateWithSpace(QdExecContext &context, QdStringRef left,
                                           QdStringRef right, QdStringRef *r_text) {
  Concatenate(context, ' ', left, right, r_text);
}

void QdExecStringsEvalConcatenateWithComma(QdExecContext &context, QdStringRef left,
                                           QdStringRef right, QdStringRef *r_text) {
  Concatenate(context, ',', left, right, r_text);
}

void QdExecStringsEvalContains(QdExecContext &context, QdStringRef haystack, QdStringRef needle,
                               bool *r_result) {
  // An empty needle is never contained. For other needles the match found must also start and end
  // on grapheme boundaries, so a bare letter does not match the base of an accented one.
  QdRange found = {};
  *r_result = !QdStringIsEmpty(needle) &&
              QdStringFind(haystack, kQdRangeAll, needle, context.getStringOptions(), &found) &&
              WholeClusters(haystack, found.offset, found.offset + found.length);
}

void QdExecStringsEvalDoesNotContain(QdExecContext &context, QdStringRef haystack,
                                     QdStringRef needle, bool *r_result) {
  // A pure negation, so an empty needle gives true here.
  QdExecStringsEvalContains(context, haystack, needle, r_result);
  *r_result = !*r_result;
}

void QdExecStringsEvalBeginsWith(QdExecContext &context, QdStringRef text, QdStringRef prefix,
                                 bool *r_result) {
  // Receives how much of the text the prefix covered. Under the context's options this need not be
  // the prefix's own length, so the boundary test must use matched.
  uint32_t matched = 0;
  *r_result = QdStringBeginsWith(text, prefix, context.getStringOptions(), &matched) &&
              WholeClusters(text, 0, matched);
}

void QdExecStringsEvalEndsWith(QdExecContext &context, QdStringRef text, QdStringRef suffix,
                               bool *r_result) {
  uint32_t matched = 0;
  // The match is measured from the end, so its start is length - matched: a match of 2 units in a
  // text of 6 is tested at 4 and 6.
  uint32_t length = QdStringGetLength(text);
  *r_result = QdStringEndsWith(text, suffix, context.getStringOptions(), &matched) &&
              WholeClusters(text, length - matched, length);
}

void QdExecStringsEvalIsAmongTheChunksOf(QdExecContext &context, QdTextUnit unit,
                                         QdStringRef needle, QdStringRef haystack, bool *r_result) {
  *r_result = false;
  // An empty needle is never among the chunks, even where the text holds empty lines or items. A
  // missing iterator leaves the result false as well, without reporting an error.
  if (QdStringIsEmpty(needle)) return;
  std::unique_ptr<QdTextChunkIterator> iterator = Iterator(context, haystack, unit);
  if (iterator != nullptr) *r_result = iterator->isAmong(needle);
}

// Each use defines a pair of functions, the test and its negation, both going through
// IsAmongTheChunksOf. The negation flips the final answer, so an empty needle is "not among" in
// every unit.
#define QD_EXEC_STRINGS_AMONG(Unit, text_unit)                                              \
  void QdExecStringsEvalIsAmongThe##Unit##Of(QdExecContext &context, QdStringRef needle,    \
                                             QdStringRef haystack, bool *r_result) {        \
    QdExecStringsEvalIsAmongTheChunksOf(context, text_unit, needle, haystack, r_result);    \
  }                                                                                         \
  void QdExecStringsEvalIsNotAmongThe##Unit##Of(QdExecContext &context, QdStringRef needle, \
                                                QdStringRef haystack, bool *r_result) {     \
    QdExecStringsEvalIsAmongTheChunksOf(context, text_unit, needle, haystack, r_result);    \
    *r_result = !*r_result;                                                                 \
  }
// The units listed here must match those declared by the macro of the same name in the header.
// Bytes are left out because their operands are data, not strings.
QD_EXEC_STRINGS_AMONG(Lines, kQdTextUnitLine)
QD_EXEC_STRINGS_AMONG(Paragraphs, kQdTextUnitParagraph)
QD_EXEC_STRINGS_AMONG(Sentences, kQdTextUnitSentence)
QD_EXEC_STRINGS_AMONG(Items, kQdTextUnitItem)
QD_EXEC_STRINGS_AMONG(Words, kQdTextUnitWord)
QD_EXEC_STRINGS_AMONG(TrueWords, kQdTextUnitTrueWord)
QD_EXEC_STRINGS_AMONG(Codepoints, kQdTextUnitCodepoint)
QD_EXEC_STRINGS_AMONG(Codeunits, kQdTextUnitCodeunit)
#undef QD_EXEC_STRINGS_AMONG

void QdExecStringsEvalIsAmongTheBytesOf(QdExecContext &context, QdDataRef needle,
                                        QdDataRef haystack, bool *r_result) {
  *r_result = !QdDataIsEmpty(needle) && QdDataContains(haystack, needle);
}

// The positive test is a search for a run of bytes, so a needle of several bytes counts when they
// stand together in the data. An empty needle makes this negated form true.
void QdExecStringsEvalIsNotAmongTheBytesOf(QdExecContext &context, QdDataRef needle,
                                           QdDataRef haystack, bool *r_result) {
  QdExecStringsEvalIsAmongTheBytesOf(context, needle, haystack, r_result);
  *r_result = !*r_result;
}

void QdExecStringsEvalIsAscii(QdExecContext &context, QdValueRef value, bool *r_result) {
  *r_result = false;
  // Arrays are turned away before any conversion to text. Arrays, empty text and values that do
  // not convert all answer false and raise no error on the context here.
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) return;
  QdAutoRef<QdStringRef> text;
  if (!QdExecConvertToString(context, value, &text) || QdStringIsEmpty(text)) return;
  char *chars = nullptr;
  if (!QdStringConvertToCString(text, &chars)) {
    // Failure to make the C string just means "not ASCII", so the pending foundation error is
    // cleared to keep it from surfacing later.
    QdErrorReset();
    return;
  }
  bool ascii = QdStringIsEqualToCString(text, chars, kQdStringOptionCompareExact);
  for (const char *c = chars; ascii && *c != 0; c++) ascii = static_cast<uint8_t>(*c) <= 0x7F;
  QdMemoryDeallocate(chars);
  *r_result = ascii;
}

// True for whatever the positive test turns away, so empty text and arrays count as not ASCII.
void QdExecStringsEvalIsNotAscii(QdExecContext &context, QdValueRef value, bool *r_result) {
  QdExecStringsEvalIsAscii(context, value, r_result);
  *r_result = !*r_result;
}

void QdExecStringsEvalOffset(QdExecContext &context, QdStringRef needle, QdStringRef haystack,
                             uint32_t skip, uint32_t *r_offset) {
  *r_offset = 0;
  if (QdStringIsEmpty(needle)) return;
  QdRange skipped = {};
  // The skip is given in characters but the search starts at a code unit, so the skipped
  // characters are first mapped to their range of units. Failure here or in the steps below leaves
  // the offset at 0, the same as not found.
  if (!QdStringMapIndices(haystack, kQdStringIndexKindCharacter, QdRangeMake(0, skip), &skipped)) {
    return;
  }
  uint32_t index = 0;
  if (!QdStringFirstIndexOf(haystack, needle, skipped.offset + skipped.length,
                            context.getStringOptions(), &index)) {
    return;
  }
  QdRange before = {};
  // Converts the unit index of the match back to a count of the characters before it. In "banana"
  // with needle "an" and skip 2, the search starts at unit 2 and finds 3; three characters precede
  // it, so the result is 3 - 2 + 1 = 2.
  if (!QdStringUnmapIndices(haystack, kQdStringIndexKindCharacter, QdRangeMake(0, index),
                            &before)) {
    return;
  }
  *r_offset = before.length - skip + 1;
}

void QdExecStringsEvalByteoffset(QdExecContext &context, QdDataRef needle, QdDataRef haystack,
                                 uint32_t skip, uint32_t *r_offset) {
  uint32_t found = 0;
  *r_offset = 0;
  // A skip beyond the last byte answers 0 without searching; a skip equal to the length still goes
  // through to the search.
  if (skip > QdDataGetLength(haystack)) return;
  if (QdDataFirstIndexOf(haystack, needle, QdRangeMake(skip, UINT32_MAX), &found)) {
    *r_offset = found + 1;
  }
}

uint32_t QdExecStringsDelimitedOffset(QdExecContext &context, QdStringRef delimiter,
                                      QdStringRef needle, QdStringRef haystack, uint32_t skip) {
  QdStringOptions options = context.getStringOptions();
  uint32_t index = 0;
  // Without whole matches the needle may stand anywhere inside a chunk, so the first hit decides
  // and one search is enough.
  if (!context.getWholeMatches()) {
    if (!QdStringDelimitedOffset(haystack, kQdRangeAll, needle, delimiter, skip, options, &index,
                                 nullptr, nullptr, nullptr)) {
      return 0;
    }
    // The index counts chunks from the start of the text, skipped ones included, so the skip is
    // taken off: a match in chunk index 3 with skip 2 gives 2.
    return index - skip + 1;
  }
  // A match counts only when it fills its chunk; otherwise the search goes on from the start
  // of the next chunk, the chunk numbers adding up.
  uint32_t length = QdStringGetLength(haystack);
  uint32_t start = 0;
  uint32_t chunks = 0;  // the number of the chunk at start, counted from the text's start
  // The skip applies to the first search only; later searches begin past the skipped chunks.
  uint32_t to_skip = skip;
  for (;;) {
    QdRange found = {}, before = {}, after = {};
    if (!QdStringDelimitedOffset(haystack, QdRangeMake(start, length - start), needle, delimiter,
                                 to_skip, options, &index, &found, &before, &after)) {
      return 0;
    }
    // before ends where the chunk begins and after starts where it ends, so both equalities hold
    // only when the match fills the chunk exactly.
    if (found.offset == before.offset + before.length &&
        found.offset + found.length == after.offset) {
      // For "b" in "ab,b,c" with a comma and skip 0, the first hit lies inside "ab" and fails the
      // test, so start becomes 3 and chunks 1. The next search finds "b" at index 0 of the rest,
      // giving 1 + 0 - 0 + 1 = 2.
      return chunks + index - skip + 1;
    }
    if (after.length == 0) return 0;  // the match's chunk was the last one
    // Resumes just past the delimiter. The index was relative to the old start, so index + 1
    // chunks now lie behind the new one.
    start = after.offset + after.length;
    chunks += index + 1;
    to_skip = 0;
  }
}

uint32_t QdExecStringsChunkOffset(QdExecContext &context, QdTextUnit unit, QdStringRef needle,
                                  QdStringRef haystack, uint32_t skip) {
  std::unique_ptr<QdTextChunkIterator> iterator = Iterator(context, haystack, unit);
  // A missing iterator and an empty needle both read as not found. Whether the needle must fill
  // its chunk is passed on to the iterator, whereas DelimitedOffset has to loop for that itself.
  if (iterator == nullptr || QdStringIsEmpty(needle)) return 0;
  return iterator->findMatch(needle, skip, context.getWholeMatches());
}

void QdExecStringsEvalLineoffset(QdExecContext &context, QdStringRef needle, QdStringRef haystack,
                                 uint32_t skip, uint32_t *r_offset) {
  *r_offset =
      QdExecStringsDelimitedOffset(context, context.getLineDelimiter(), needle, haystack, skip);
}

void QdExecStringsEvalItemoffset(QdExecContext &context, QdStringRef needle, QdStringRef haystack,
                                 uint32_t skip, uint32_t *r_offset) {
  *r_offset =
      QdExecStringsDelimitedOffset(context, context.getItemDelimiter(), needle, haystack, skip);
}

// Lines and items are not made by this macro: their delimiters are strings held by the context,
// and they go through DelimitedOffset instead.
#define QD_EXEC_STRINGS_OFFSET(Name, text_unit)                                                  \
  void QdExecStringsEval##Name(QdExecContext &context, QdStringRef needle, QdStringRef haystack, \
                               uint32_t skip, uint32_t *r_offset) {                              \
    *r_offset = QdExecStringsChunkOffset(context, text_unit, needle, haystack, skip);            \
  }
QD_EXEC_STRINGS_OFFSET(Paragraphoffset, kQdTextUnitParagraph)
QD_EXEC_STRINGS_OFFSET(Sentenceoffset, kQdTextUnitSentence)
QD_EXEC_STRINGS_OFFSET(Wordoffset, kQdTextUnitWord)
QD_EXEC_STRINGS_OFFSET(Tokenoffset, kQdTextUnitToken)
QD_EXEC_STRINGS_OFFSET(Truewordoffset, kQdTextUnitTrueWord)
QD_EXEC_STRINGS_OFFSET(Codepointoffset, kQdTextUnitCodepoint)
QD_EXEC_STRINGS_OFFSET(Codeunitoffset, kQdTextUnitCodeunit)
#undef QD_EXEC_STRINGS_OFFSET

void QdExecStringsExecReplace(QdExecContext &context, QdStringRef old_text, QdStringRef new_text,
                              QdStringRef target) {
  // The target is changed in place and there is no out value, so the caller must pass a mutable
  // string and sees the result in it.
  if (!QdStringFindAndReplace(target, old_text, new_text, context.getStringOptions())) {
    Fail(context);
  }
}

bool QdExecStringsSplitAtString(QdStringRef text, QdStringRef delimiter,
                                std::vector<QdStringRef> *r_pieces) {
  // Pieces are appended to r_pieces as references the caller must release. "a,b," split at a comma
  // gives "a", "b" and an empty piece, and empty text gives one empty piece.
  uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  for (;;) {
    QdRange found = {};
    // An empty delimiter is never searched for, since it could match without moving start forward;
    // the whole text then comes back as a single piece.
    bool more =
        !QdStringIsEmpty(delimiter) && QdStringFind(text, QdRangeMake(start, length - start),
                                                    delimiter, kQdStringOptionCompareExact, &found);
    uint32_t end = more ? found.offset : length;
    QdStringRef piece = nullptr;
    if (!QdStringCopySubstring(text, QdRangeMake(start, end - start), &piece)) {
      // On failure every reference in the vector is released and the vector emptied, including any
      // that were there before the call, so pass it in empty.
      for (QdStringRef p : *r_pieces) QdValueRelease(p);
      r_pieces->clear();
      return false;
    }
    r_pieces->push_back(piece);
    if (!more) return true;
    start = found.offset + found.length;
  }
}

bool QdExecStringsSplitAtChar(QdStringRef text, char16_t delimiter,
                              std::vector<QdStringRef> *r_pieces) {
  // The one-character delimiter string lives only for this call and is released on return; the
  // pieces are references of their own and outlast it.
  QdAutoRef<QdStringRef> string;
  return QdStringCreateWithChars(&delimiter, 1, &string) &&
         QdExecStringsSplitAtString(text, string, r_pieces);
}
