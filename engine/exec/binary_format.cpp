// binaryEncode and binaryDecode. Counts come from the script's format text, so every append is
// checked against the 32-bit size of a data value and every read against what remains.
#include "engine/exec/binary_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/exec/strings_encoding.h"
#include "engine/exec/value_text.h"

namespace {

// The output of binaryEncode while it is built, in foundation memory so that a count too large
// to allocate fails the routine; growing fills with zeros.
struct QdByteBuffer {
  uint8_t *bytes = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;

  QdByteBuffer() = default;
  QdByteBuffer(const QdByteBuffer &) = delete;
  QdByteBuffer &operator=(const QdByteBuffer &) = delete;
  ~QdByteBuffer() { QdMemoryDeallocate(bytes); }

  // The sum is made in 64 bits, so a count near the limit plus a large field gives a true total
  // instead of wrapping to a small one. Exactly UINT32_MAX bytes still fit.
  bool fits(uint64_t more) const { return count + more <= UINT32_MAX; }
  // Makes room for more bytes at the end and gives where they go.
  bool grow(uint64_t more, uint8_t **r_at) {
    if (!fits(more)) return QdErrorThrowOutOfMemory();
    uint64_t needed = count + more;
    if (needed > capacity) {
      // Capacity at least doubles, so many small appends cost few reallocations: a first append of
      // 10 bytes takes 64, and going past 64 takes 192. The clamp cannot fall below needed, which
      // fits() has already held to UINT32_MAX.
      uint64_t wanted = std::max<uint64_t>(needed, uint64_t{capacity} * 2 + 64);
      if (wanted > UINT32_MAX) wanted = UINT32_MAX;
      void *block = nullptr;
      if (!QdMemoryReallocate(bytes, static_cast<size_t>(wanted), &block)) return false;
      bytes = static_cast<uint8_t *>(block);
      capacity = static_cast<uint32_t>(wanted);
    }
    *r_at = bytes + count;
    count = static_cast<uint32_t>(needed);
    return true;
  }
  bool append(const uint8_t *data, uint32_t n) {
    uint8_t *at = nullptr;
    if (!grow(n, &at)) return false;
    if (n > 0) memcpy(at, data, n);
    return true;
  }
  bool appendRepeated(uint8_t byte, uint64_t n) {
    uint8_t *at = nullptr;
    if (!grow(n, &at)) return false;
    if (n > 0) memset(at, byte, static_cast<size_t>(n));
    return true;
  }
};

// Zero is turned away first because strchr would find the string's terminator. The cast drops the
// high byte, so U+0163 looks like 'c' until the c < 128 test rejects it.
bool IsNumericLetter(char16_t c) {
  return c != 0 && strchr("cCsSiInmNMfd", static_cast<char>(c)) && c < 128;
}

// The default covers i, I, N, M and f. Encoder and decoder both step by this width, so a new
// letter of another size needs its own case.
uint32_t NumericWidth(char16_t c) {
  switch (c) {
    case 'c':
    case 'C':
      return 1;
    case 's':
    case 'S':
    case 'n':
    case 'm':
      return 2;
    case 'd':
      return 8;
    default:
      return 4;
  }
}

bool BigEndian(char16_t c) {
  return c == 'n' || c == 'm' || c == 'N' || c == 'M';
}

// The signed forms take numbers outside the 32-bit range as 0x80000000; the unsigned forms
// keep the low bytes of the whole integer.
uint64_t Truncate(char16_t letter, double number) {
  bool is_signed =
      letter == 'c' || letter == 's' || letter == 'i' || letter == 'n' || letter == 'N';
  double t = std::trunc(number);
  if (is_signed) {
    // The test is negated so that NaN, for which both comparisons are false, also lands here.
    // WriteNumber then keeps the low bytes: 3e9 as i becomes 80000000, but as s or c those low
    // bytes are zero.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return 0x80000000u;
    return static_cast<uint64_t>(static_cast<int64_t>(t));
  }
  // The range check keeps the cast to int64_t defined. Negative numbers wrap when narrowed: -1 as
  // S gives FFFF and as C gives FF.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return 0x8000000000000000u;
  return static_cast<uint64_t>(static_cast<int64_t>(t));
}

void WriteNumber(char16_t letter, double number, uint8_t *out) {
  uint32_t width = NumericWidth(letter);
  uint64_t bits = 0;
  if (letter == 'f') {
    float f = static_cast<float>(number);
    uint32_t b = 0;
    memcpy(&b, &f, 4);
    bits = b;
  } else if (letter == 'd') {
    memcpy(&bits, &number, 8);
  } else {
    bits = Truncate(letter, number);
  }
  for (uint32_t i = 0; i < width; i++) {
    // 258 is 0102 in hexadecimal: n shifts by 8 and then 0 and writes 01 02, while s shifts by 0
    // and then 8 and writes 02 01. Shifting makes the order independent of the host.
    uint32_t shift = BigEndian(letter) ? (width - 1 - i) * 8 : i * 8;
    out[i] = static_cast<uint8_t>(bits >> shift);
  }
}

double ReadNumber(char16_t letter, const uint8_t *in) {
  uint32_t width = NumericWidth(letter);
  uint64_t bits = 0;
  for (uint32_t i = 0; i < width; i++) {
    uint32_t shift = BigEndian(letter) ? (width - 1 - i) * 8 : i * 8;
    bits |= static_cast<uint64_t>(in[i]) << shift;
  }
  switch (letter) {
    case 'f': {
      uint32_t b = static_cast<uint32_t>(bits);
      float f = 0;
      memcpy(&f, &b, 4);
      return f;
    }
    case 'd': {
      double d = 0;
      memcpy(&d, &bits, 8);
      return d;
    }
    case 'c':
      // The narrowing cast restores the sign: byte FF reads as -1 for c, but as 255 for C, which
      // takes the default branch. The unsigned forms are at most 4 bytes wide, so a double holds
      // them exactly.
      return static_cast<int8_t>(bits);
    case 's':
    case 'n':
      return static_cast<int16_t>(bits);
    case 'i':
    case 'N':
      return static_cast<int32_t>(bits);
    default:
      return static_cast<double>(bits);
  }
}

int HexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bits (b, B) or nibbles (h, H) of the text packed into the buffer; false at a character that
// is no digit of the kind.
bool PackDigits(char16_t letter, QdStringRef text, uint32_t count, QdByteBuffer *buffer) {
  bool bits = letter == 'b' || letter == 'B';
  uint32_t per_byte = bits ? 8 : 2;
  // Rounds up to whole bytes, so 9 bits take 2 bytes and 3 nibbles take 2. The sum is 64-bit
  // because a count near UINT32_MAX would wrap.
  uint64_t size = (static_cast<uint64_t>(count) + per_byte - 1) / per_byte;
  uint32_t base = buffer->count;
  if (!buffer->appendRepeated(0, size)) return false;
  // Zeros for the full size are in place already, so a text shorter than count leaves the rest
  // zero, and characters beyond count are neither used nor checked.
  uint32_t given = std::min(count, QdStringGetLength(text));
  for (uint32_t i = 0; i < given; i++) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    uint8_t &byte = buffer->bytes[base + i / per_byte];
    if (bits) {
      if (c != '0' && c != '1') return false;
      uint32_t bit = i % 8;
      // With b the first character is the lowest bit, with B the highest: 101 packs to 05 as b and
      // to A0 as B.
      if (c == '1') byte |= static_cast<uint8_t>(letter == 'b' ? 1u << bit : 0x80u >> bit);
    } else {
      int v = HexDigit(c);
      if (v < 0) return false;
      bool first = i % 2 == 0;
      // True for the first digit of h and for the second of H, so 1f packs to F1 as h and to 1F as
      // H.
      bool low = (letter == 'h') == first;
      byte |= static_cast<uint8_t>(low ? v : v << 4);
    }
  }
  return true;
}

