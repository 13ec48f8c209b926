// Editing mutable strings in place: adding, removing and replacing text, padding, and find and
// replace. Every edit goes through one splice step that keeps native text native while the
// written characters allow it; the case and copy transformations are in string_transform.cpp.
#include "foundation/api/string_edit.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string_index.h"
#include "foundation/api/text_codec.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace {

constexpr uint32_t kAtEnd = UINT32_MAX;
constexpr uint32_t kChangeBits = kQdStringFlagIsChecked | kQdStringFlagHasNumber;

bool AllUnitsNative(const char16_t *units, uint32_t count) {
  char native;
  for (uint32_t i = 0; i < count; ++i)
    if (!QdUnicodeCharMapToNative(units[i], &native)) return false;
  return true;
}

// Whether reading `other` would read the text of `string` itself, which an edit of `string`
// moves or frees.
bool SharesText(QdStringRef string, QdStringRef other) {
  return other == string ||
         (QdStringFlagIsSet(string, kQdStringFlagIsIndirect) && other == string->target);
}

// Holds an immutable copy of an operand that shares the edited string's text, so the edit
// reads a stable text; other operands pass through untouched.
class StableOperand {
 public:
  StableOperand(QdStringRef string, QdStringRef operand) : operand_(operand) {
    if (operand != nullptr && SharesText(string, operand)) {
      ok_ = QdStringCopy(operand, &held_);
      operand_ = held_;
    }
  }
  StableOperand(const StableOperand &) = delete;
  ~StableOperand() { QdValueRelease(held_); }
  bool ok() const { return ok_; }
  QdStringRef get() const { return operand_; }

 private:
  QdStringRef operand_;
  QdStringRef held_ = nullptr;
  bool ok_ = true;
};

// Writes `repeat` copies of the run over the clamped range of a direct mutable string. Native
// text stays native when every written unit has a native form; otherwise it becomes UTF-16
// first. A failure leaves the text as it was (possibly in UTF-16 form).
bool Splice(QdStringRef string, QdRange range, QdTextRun run, uint32_t repeat) {
  uint64_t total = uint64_t(run.length) * repeat;
  if (total > kQdStringMaxLength) return QdErrorThrowOutOfMemory();
  uint32_t count = uint32_t(total);
  if (!QdStringIsUnicodeRecord(string) && !run.native && !AllUnitsNative(run.units(), run.length))
    if (!QdStringMakeUnicode(string)) return false;

  if (count > range.length) {
    if (!QdStringExpandAt(string, range.offset + range.length, count - range.length)) return false;
  } else if (count < range.length) {
    QdStringShrinkAt(string, range.offset + count, range.length - count);
  }

  if (!QdStringIsUnicodeRecord(string)) {
    char *target = string->native + range.offset;
    for (uint32_t i = 0; i < repeat; ++i, target += run.length) {
      if (run.native) {
        memcpy(target, run.chars, run.length);
      } else {
        uint32_t written;
        QdUnicodeMapRunToNative(run.units(), run.length, target, &written, '?');
      }
    }
    QdStringNoteNativeChange(string);
    return true;
  }

  char16_t *target = string->units + range.offset;
  if (run.native) {
    for (uint32_t i = 0; i < repeat; ++i, target += run.length)
      QdUnicodeMapRunFromNative(static_cast<const char *>(run.chars), run.length, target);
    // Widened native characters keep whatever the text bits said.
    string->flags &= ~kChangeBits;
    return true;
  }
  bool all_native = false;
  for (uint32_t i = 0; i < repeat; ++i, target += run.length) {
    if (i == 0 && QdStringFlagIsSet(string, kQdStringFlagCanBeNative))
      all_native = QdStringCopyCharsCheckingNative(target, run.units(), run.length);
    else
      memcpy(target, run.chars, size_t(run.length) * sizeof(char16_t));
  }
  QdStringNoteUnicodeChange(string, all_native);
  return true;
}

bool PointsInto(const void *chars, const void *block, size_t bytes) {
  uintptr_t at = reinterpret_cast<uintptr_t>(chars);
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  return block != nullptr && at >= start && at - start < bytes;
}

