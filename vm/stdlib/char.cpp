// Strings by characters ("com.zortavel.char") and by code units ("com.zortavel.codeunit"). One
// body serves both: positions are resolved in the module's unit and mapped to code units,
// the text is searched or changed there, and found positions are mapped back.
#include "vm/stdlib/chunk_address.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/string.h"

namespace {

// Implements the string handlers for two modules from one template, Units, whose parameter says
// whether positions count chars or code units. A position is resolved in that unit, turned into a
// code-unit range by ToCodeunits for the string calls, and a found index is turned back by
// PositionOf. The macro QD_UNIT_BODIES stamps out the exported handlers, each a thin call into
// Chars or Codeunits. Changes to a string build the new value first and release the old one
// afterwards. The remaining functions convert between characters and their codes, test for a
// character and reverse a string.
QdStringRef OrEmpty(QdStringRef string) {
  return string != nullptr ? string : kQdEmptyString;
}

// Units of the module to code units.
QdRange ToCodeunits(QdStringRef string, QdStdlibUnit unit, QdRange range) {
  // Code-unit ranges need no mapping and are returned as they came. For chars, take "e", a
  // combining acute accent and "x", which are two chars in three code units: the char range at
  // offset 1 with length 1 becomes the code-unit range at offset 2 with length 1.
  QdRange mapped = range;
  // When the mapping fails, the range is put back to the input, whatever the call may have left in
  // mapped.
  if (unit == kQdStdlibUnitChar && !QdStringMapGraphemeIndices(string, range, &mapped))
    mapped = range;
  return mapped;
}

// The 1-based position in the module's unit of the code unit at index.
uint32_t PositionOf(QdStringRef string, QdStdlibUnit unit, uint32_t index) {
  if (unit == kQdStdlibUnitCodeunit) return index + 1;
  QdRange before;
  // The code units in front of the index are mapped to chars, and their number plus 1 is the
  // position. In "e", combining acute, "x", the "x" has index 2; one char lies before it, so its
  // char position is 2, while its code-unit position is 3.
  if (!QdStringUnmapGraphemeIndices(string, QdRangeMake(0, index), &before)) return index + 1;
  return before.length + 1;
}

// Holds the operations shared by both modules. All members are static, so there is no state: kUnit
// is fixed at compile time and each instantiation serves one module.
template <QdStdlibUnit kUnit>
struct Units {
  // Copies the text from first to last. A single unit is asked for with first equal to last, and
  // -1 stands for the last unit.
  static bool Fetch(QdStringRef target, int32_t first, int32_t last, QdStringRef *r_value) {
    QdRange range;
    return QdStdlibResolveRange(target, kUnit, first, last, &range) &&
           QdStringCopySubstring(target, ToCodeunits(target, kUnit, range), r_value);
  }

  // Replaces the units from first to last with value; an empty value deletes them. As value may
  // have another length than the text it replaces, positions behind the range can shift for later
  // calls.
  static bool Store(QdStringRef *x_target, int32_t first, int32_t last, QdStringRef value) {
    QdStringRef target = OrEmpty(*x_target), copy;
    QdRange range;
    // The position is checked before the copy is made, so a refused one leaves nothing to release.
    if (!QdStdlibResolveRange(target, kUnit, first, last, &range) ||
        !QdStringMutableCopy(target, &copy))
      return false;
    // The range is mapped on the original target, whose text the copy still matches at this point.
    // Mapping after the replacement would see other chars and give other offsets.
    if (!QdStringReplace(copy, ToCodeunits(target, kUnit, range), value) ||
        !QdStringCopyAndRelease(copy, &copy)) {
      // Reached when either call fails; the copy is dropped and *x_target still holds its old
      // value.
      QdValueRelease(copy);
      return false;
    }
    // The old string is released only here, because target, used above for the mapping, refers to
    // the same value.
    QdValueRelease(*x_target);
    *x_target = copy;
    return true;
  }

  static bool Count(QdStringRef target, uint32_t *r_count) {
    *r_count = QdStdlibCountUnits(target, kUnit);
    return true;
  }