// Letters that share the text branch of binaryEncode, which uses up one argument per directive. x
// is among them although it writes only zeros; u and U are left out because they go through
// AppendEncoded.
bool IsTextLetter(char16_t c) {
  return c == 'a' || c == 'A' || c == 'b' || c == 'B' || c == 'h' || c == 'H' || c == 'x';
}

// Text in an encoding into the buffer: all of it, or whole characters while they fit in n bytes
// (U then pads with whole encoded spaces), then zeros up to n.
bool AppendEncoded(char16_t letter, QdStringRef text, uint32_t count, QdStringEncoding encoding,
                   QdByteBuffer *buffer) {
  if (count == kQdBinaryCountAll) {
    QdAutoRef<QdDataRef> data;
    if (!QdStringEncode(text, encoding, false, &data)) return false;
    return buffer->append(QdDataGetBytePtr(data), QdDataGetLength(data));
  }
  if (!buffer->fits(count)) return false;
  uint32_t written = 0;
  uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  while (start < length) {
    int32_t next = QdStringNextGraphemeBoundary(text, start);
    uint32_t end = next < 0 ? length : static_cast<uint32_t>(next);
    QdAutoRef<QdStringRef> character;
    QdAutoRef<QdDataRef> data;
    if (!QdStringCopySubstring(text, QdRangeMake(start, end - start), &character) ||
        !QdStringEncode(character, encoding, false, &data)) {
      return false;
    }
    uint32_t size = QdDataGetLength(data);
    // The first character that does not fit ends the copy, even if a later one would fit. Where é
    // takes two bytes, éé with a count of 3 writes one é and leaves one byte to pad.
    if (written + static_cast<uint64_t>(size) > count) break;
    if (!buffer->append(QdDataGetBytePtr(data), size)) return false;
    written += size;
    start = end;
  }
  if (letter == 'U') {
    QdAutoRef<QdDataRef> space;
    if (!QdStringEncode(QdSTR(" "), encoding, false, &space)) return false;
    uint32_t size = QdDataGetLength(space);
    // The size test prevents an endless loop should the space encode to nothing. With two-byte
    // units, the text a and a count of 5 give 2 bytes of text, 2 of space and one zero from the
    // last line.
    while (size > 0 && written + static_cast<uint64_t>(size) <= count) {
      if (!buffer->append(QdDataGetBytePtr(space), size)) return false;
      written += size;
    }
  }
  return buffer->appendRepeated(0, count - written);
}

}  // namespace