// Whether the characters lie in a buffer the record owns: its text or its native view.
bool PointsIntoRecord(const void *chars, const __QdString *record) {
  if (PointsInto(chars, QdStringGetNativeView(record),
                 size_t(QdStringGetNativeViewLength(record)) + 1))
    return true;
  // An indirect record's length and capacity fields hold its target instead.
  if (QdStringFlagIsSet(record, kQdStringFlagIsIndirect)) return false;
  size_t unit = QdStringIsUnicodeRecord(record) ? sizeof(char16_t) : sizeof(char);
  return PointsInto(chars, record->native, (size_t(QdStringBufferCapacity(record)) + 1) * unit);
}

// A run that may point into the edited string's own buffers, or those of the record an indirect
// string reads through: opening the gap moves that text, growing reallocates it and resolving
// may free the shared record. Such a run is copied before the edit starts.
class DetachedRun {
 public:
  DetachedRun(QdStringRef string, QdTextRun run) : run_(run) {
    if (!PointsIntoRecord(run.chars, string) &&
        !(QdStringFlagIsSet(string, kQdStringFlagIsIndirect) &&
          PointsIntoRecord(run.chars, string->target)))
      return;
    size_t bytes = size_t(run.length) * (run.native ? sizeof(char) : sizeof(char16_t));
    ok_ = QdMemoryAllocateCopy(run.chars, bytes, &copy_);
    run_.chars = copy_;
  }
  DetachedRun(const DetachedRun &) = delete;
  ~DetachedRun() { QdMemoryDeallocate(copy_); }
  bool ok() const { return ok_; }
  QdTextRun get() const { return run_; }

 private:
  QdTextRun run_;
  void *copy_ = nullptr;
  bool ok_ = true;
};

bool AddRun(QdStringRef string, uint32_t index, QdTextRun run) {
  if (run.length == 0) return true;
  DetachedRun source(string, run);
  if (!source.ok() || !QdStringResolveIndirect(string)) return false;
  uint32_t at = std::min(index, string->length);
  return Splice(string, QdRangeMake(at, 0), source.get(), 1);
}

bool AddString(QdStringRef string, uint32_t index, QdStringRef other, QdRange range) {
  StableOperand source(string, other);
  if (!source.ok()) return false;
  if (!QdStringResolveIndirect(string)) return false;
  return AddRun(string, index, QdTextRunSubrange(QdStringGetTextRun(source.get()), range));
}

QdTextRun UnitsRun(const char16_t *chars, uint32_t count) {
  return QdTextRun{chars, chars == nullptr ? 0 : count, false};
}

QdTextRun NativeRun(const char *chars, uint32_t count) {
  return QdTextRun{chars, chars == nullptr ? 0 : count, true};
}

bool AddCodepoint(QdStringRef string, uint32_t index, uint32_t codepoint) {
  char16_t units[2];
  uint32_t count = QdStringCodepointToSurrogates(codepoint, units);
  return AddRun(string, index, UnitsRun(units, count));
}

// A text rebuilt piece by piece into one buffer that starts at 4096 units and doubles.
template <typename Unit>
class Rebuild {
 public:
  Rebuild() = default;
  Rebuild(const Rebuild &) = delete;
  ~Rebuild() { QdMemoryDeallocate(data_); }

  // Room for `more` units after what is written, and a terminator.
  bool reserve(uint64_t more) {
    uint64_t needed = uint64_t(used_) + more + 1;
    if (needed - 1 > kQdStringMaxLength) return QdErrorThrowOutOfMemory();
    if (needed <= size_) return true;
    uint64_t size = size_ == 0 ? 4096 : size_;
    while (size < needed) size *= 2;
    size = std::min<uint64_t>(size, uint64_t(kQdStringMaxLength) + 1);
    void *block;
    if (!QdMemoryReallocate(data_, size_t(size) * sizeof(Unit), &block)) return false;
    data_ = static_cast<Unit *>(block);
    size_ = uint32_t(size);
    return true;
  }
  void put(const Unit *units, uint32_t count) {
    memcpy(data_ + used_, units, size_t(count) * sizeof(Unit));
    used_ += count;
  }
  void putWidened(const char *chars, uint32_t count) requires(sizeof(Unit) == 2) {
    QdUnicodeMapRunFromNative(chars, count, data_ + used_);
    used_ += count;
  }
  // Hands the terminated buffer to the string in place of its old one.
  void moveInto(QdStringRef string) {
    data_[used_] = 0;
    QdStringFreeText(string);
    string->native = reinterpret_cast<char *>(data_);
    string->length = used_;
    string->capacity = size_ - 1;
    data_ = nullptr;
  }