  // The range is in the module's units; the match is searched exactly in its code units.
  static bool Find(QdStringRef needle, QdStringRef target, QdRange range, bool last,
                   uint32_t *r_offset) {
    *r_offset = 0;
    // An empty needle has no position, so the answer stays at the 0 set above, the same as for no
    // match.
    if (QdStringIsEmpty(needle)) return true;
    // From here on the search runs in code units for both modules, and the unit matters again only
    // when the position is reported.
    QdRange within = ToCodeunits(target, kUnit, range);
    uint32_t index;
    // A single call searches in the wanted direction, so the last match is found without stepping
    // through the earlier ones.
    bool found = last ? QdStringLastIndexOfStringInRange(target, needle, within,
                                                         kQdStringOptionCompareExact, &index)
                      : QdStringFirstIndexOfStringInRange(target, needle, within,
                                                          kQdStringOptionCompareExact, &index);
    // The index is taken as counted from the start of the whole string, which is what PositionOf
    // expects; nothing is added for the start of the range.
    if (found) *r_offset = PositionOf(target, kUnit, index);
    return true;
  }

  static bool FindAll(bool last, QdStringRef needle, QdStringRef target, uint32_t *r_offset) {
    // The range is built in the module's units because Find maps it itself. A code-unit length
    // would be mapped a second time for chars.
    return Find(needle, target, QdRangeMake(0, QdStdlibCountUnits(target, kUnit)), last, r_offset);
  }

  static bool FindAfter(bool last, QdStringRef needle, int32_t after, QdStringRef target,
                        uint32_t *r_offset) {
    QdRange range;
    // Forward from a position, the nearest match is the first one in the range, so last is passed
    // on as it is. In "a-b-c", looking for "-" after 1 gives 2, and the last form gives 4. Both
    // are counted from the start of the string and not from the position.
    return QdStdlibSearchAfter(target, kUnit, after, &range) &&
           Find(needle, target, range, last, r_offset);
  }

  static bool FindBefore(bool last, QdStringRef needle, int32_t before, QdStringRef target,
                         uint32_t *r_offset) {
    QdRange range;
    // Backward from a position, the nearest match is the last one in the range, which is why last
    // is inverted. In "a-b-c", looking for "-" before 5 gives 4, and the last form gives 2.
    // Passing last unchanged would swap the two answers.
    return QdStdlibSearchBefore(target, kUnit, before, false, &range) &&
           Find(needle, target, range, !last, r_offset);
  }

  // The iterator is the code-unit offset of the next unit.
  static bool Next(void **x_iterator, QdStringRef *r_iterand, QdStringRef container) {
    // Keeping a code-unit offset, for chars too, lets each step go on where the previous one
    // ended, without counting chars from the start. The offset is stored in the pointer itself,
    // and a null iterator begins at 0.
    auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*x_iterator));
    uint32_t length = QdStringGetLength(container);
    if (offset >= length) return false;
    uint32_t end = offset + 1;
    // A code unit is one long. A char runs to the next grapheme boundary, so "e" with a combining
    // accent moves the offset by 2 in one step.
    if (kUnit == kQdStdlibUnitChar) {
      int32_t boundary = QdStringNextGraphemeBoundary(container, offset);
      // A negative boundary means none was found, so the last char takes all that remains.
      end = boundary < 0 ? length : static_cast<uint32_t>(boundary);
    }
    // The iterator moves only after the copy succeeded. A failed copy returns false just as the
    // end does, so a caller has to look for a pending error to tell them apart.
    if (!QdStringCopySubstring(container, QdRangeMake(offset, end - offset), r_iterand))
      return false;
    *x_iterator = reinterpret_cast<void *>(static_cast<uintptr_t>(end));
    return true;
  }
};

using Chars = Units<kQdStdlibUnitChar>;
using Codeunits = Units<kQdStdlibUnitCodeunit>;

// An empty second string counts as a prefix of any string and is settled before the comparison.
// The matched length is required by the call but not used. The unit plays no part in this test, so
// both modules share it; the suffix and containment tests follow the same pattern.
bool BeginsWith(QdStringRef first, QdStringRef second, bool *r_value) {
  uint32_t length;
  *r_value = QdStringIsEmpty(second) ||
             QdStringBeginsWith(first, second, kQdStringOptionCompareExact, &length);
  return true;
}

bool EndsWith(QdStringRef first, QdStringRef second, bool *r_value) {
  uint32_t length;
  *r_value = QdStringIsEmpty(second) ||
             QdStringEndsWith(first, second, kQdStringOptionCompareExact, &length);
  return true;
}