// Takes a letter, an optional {encoding} and an optional count, which is 1 when absent. The
// position passed in must lie inside the format, since the letter is fetched without a check; on
// failure the position is not moved.
bool QdExecFiltersReadBinaryDirective(QdStringRef format, uint32_t *x_position, char16_t *r_letter,
                                      uint32_t *r_count, QdStringEncoding *x_encoding) {
  uint32_t length = QdStringGetLength(format);
  uint32_t pos = *x_position;
  *r_letter = QdStringGetCharAtIndex(format, pos++);
  if (pos < length && QdStringGetCharAtIndex(format, pos) == '{') {
    uint32_t close = pos + 1;
    while (close < length && QdStringGetCharAtIndex(format, close) != '}') close++;
    if (close >= length) return false;
    QdAutoRef<QdStringRef> name;
    if (!QdStringCopySubstring(format, QdRangeMake(pos + 1, close - pos - 1), &name) ||
        !QdExecStringsParseEncodingName(name, x_encoding)) {
      return false;
    }
    pos = close + 1;
  }
  *r_count = 1;
  if (pos < length && QdStringGetCharAtIndex(format, pos) == '*') {
    *r_count = kQdBinaryCountAll;
    pos++;
  } else if (pos < length && QdStringGetCharAtIndex(format, pos) >= '0' &&
             QdStringGetCharAtIndex(format, pos) <= '9') {
    uint32_t end = pos;
    uint64_t value = 0;
    while (end < length && QdStringGetCharAtIndex(format, end) >= '0' &&
           QdStringGetCharAtIndex(format, end) <= '9') {
      value = value * 10 + (QdStringGetCharAtIndex(format, end) - '0');
      // Stopping here keeps value from overflowing 64 bits however many digits follow. 4294967295
      // itself is refused because it is the mark for "*".
      if (value >= kQdBinaryCountAll) break;
      end++;
    }
    if (value >= kQdBinaryCountAll) {
      // Digits that make no count are read as the next directive.
      *r_count = 0;
    } else {
      *r_count = static_cast<uint32_t>(value);
      pos = end;
    }
  }
  *x_position = pos;
  return true;
}