 private:
  Unit *data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t used_ = 0;
};

// Rebuilds the text of a direct string with every match of the pattern replaced, starting
// from the match already found. Units are those of the string's form; a native replacement
// into UTF-16 text is widened.
template <typename Unit>
bool RebuildReplacing(QdStringRef string, QdStringRef pattern, QdTextRun replacement,
                      QdStringOptions options, QdRange found) {
  const Unit *text = reinterpret_cast<const Unit *>(string->native);
  uint32_t length = string->length;
  Rebuild<Unit> out;
  uint32_t position = 0;
  for (;;) {
    if (!out.reserve(uint64_t(found.offset - position) + replacement.length)) return false;
    out.put(text + position, found.offset - position);
    if constexpr (sizeof(Unit) == 1) {
      out.put(static_cast<const Unit *>(replacement.chars), replacement.length);
    } else if (replacement.native) {
      out.putWidened(static_cast<const char *>(replacement.chars), replacement.length);
    } else {
      out.put(static_cast<const Unit *>(replacement.chars), replacement.length);
    }
    position = found.offset + found.length;
    // A match must consume text, or the walk would not advance.
    if (found.length == 0 || position >= length ||
        !QdStringFind(string, QdRangeMake(position, length - position), pattern, options, &found))
      break;
  }
  if (!out.reserve(length - position)) return false;
  out.put(text + position, length - position);
  out.moveInto(string);
  return true;
}

// One native byte for another, in place, caselessly through the fold table when asked.
void ReplaceNativeByte(QdStringRef string, uint8_t pattern, uint8_t replacement, bool caseless) {
  uint8_t *bytes = reinterpret_cast<uint8_t *>(string->native);
  const uint8_t *fold = QdNativeFoldTablesGet().fold;
  uint8_t folded = fold[pattern];
  for (uint32_t i = 0; i < string->length; ++i)
    if (bytes[i] == pattern || (caseless && fold[bytes[i]] == folded)) bytes[i] = replacement;
  QdStringNoteNativeChange(string);
}

bool HasNativeForm(uint32_t codepoint, char *r_native) {
  return codepoint <= 0xFFFF && QdUnicodeCharMapToNative(char16_t(codepoint), r_native);
}

// Native characters onto a direct native string whose buffer has room for them, the common
// append of a loop, are copied straight to the end; the general edit gives the same text and
// flags. False, with nothing done, when there is no room.
bool AppendNativeInRoom(QdStringRef string, const char *chars, uint32_t count) {
  if (QdStringFlagIsSet(string, kQdStringFlagIsIndirect | kQdStringFlagIsUnicode) ||
      string->capacity == 0 || string->capacity - string->length < count)
    return false;
  if (count == 0) return true;
  memcpy(string->native + string->length, chars, count);
  string->length += count;
  string->native[string->length] = '\0';
  QdStringNoteNativeChange(string);
  return true;
}

}  // namespace