bool Contains(QdStringRef first, QdStringRef second, bool *r_value) {
  *r_value =
      QdStringIsEmpty(second) || QdStringContains(first, second, kQdStringOptionCompareExact);
  return true;
}

}  // namespace

extern "C" {

// Writes the handlers of one module by pasting names together: with Char for both Module and Unit,
// the first becomes QdCharFetchCharOf. Impl is the Units instantiation that does the work.
// CountType is the type in which the number of units is returned, hence the cast in the counting
// handler. The first and last forms pass 1 and -1 as both ends of the range, and the delete forms
// store the empty string.
#define QD_UNIT_BODIES(Module, Unit, Impl, CountType)                                            \
  bool Qd##Module##Fetch##Unit##Of(int32_t index, QdStringRef target, QdStringRef *r_value) {    \
    return Impl::Fetch(target, index, index, r_value);                                           \
  }                                                                                              \
  bool Qd##Module##Store##Unit##Of(QdStringRef value, int32_t index, QdStringRef *x_target) {    \
    return Impl::Store(x_target, index, index, value);                                           \
  }                                                                                              \
  bool Qd##Module##Fetch##Unit##RangeOf(int32_t start, int32_t finish, QdStringRef target,       \
                                        QdStringRef *r_value) {                                  \
    return Impl::Fetch(target, start, finish, r_value);                                          \
  }                                                                                              \
  bool Qd##Module##Store##Unit##RangeOf(QdStringRef value, int32_t start, int32_t finish,        \
                                        QdStringRef *x_target) {                                 \
    return Impl::Store(x_target, start, finish, value);                                          \
  }                                                                                              \
  bool Qd##Module##EvalNumberOf##Unit##sIn(QdStringRef target, CountType *r_count) {             \
    uint32_t count;                                                                              \
    Impl::Count(target, &count);                                                                 \
    *r_count = static_cast<CountType>(count);                                                    \
    return true;                                                                                 \
  }                                                                                              \
  bool Qd##Module##EvalOffsetOf##Unit##s(bool is_last, QdStringRef needle, QdStringRef target,   \
                                         uint32_t *r_offset) {                                   \
    return Impl::FindAll(is_last, needle, target, r_offset);                                     \
  }                                                                                              \
  bool Qd##Module##EvalOffsetOf##Unit##sBefore(bool is_last, QdStringRef needle, int32_t before, \
                                               QdStringRef target, uint32_t *r_offset) {         \
    return Impl::FindBefore(is_last, needle, before, target, r_offset);                          \
  }                                                                                              \
  bool Qd##Module##EvalOffsetOf##Unit##sAfter(bool is_last, QdStringRef needle, int32_t after,   \
                                              QdStringRef target, uint32_t *r_offset) {          \
    return Impl::FindAfter(is_last, needle, after, target, r_offset);                            \
  }                                                                                              \
  bool Qd##Module##EvalContains(QdStringRef first, QdStringRef second, bool *r_value) {          \
    return Contains(first, second, r_value);                                                     \
  }                                                                                              \
  bool Qd##Module##EvalBeginsWith(QdStringRef first, QdStringRef second, bool *r_value) {        \
    return BeginsWith(first, second, r_value);                                                   \
  }                                                                                              \
  bool Qd##Module##EvalEndsWith(QdStringRef first, QdStringRef second, bool *r_value) {          \
    return EndsWith(first, second, r_value);                                                     \
  }                                                                                              \
  bool Qd##Module##RepeatForEach##Unit(void **x_iterator, QdStringRef *r_iterand,                \
                                       QdStringRef container) {                                  \
    return Impl::Next(x_iterator, r_iterand, container);                                         \
  }                                                                                              \
  bool Qd##Module##FetchFirst##Unit##Of(QdStringRef target, QdStringRef *r_value) {              \
    return Impl::Fetch(target, 1, 1, r_value);                                                   \
  }                                                                                              \
  bool Qd##Module##FetchLast##Unit##Of(QdStringRef target, QdStringRef *r_value) {               \
    return Impl::Fetch(target, -1, -1, r_value);                                                 \
  }                                                                                              \
  bool Qd##Module##StoreFirst##Unit##Of(QdStringRef value, QdStringRef *x_target) {              \
    return Impl::Store(x_target, 1, 1, value);                                                   \
  }                                                                                              \
  bool Qd##Module##StoreLast##Unit##Of(QdStringRef value, QdStringRef *x_target) {               \
    return Impl::Store(x_target, -1, -1, value);                                                 \
  }                                                                                              \
  bool Qd##Module##ExecDelete##Unit##Of(int32_t index, QdStringRef *x_target) {                  \
    return Impl::Store(x_target, index, index, kQdEmptyString);                                  \
  }                                                                                              \
  bool Qd##Module##ExecDelete##Unit##RangeOf(int32_t start, int32_t finish,                      \
                                             QdStringRef *x_target) {                            \
    return Impl::Store(x_target, start, finish, kQdEmptyString);                                 \
  }                                                                                              \
  bool Qd##Module##ExecDeleteFirst##Unit##Of(QdStringRef *x_target) {                            \
    return Impl::Store(x_target, 1, 1, kQdEmptyString);                                          \
  }                                                                                              \
  bool Qd##Module##ExecDeleteLast##Unit##Of(QdStringRef *x_target) {                             \
    return Impl::Store(x_target, -1, -1, kQdEmptyString);                                        \
  }