// Walks the format once and appends each field to one buffer; the data is created only after the
// whole format has succeeded. Arguments left over are ignored.
bool QdExecFiltersEvalBinaryencode(QdStringRef format, const QdValueRef *arguments,
                                   uint32_t argument_count, QdDataRef *r_data, uint32_t *r_error) {
  QdByteBuffer buffer;
  uint32_t length = QdStringGetLength(format);
  uint32_t pos = 0;
  uint32_t next = 0;  // the argument cursor
  auto fail = [&](uint32_t error) {
    *r_error = error;
    return false;
  };
  while (pos < length) {
    char16_t letter = 0;
    uint32_t count = 0;
    QdStringEncoding encoding = kQdStringEncodingNative;
    if (!QdExecFiltersReadBinaryDirective(format, &pos, &letter, &count, &encoding)) return fail(0);
    if (count == 0) {
      // A zero count writes nothing yet passes over an argument, without the bounds check below,
      // so a2a0 works with a single argument.
      next++;
      continue;
    }
    if (next >= argument_count) return fail(50);
    QdValueRef argument = arguments[next++];
    if (IsTextLetter(letter)) {
      QdAutoRef<QdStringRef> text;
      if (!QdExecValueCopyString(argument, &text)) return fail(0);
      uint32_t text_length = QdStringGetLength(text);
      uint32_t n = count == kQdBinaryCountAll ? text_length : count;
      if (letter == 'a' || letter == 'A') {
        QdAutoRef<QdDataRef> bytes;
        if (!QdDataConvertStringToData(text, &bytes)) return fail(0);
        uint32_t size = QdDataGetLength(bytes);
        // The count is in bytes of the converted text: abc gains two zeros with a5 or two spaces
        // with A5, and is cut to ab with a2.
        uint32_t n_bytes = count == kQdBinaryCountAll ? size : count;
        if (!buffer.append(QdDataGetBytePtr(bytes), std::min(size, n_bytes)) ||
            (n_bytes > size && !buffer.appendRepeated(letter == 'a' ? 0 : 0x20, n_bytes - size))) {
          return fail(0);
        }
      } else if (letter == 'x') {
        if (!buffer.appendRepeated(0, n)) return fail(0);
      } else if (!buffer.fits(n / 2 + 1)) {
        // A false from PackDigits is reported as 49, so a field too big for the buffer is caught
        // first and gives error 0. The bound n / 2 + 1 covers nibbles and the smaller bit fields
        // alike.
        return fail(0);
      } else if (!PackDigits(letter, text, n, &buffer)) {
        return fail(49);
      }
    } else if (IsNumericLetter(letter)) {
      // Here "*" means one value, not all that are left. The first argument is already in hand, so
      // i3 fetches two more in the loop and gives 50 if they run out.
      uint32_t values = count == kQdBinaryCountAll ? 1 : count;
      for (uint32_t i = 0; i < values; i++) {
        if (i > 0) {
          if (next >= argument_count) return fail(50);
          argument = arguments[next++];
        }
        double number = 0;
        if (!QdExecValueToDouble(argument, &number)) return fail(49);
        uint8_t bytes[8];
        WriteNumber(letter, number, bytes);
        if (!buffer.append(bytes, NumericWidth(letter))) return fail(0);
      }
    } else if (letter == 'u' || letter == 'U') {
      QdAutoRef<QdStringRef> text;
      if (!QdExecValueCopyString(argument, &text) ||
          !AppendEncoded(letter, text, count, encoding, &buffer)) {
        return fail(0);
      }
    } else {
      return fail(49);
    }
  }
  if (!QdDataCreateWithBytes(buffer.bytes, buffer.count, r_data)) return fail(0);
  return true;
}