extern "C" {

bool QdStringAppend(QdStringRef string, QdStringRef other) {
  const __QdString *source = QdStringGetDirect(other);
  if (!QdStringIsUnicodeRecord(source) && source != string &&
      AppendNativeInRoom(string, source->native, source->length))
    return true;
  return AddString(string, kAtEnd, other, kQdRangeAll);
}
bool QdStringAppendSubstring(QdStringRef string, QdStringRef other, QdRange range) {
  return AddString(string, kAtEnd, other, range);
}
bool QdStringAppendChars(QdStringRef string, const char16_t *chars, uint32_t count) {
  return AddRun(string, kAtEnd, UnitsRun(chars, count));
}
bool QdStringAppendNativeChars(QdStringRef string, const char *chars, uint32_t count) {
  // Characters from the string's own buffer take the general edit, which copies them first.
  bool own =
      string->capacity != 0 && chars >= string->native && chars < string->native + string->capacity;
  if (chars != nullptr && !own && AppendNativeInRoom(string, chars, count)) return true;
  return AddRun(string, kAtEnd, NativeRun(chars, count));
}
bool QdStringAppendChar(QdStringRef string, char16_t unit) {
  return AddRun(string, kAtEnd, UnitsRun(&unit, 1));
}
bool QdStringAppendNativeChar(QdStringRef string, char native) {
  return AddRun(string, kAtEnd, NativeRun(&native, 1));
}
bool QdStringAppendCodepoint(QdStringRef string, uint32_t codepoint) {
  return AddCodepoint(string, kAtEnd, codepoint);
}

bool QdStringPrepend(QdStringRef string, QdStringRef other) {
  return AddString(string, 0, other, kQdRangeAll);
}
bool QdStringPrependSubstring(QdStringRef string, QdStringRef other, QdRange range) {
  return AddString(string, 0, other, range);
}
bool QdStringPrependChars(QdStringRef string, const char16_t *chars, uint32_t count) {
  return AddRun(string, 0, UnitsRun(chars, count));
}
bool QdStringPrependNativeChars(QdStringRef string, const char *chars, uint32_t count) {
  return AddRun(string, 0, NativeRun(chars, count));
}
bool QdStringPrependChar(QdStringRef string, char16_t unit) {
  return AddRun(string, 0, UnitsRun(&unit, 1));
}
bool QdStringPrependNativeChar(QdStringRef string, char native) {
  return AddRun(string, 0, NativeRun(&native, 1));
}
bool QdStringPrependCodepoint(QdStringRef string, uint32_t codepoint) {
  return AddCodepoint(string, 0, codepoint);
}

bool QdStringInsert(QdStringRef string, uint32_t index, QdStringRef other) {
  return AddString(string, index, other, kQdRangeAll);
}
bool QdStringInsertSubstring(QdStringRef string, uint32_t index, QdStringRef other, QdRange range) {
  return AddString(string, index, other, range);
}
bool QdStringInsertChars(QdStringRef string, uint32_t index, const char16_t *chars,
                         uint32_t count) {
  return AddRun(string, index, UnitsRun(chars, count));
}
bool QdStringInsertNativeChars(QdStringRef string, uint32_t index, const char *chars,
                               uint32_t count) {
  return AddRun(string, index, NativeRun(chars, count));
}
bool QdStringInsertChar(QdStringRef string, uint32_t index, char16_t unit) {
  return AddRun(string, index, UnitsRun(&unit, 1));
}
bool QdStringInsertNativeChar(QdStringRef string, uint32_t index, char native) {
  return AddRun(string, index, NativeRun(&native, 1));
}
bool QdStringInsertCodepoint(QdStringRef string, uint32_t index, uint32_t codepoint) {
  return AddCodepoint(string, index, codepoint);
}

bool QdStringRemove(QdStringRef string, QdRange range) {
  if (!QdStringResolveIndirect(string)) return false;
  QdRange clamped = QdStringClampRange(range, string->length);
  if (clamped.length == 0) return true;
  QdStringShrinkAt(string, clamped.offset, clamped.length);
  if (QdStringIsUnicodeRecord(string))
    string->flags &= ~(kQdStringFlagsNativeText | kChangeBits);
  else
    QdStringNoteNativeChange(string);
  return true;
}

bool QdStringSubstring(QdStringRef string, QdRange range) {
  if (!QdStringResolveIndirect(string)) return false;
  QdRange clamped = QdStringClampRange(range, string->length);
  uint32_t after = string->length - clamped.offset - clamped.length;
  if (clamped.offset != 0) QdStringShrinkAt(string, 0, clamped.offset);
  if (after != 0) QdStringShrinkAt(string, clamped.length, after);
  return true;
}

bool QdStringReplace(QdStringRef string, QdRange range, QdStringRef replacement) {
  StableOperand source(string, replacement);
  if (!source.ok() || !QdStringResolveIndirect(string)) return false;
  QdRange clamped = QdStringClampRange(range, string->length);
  QdTextRun run = QdStringGetTextRun(source.get());
  if (clamped.length == 0 && run.length == 0) return true;
  return Splice(string, clamped, run, 1);
}

bool QdStringPad(QdStringRef string, uint32_t index, uint32_t count, QdStringRef pad) {
  StableOperand source(string, pad);
  if (!source.ok()) return false;
  QdTextRun run = QdStringGetTextRun(source.get());
  if (count == 0 || run.length == 0) return true;
  if (!QdStringResolveIndirect(string)) return false;
  uint32_t at = std::min(index, string->length);
  return Splice(string, QdRangeMake(at, 0), QdStringGetTextRun(source.get()), count);
}

bool QdStringFindAndReplace(QdStringRef string, QdStringRef pattern, QdStringRef replacement,
                            QdStringOptions options) {
  StableOperand wanted(string, pattern);
  StableOperand substitute(string, replacement);
  if (!wanted.ok() || !substitute.ok()) return false;
  pattern = wanted.get();
  replacement = substitute.get();
  QdTextRun pattern_run = QdStringGetTextRun(pattern);
  QdTextRun replacement_run = QdStringGetTextRun(replacement);
  if (pattern_run.length == 0) return true;

  QdTextRun text = QdStringGetTextRun(string);
  if (text.native && !pattern_run.native && QdStringCantBeEqualToNative(pattern, options))
    return true;
  if (text.native && pattern_run.native && replacement_run.native && pattern_run.length == 1 &&
      replacement_run.length == 1) {
    if (!QdStringResolveIndirect(string)) return false;
    ReplaceNativeByte(string, pattern_run.bytes()[0], replacement_run.bytes()[0],
                      QdStringOptionsAreCaseless(options));
    return true;
  }

  // Text without a match is left as it is, in its own form and buffer.
  QdRange found;
  if (!QdStringFind(string, kQdRangeAll, pattern, options, &found)) return true;
  if (!QdStringResolveIndirect(string)) return false;
  if (text.native && pattern_run.native && replacement_run.native) {
    if (!RebuildReplacing<char>(string, pattern, replacement_run, options, found)) return false;
    QdStringNoteNativeChange(string);
    return true;
  }

  // Converting to UTF-16 keeps every unit index, so the match found stays valid.
  if (!QdStringMakeUnicode(string)) return false;
  bool can_be_native = QdStringFlagIsSet(string, kQdStringFlagCanBeNative);
  if (!RebuildReplacing<char16_t>(string, pattern, replacement_run, options, found)) return false;
  bool replacement_native = replacement == nullptr || QdStringCanBeNative(replacement);
  QdStringNoteUnicodeChange(string, can_be_native && replacement_native);
  return true;
}

bool QdStringFindAndReplaceChar(QdStringRef string, uint32_t pattern, uint32_t replacement,
                                QdStringOptions options) {
  if (options != kQdStringOptionCompareExact || pattern > 0xFFFF || replacement > 0xFFFF) {
    char16_t pattern_units[2], replacement_units[2];
    QdStringRef pattern_string, replacement_string;
    if (!QdStringCreateWithChars(
            pattern_units, QdStringCodepointToSurrogates(pattern, pattern_units), &pattern_string))
      return false;
    if (!QdStringCreateWithChars(replacement_units,
                                 QdStringCodepointToSurrogates(replacement, replacement_units),
                                 &replacement_string)) {
      QdValueRelease(pattern_string);
      return false;
    }
    bool ok = QdStringFindAndReplace(string, pattern_string, replacement_string, options);
    QdValueRelease(pattern_string);
    QdValueRelease(replacement_string);
    return ok;
  }

  __QdString *direct = QdStringGetDirect(string);
  if (!QdStringIsUnicodeRecord(direct)) {
    char native_pattern, native_replacement;
    // A character without a native form cannot occur in native text.
    if (!HasNativeForm(pattern, &native_pattern) ||
        memchr(direct->native, native_pattern, direct->length) == nullptr)
      return true;
    if (!QdStringResolveIndirect(string)) return false;
    if (HasNativeForm(replacement, &native_replacement)) {
      ReplaceNativeByte(string, uint8_t(native_pattern), uint8_t(native_replacement), false);
      return true;
    }
    if (!QdStringMakeUnicode(string)) return false;
  } else {
    const char16_t *units = direct->units;
    if (std::find(units, units + direct->length, char16_t(pattern)) == units + direct->length)
      return true;
    if (!QdStringResolveIndirect(string)) return false;
  }

  bool can_be_native = QdStringFlagIsSet(string, kQdStringFlagCanBeNative);
  std::replace(string->units, string->units + string->length, char16_t(pattern),
               char16_t(replacement));
  char native;
  QdStringNoteUnicodeChange(string, can_be_native && HasNativeForm(replacement, &native));
  return true;
}

}  // extern "C"