// The counts differ in type: signed for chars, unsigned for code units. The expansion stands
// inside the extern "C" block, so the generated functions get C linkage.
QD_UNIT_BODIES(Char, Char, Chars, int32_t)
QD_UNIT_BODIES(Codeunit, Codeunit, Codeunits, uint32_t)
#undef QD_UNIT_BODIES

bool QdCharEvalIsAmongTheCharsOf(QdStringRef needle, QdStringRef target, bool *r_value) {
  // The needle is measured in chars, so a letter with its combining accent is accepted although it
  // is two code units. An empty needle is refused as well as a longer one.
  if (QdStdlibCountUnits(needle, kQdStdlibUnitChar) != 1)
    return QdStdlibThrow("needle must be a single char");
  // Goes through the target char by char, comparing whole chars, instead of searching for the
  // text. Plain "e" is therefore not found in a target whose only char is "e" with a combining
  // accent, though its first code unit is the same. For "b" in "abc" the loop ends after the
  // second char.
  void *cursor = nullptr;
  QdStringRef character;
  *r_value = false;
  while (!*r_value && Chars::Next(&cursor, &character, target)) {
    *r_value = QdStringIsEqualTo(character, needle, kQdStringOptionCompareExact);
    // Next hands out a new reference on each pass, so it is released before the next one replaces
    // it.
    QdValueRelease(character);
  }
  // The loop also ends when Next fails, and only the pending error tells that from a target that
  // was searched to its end.
  return !QdErrorIsPending();
}

// The constant is retained so that the caller owns the reference it gets.
bool QdCharEvalNewlineCharacter(QdStringRef *r_value) {
  *r_value = static_cast<QdStringRef>(QdValueRetain(QdSTR("\n")));
  return true;
}

// Accepts one code point, which is narrower than one char: "e" with a combining accent is a single
// char but two code points, and is refused along with the empty string.
bool QdStringEvalCodeOfChar(QdStringRef character, uint32_t *r_code) {
  uint32_t length = QdStringGetLength(character);
  // A lone code unit is its own code, and no surrogate test is made on it.
  if (length == 1) {
    *r_code = QdStringGetCharAtIndex(character, 0);
    return true;
  }
  // The pair 0xD83D, 0xDE00 gives the code 0x1F600. Two units that do not form a pair fall through
  // to the error.
  if (length == 2 && QdStringIsValidSurrogatePair(character, 0)) {
    *r_code = QdStringSurrogatesToCodepoint(QdStringGetCharAtIndex(character, 0),
                                            QdStringGetCharAtIndex(character, 1));
    return true;
  }
  return QdStdlibThrow("not a single code character");
}