namespace {

// Bits or nibbles of the bytes at in as a text of "0"/"1" or lower-case hexadecimal digits.
bool UnpackDigits(char16_t letter, const uint8_t *in, uint32_t count, QdStringRef *r_text) {
  static const char kHex[] = "0123456789abcdef";
  void *block = nullptr;
  if (!QdMemoryAllocate(count, &block)) return false;
  char *out = static_cast<char *>(block);
  for (uint32_t i = 0; i < count; i++) {
    if (letter == 'b' || letter == 'B') {
      uint8_t byte = in[i / 8];
      uint32_t bit = i % 8;
      bool set = letter == 'b' ? (byte >> bit) & 1 : (byte << bit) & 0x80;
      out[i] = set ? '1' : '0';
    } else {
      uint8_t byte = in[i / 2];
      bool first = i % 2 == 0;
      bool low = (letter == 'h') == first;
      out[i] = kHex[low ? byte & 15 : byte >> 4];
    }
  }
  // On success the string owns the block; on failure it still belongs to this function and has to
  // be freed.
  if (QdStringCreateWithNativeCharsAndRelease(out, count, r_text)) return true;
  QdMemoryDeallocate(out);
  return false;
}

// The bytes of a U field without the encoded spaces that pad it: up to s - 1 bytes at the very
// end may be passed over, then whole spaces ending there are removed while there are any.
uint32_t UnpaddedLength(const uint8_t *field, uint32_t length, QdStringEncoding encoding) {
  QdAutoRef<QdDataRef> space;
  if (!QdStringEncode(QdSTR(" "), encoding, false, &space)) return length;
  uint32_t s = QdDataGetLength(space);
  const uint8_t *sp = QdDataGetBytePtr(space);
  if (s == 0) return length;
  // AppendEncoded may leave up to s - 1 zeros after the spaces, so each pass tries an end one byte
  // earlier. For 61 00 20 00 00 and the space 20 00, pass 0 finds nothing; pass 1 ends at 4 and
  // cuts to 2. When no pass finds a space the full length stays, so zeros alone are not removed.
  for (uint32_t pass = 0; pass < s && pass <= length; pass++) {
    uint32_t end = length - pass;
    uint32_t cut = end;
    while (cut >= s && memcmp(field + cut - s, sp, s) == 0) cut -= s;
    if (cut != end) return cut;
  }
  return length;
}

}  // namespace

