// The engine's C-string utilities. Caseless comparisons fold as the C library does in its
// default locale.
#include "engine/object/c_string.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "foundation/api/memory.h"

// Makes, compares, searches, splits and joins zero-terminated strings. Functions that hand out a
// string finish it before storing the pointer, so a failure leaves the caller's variable alone.
// Appending reallocates the block and may move it, so older pointers into it must not be used
// afterwards. The searches that hand out an offset accept a null string, while the plain
// comparisons need real ones. Splitting gathers separately allocated pieces into an array that
// QdCStringArrayFree releases piece by piece.
bool QdCStringCloneN(const char *bytes, uint32_t count, char **r_copy) {
  char *copy;
  if (!QdMemoryAllocate(size_t(count) + 1, (void **)&copy)) return false;
  // Copies exactly count bytes without looking for a terminator, so bytes may be a slice of a
  // longer string, as the splitters pass.
  memcpy(copy, bytes, count);
  copy[count] = 0;
  *r_copy = copy;
  return true;
}

bool QdCStringClone(const char *string, char **r_copy) {
  if (string == nullptr) {
    *r_copy = nullptr;
    return true;
  }
  return QdCStringCloneN(string, uint32_t(strlen(string)), r_copy);
}

bool QdCStringAppend(char **x_string, const char *tail) {
  size_t length = *x_string != nullptr ? strlen(*x_string) : 0, extra = strlen(tail);
  char *grown;
  if (!QdMemoryReallocate(*x_string, length + extra + 1, (void **)&grown)) return false;
  // The extra byte brings the tail's terminator along: "ab" with "cd" takes a block of 5 and
  // copies 3 bytes to offset 2.
  memcpy(grown + length, tail, extra + 1);
  *x_string = grown;
  return true;
}

namespace {

// Prints the arguments after `prefix` characters of the existing block.
bool PrintInto(char **x_string, size_t prefix, const char *format, va_list arguments) {
  va_list measuring;
  // Printing uses up an argument list, so the measuring pass runs on a copy and leaves the
  // original for the real print.
  va_copy(measuring, arguments);
  int length = vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return false;
  char *grown;
  // The block may move before the arguments are printed, so none of them may point into *x_string.
  if (!QdMemoryReallocate(*x_string, prefix + size_t(length) + 1, (void **)&grown)) return false;
  vsnprintf(grown + prefix, size_t(length) + 1, format, arguments);
  *x_string = grown;
  return true;
}

}  // namespace

bool QdCStringFormatV(char **r_string, const char *format, va_list arguments) {
  // Starting from null makes a fresh block; whatever *r_string held before is neither read nor
  // freed.
  char *string = nullptr;
  if (!PrintInto(&string, 0, format, arguments)) return false;
  *r_string = string;
  return true;
}

bool QdCStringFormat(char **r_string, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  bool done = QdCStringFormatV(r_string, format, arguments);
  va_end(arguments);
  return done;
}

bool QdCStringAppendFormat(char **x_string, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  bool done = PrintInto(x_string, *x_string != nullptr ? strlen(*x_string) : 0, format, arguments);
  va_end(arguments);
  return done;
}

void QdCStringFree(char *string) {
  QdMemoryDeallocate(string);
}

bool QdCStringEqual(const char *a, const char *b) {
  return strcmp(a, b) == 0;
}

bool QdCStringEqualCaseless(const char *a, const char *b) {
  return strcasecmp(a, b) == 0;
}

// Stops at a terminator or after n characters: "ab" and "abc" are equal for n of 2 and differ for
// 3. With n of 0 any two strings are equal.
bool QdCStringEqualN(const char *a, const char *b, uint32_t n) {
  return strncmp(a, b, n) == 0;
}

bool QdCStringEqualCaselessN(const char *a, const char *b, uint32_t n) {
  return strncasecmp(a, b, n) == 0;
}