bool QdStringEvalCharWithCode(uint32_t code, QdStringRef *r_character) {
  // 0x10FFFF is the highest Unicode code point and the last one that a surrogate pair can express.
  if (code > 0x10FFFF) return QdStdlibThrow("code out of range");
  char16_t units[2];
  uint32_t count = 1;
  units[0] = static_cast<char16_t>(code);
  // Codes from 0x10000 need two UTF-16 units. 0xD7C0 is 0xD800 less 0x40, which takes off the
  // 0x10000 offset already shifted right by 10. For 0x1F600, the upper part 0x7D gives 0xD83D and
  // the lower ten bits 0x200 give 0xDE00.
  if (code >= 0x10000) {
    units[0] = static_cast<char16_t>((code >> 10) + 0xD7C0);
    units[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    count = 2;
  }
  return QdStringCreateWithChars(units, count, r_character);
}

bool QdStringExecReverseCharsOf(QdStringRef *x_target) {
  QdStringRef reversed;
  // The reversed string is a new value, so the target can be released afterwards and stays as it
  // was if the call fails.
  if (!QdStringCopyReversed(OrEmpty(*x_target), &reversed)) return false;
  QdValueRelease(*x_target);
  *x_target = reversed;
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibCharModuleImage[];
extern "C" const size_t kQdStdlibCharModuleImageSize;
extern "C" const uint8_t kQdStdlibCodeunitModuleImage[];
extern "C" const size_t kQdStdlibCodeunitModuleImageSize;

// The handlers generated by the macro appear here under their pasted names, next to those written
// out by hand. A change to the naming in QD_UNIT_BODIES has to be repeated here.
#define QD_CHAR_HANDLERS(X)        \
  X(QdCharFetchCharOf)             \
  X(QdCharStoreCharOf)             \
  X(QdCharFetchCharRangeOf)        \
  X(QdCharStoreCharRangeOf)        \
  X(QdCharEvalNumberOfCharsIn)     \
  X(QdCharEvalOffsetOfChars)       \
  X(QdCharEvalOffsetOfCharsBefore) \
  X(QdCharEvalOffsetOfCharsAfter)  \
  X(QdCharEvalContains)            \
  X(QdCharEvalBeginsWith)          \
  X(QdCharEvalEndsWith)            \
  X(QdCharRepeatForEachChar)       \
  X(QdCharFetchFirstCharOf)        \
  X(QdCharFetchLastCharOf)         \
  X(QdCharStoreFirstCharOf)        \
  X(QdCharStoreLastCharOf)         \
  X(QdCharExecDeleteCharOf)        \
  X(QdCharExecDeleteCharRangeOf)   \
  X(QdCharExecDeleteFirstCharOf)   \
  X(QdCharExecDeleteLastCharOf)    \
  X(QdCharEvalIsAmongTheCharsOf)   \
  X(QdCharEvalNewlineCharacter)    \
  X(QdStringEvalCodeOfChar)        \
  X(QdStringEvalCharWithCode)      \
  X(QdStringExecReverseCharsOf)

// These come entirely from QD_UNIT_BODIES; the code and reversal handlers are listed under the
// char module.
#define QD_CODEUNIT_HANDLERS(X)            \
  X(QdCodeunitFetchCodeunitOf)             \
  X(QdCodeunitStoreCodeunitOf)             \
  X(QdCodeunitFetchCodeunitRangeOf)        \
  X(QdCodeunitStoreCodeunitRangeOf)        \
  X(QdCodeunitEvalNumberOfCodeunitsIn)     \
  X(QdCodeunitEvalOffsetOfCodeunits)       \
  X(QdCodeunitEvalOffsetOfCodeunitsBefore) \
  X(QdCodeunitEvalOffsetOfCodeunitsAfter)  \
  X(QdCodeunitEvalContains)                \
  X(QdCodeunitEvalBeginsWith)              \
  X(QdCodeunitEvalEndsWith)                \
  X(QdCodeunitRepeatForEachCodeunit)       \
  X(QdCodeunitFetchFirstCodeunitOf)        \
  X(QdCodeunitFetchLastCodeunitOf)         \
  X(QdCodeunitStoreFirstCodeunitOf)        \
  X(QdCodeunitStoreLastCodeunitOf)         \
  X(QdCodeunitExecDeleteCodeunitOf)        \
  X(QdCodeunitExecDeleteCodeunitRangeOf)   \
  X(QdCodeunitExecDeleteFirstCodeunitOf)   \
  X(QdCodeunitExecDeleteLastCodeunitOf)

namespace chars {
// Both modules are defined in this source, so each definition gets its own namespace to keep equal
// names apart.
QD_STDLIB_DEFINE_MODULE("com.zortavel.char", kQdStdlibCharModuleImage, QD_CHAR_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace chars

namespace codeunits {
QD_STDLIB_DEFINE_MODULE("com.zortavel.codeunit", kQdStdlibCodeunitModuleImage, QD_CODEUNIT_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace codeunits