bool QdExecFiltersEvalBinarydecode(QdStringRef format, QdDataRef data, QdValueRef *r_slots,
                                   uint32_t slot_count, uint32_t *r_produced, uint32_t *r_error) {
  for (uint32_t i = 0; i < slot_count; i++) r_slots[i] = nullptr;
  uint32_t length = QdStringGetLength(format);
  const uint8_t *bytes = QdDataGetBytePtr(data);
  uint32_t size = QdDataGetLength(data);
  uint32_t pos = 0, p = 0, v = 0, produced = 0;
  auto fail = [&](uint32_t error) {
    for (uint32_t i = 0; i < slot_count; i++) {
      QdValueRelease(r_slots[i]);
      r_slots[i] = nullptr;
    }
    *r_error = error;
    return false;
  };
  // Hands the value's reference to the slot without a range check, so v must already be known to
  // be below slot_count.
  auto put = [&](QdValueRef value) {
    r_slots[v] = value;
    produced++;
  };
  // Running out of bytes is no error: directives left over are not even read, and their slots stay
  // null.
  while (pos < length && p < size) {
    QdStringEncoding encoding = kQdStringEncodingNative;
    char16_t letter = 0;
    uint32_t count = 0;
    if (!QdExecFiltersReadBinaryDirective(format, &pos, &letter, &count, &encoding)) return fail(0);
    if (count == 0) continue;
    uint32_t remaining = size - p;
    if (letter == 'x') {
      // A skip stops at the end of the data. Its slot is passed over and stays null, and a skip
      // beyond the last slot is no error.
      p = count == kQdBinaryCountAll || count > remaining ? size : p + count;
      if (v < slot_count) v++;
      continue;
    }
    bool known = letter == 'a' || letter == 'A' || letter == 'b' || letter == 'B' ||
                 letter == 'h' || letter == 'H' || letter == 'u' || letter == 'U' ||
                 IsNumericLetter(letter);
    if (!known) return fail(46);
    if (v >= slot_count) return fail(45);
    if (letter == 'a' || letter == 'A' || letter == 'u' || letter == 'U') {
      uint32_t n = count == kQdBinaryCountAll ? remaining : count;
      // A field longer than the remaining bytes gives no value and does not move p, but v still
      // advances: a5a3 over 3 bytes leaves the first slot null and fills the second.
      if (n <= remaining) {
        uint32_t field = n;
        if (letter == 'A') {
          while (field > 0 && (bytes[p + field - 1] == 0 || bytes[p + field - 1] == 0x20)) field--;
        } else if (letter == 'U') {
          field = UnpaddedLength(bytes + p, n, encoding);
        }
        QdStringRef text = nullptr;
        QdStringEncoding as =
            letter == 'a' || letter == 'A' ? QdStringEncoding{kQdStringEncodingNative} : encoding;
        if (!QdStringCreateWithBytes(bytes + p, field, as, false, &text)) return fail(0);
        put(text);
        p += n;
      }
    } else if (!IsNumericLetter(letter)) {
      uint32_t per_byte = letter == 'b' || letter == 'B' ? 8 : 2;
      uint64_t available = static_cast<uint64_t>(remaining) * per_byte;
      uint64_t n = count == kQdBinaryCountAll ? available : count;
      if (n <= available) {
        // A text holds at most 2^32 - 1 characters.
        if (n > UINT32_MAX) return fail(0);
        QdStringRef text = nullptr;
        if (!UnpackDigits(letter, bytes + p, static_cast<uint32_t>(n), &text)) return fail(0);
        put(text);
        p += static_cast<uint32_t>((n + per_byte - 1) / per_byte);
      }
    } else {
      uint32_t values = count == kQdBinaryCountAll ? 1 : count;
      uint32_t width = NumericWidth(letter);
      for (uint32_t i = 0; i < values; i++) {
        // The slot is checked before the bytes, so s3 with two slots fails with 47 even when the
        // data holds only two values.
        if (i > 0 && ++v >= slot_count) return fail(47);
        if (size - p < width) {
          // A short number ends the whole decode, unlike a short text: s3 over 5 bytes fills two
          // slots, drops the odd byte and leaves the third slot null.
          p = size;
          break;
        }
        double value = ReadNumber(letter, bytes + p);
        QdNumberRef number = nullptr;
        // The range test comes before the cast, which would be undefined for larger values.
        // Fractions, NaN, infinities and -2147483648 stay real.
        bool made = value == std::trunc(value) && std::fabs(value) <= 2147483647.0
                        ? QdNumberCreateWithInteger(static_cast<int32_t>(value), &number)
                        : QdNumberCreateWithReal(value, &number);
        if (!made) return fail(0);
        put(number);
        p += width;
      }
    }
    v++;
  }
  *r_produced = produced;
  return true;
}