bool QdCStringBeginsWith(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

bool QdCStringBeginsWithCaseless(const char *s, const char *prefix) {
  return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

namespace {

// The last `strlen(suffix)` characters of s, or null when s is shorter.
const char *Tail(const char *s, const char *suffix) {
  size_t length = strlen(s), extra = strlen(suffix);
  // For "abc" and "bc" this is s + 1. An empty suffix gives the terminator's address, so every
  // string ends with it.
  return length >= extra ? s + length - extra : nullptr;
}

}  // namespace

bool QdCStringEndsWith(const char *s, const char *suffix) {
  const char *tail = Tail(s, suffix);
  return tail != nullptr && strcmp(tail, suffix) == 0;
}

bool QdCStringEndsWithCaseless(const char *s, const char *suffix) {
  const char *tail = Tail(s, suffix);
  return tail != nullptr && strcasecmp(tail, suffix) == 0;
}

uint32_t QdCStringLength(const char *s) {
  return s != nullptr ? uint32_t(strlen(s)) : 0;
}

bool QdCStringIsEmpty(const char *s) {
  return s == nullptr || *s == 0;
}

// An empty string passes, since no character fails the test; a sign or a space does not.
bool QdCStringIsAllDigits(const char *s) {
  if (s == nullptr) return false;
  for (; *s != 0; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

namespace {

// Turns the address of a hit into a byte offset; on a miss *r_offset keeps its value.
bool Found(const char *s, const char *at, uint32_t *r_offset) {
  if (at == nullptr) return false;
  *r_offset = uint32_t(at - s);
  return true;
}

}  // namespace

bool QdCStringFindChar(const char *s, char character, uint32_t *r_offset) {
  return s != nullptr && Found(s, strchr(s, character), r_offset);
}

bool QdCStringFindLastChar(const char *s, char character, uint32_t *r_offset) {
  return s != nullptr && Found(s, strrchr(s, character), r_offset);
}

bool QdCStringFind(const char *s, const char *needle, uint32_t *r_offset) {
  return s != nullptr && Found(s, strstr(s, needle), r_offset);
}

bool QdCStringFindLast(const char *s, const char *needle, uint32_t *r_offset) {
  if (s == nullptr) return false;
  const char *last = nullptr;
  // Steps one byte past each hit, so overlapping ones count: "aa" in "aaaa" is found at 0, 1 and
  // 2. An empty needle matches up to the terminator, where the test of *at stops the search from
  // running past the end.
  for (const char *at = strstr(s, needle); at != nullptr;
       at = *at != 0 ? strstr(at + 1, needle) : nullptr)
    last = at;
  return Found(s, last, r_offset);
}

bool QdCStringContains(const char *s, const char *needle) {
  return strstr(s, needle) != nullptr;
}

namespace {

// Pieces gathered so far; on failure everything made is freed.
struct Pieces {
  std::vector<char *> strings;

  bool add(const char *start, size_t length) {
    char *piece;
    if (!QdCStringCloneN(start, uint32_t(length), &piece)) return false;
    strings.push_back(piece);
    return true;
  }
  bool handOut(char ***r_array, uint32_t *r_count) {
    char **array;
    // Asks for at least one slot, so that no words still gives an array rather than a request for
    // zero bytes.
    if (!QdMemoryAllocate((strings.size() > 0 ? strings.size() : 1) * sizeof(char *),
                          (void **)&array))
      return fail();
    // The pieces now belong to the caller's array; Pieces has no destructor that would free them.
    memcpy(array, strings.data(), strings.size() * sizeof(char *));
    *r_array = array;
    *r_count = uint32_t(strings.size());
    return true;
  }
  bool fail() {
    for (char *string : strings) QdMemoryDeallocate(string);
    strings.clear();
    return false;
  }
};

}  // namespace

bool QdCStringSplit(const char *s, char delimiter, char ***r_array, uint32_t *r_count) {
  if (s == nullptr) {
    *r_array = nullptr;
    *r_count = 0;
    return true;
  }
  Pieces pieces;
  for (const char *start = s;; start++) {
    const char *end = strchr(start, delimiter);
    // strchr finds the terminator when asked for a zero character, and the loop would step past
    // it; a null end makes the whole string one piece.
    if (delimiter == 0) end = nullptr;
    size_t length = end != nullptr ? size_t(end - start) : strlen(start);
    if (!pieces.add(start, length)) return pieces.fail();
    if (end == nullptr) break;
    // The loop's own increment then skips the delimiter, so "a,,b" gives "a", an empty piece and
    // "b".
    start = end;
  }
  return pieces.handOut(r_array, r_count);
}

bool QdCStringSplitWords(const char *s, char ***r_array, uint32_t *r_count) {
  Pieces pieces;
  const char *at = s != nullptr ? s : "";
  for (;;) {
    while (*at == ' ') at++;
    if (*at == 0) break;
    const char *end;
    // The quotes stay part of the word, and one without a partner runs to the end of the string. A
    // quote inside a word has no special meaning.
    if (*at == '"') {
      const char *quote = strchr(at + 1, '"');
      end = quote != nullptr ? quote + 1 : at + strlen(at);
    } else {
      end = strchr(at, ' ');
      if (end == nullptr) end = at + strlen(at);
    }
    if (!pieces.add(at, size_t(end - at))) return pieces.fail();
    at = end;
  }
  return pieces.handOut(r_array, r_count);
}

bool QdCStringJoin(char *const *strings, uint32_t count, char delimiter, char **r_string) {
  // Counts the terminator first: "ab", null and "c" need 1 + 2 + 1 + 2 = 6 bytes for "ab,,c".
  size_t total = 1;
  for (uint32_t i = 0; i < count; i++)
    total += (strings[i] != nullptr ? strlen(strings[i]) : 0) + (i > 0 ? 1 : 0);
  char *joined;
  if (!QdMemoryAllocate(total, (void **)&joined)) return false;
  char *at = joined;
  for (uint32_t i = 0; i < count; i++) {
    if (i > 0) *at++ = delimiter;
    size_t length = strings[i] != nullptr ? strlen(strings[i]) : 0;
    memcpy(at, strings[i] != nullptr ? strings[i] : "", length);
    at += length;
  }
  *at = 0;
  *r_string = joined;
  return true;
}

void QdCStringArrayFree(char **array, uint32_t count) {
  if (array == nullptr) return;
  for (uint32_t i = 0; i < count; i++) QdMemoryDeallocate(array[i]);
  QdMemoryDeallocate(array);
}
