// The read and write engine (see read_engine.h). A read takes the entry's read-ahead for its
// time, asks the handle for blocks as it needs bytes, and hands back what it did not take.
// Decoding keeps to the file encodings' own rules, so that a read for characters, lines or
// a delimiter stops at the same byte whatever block size the handle delivers.
#include "engine/commands/read_engine.h"

#include <stdio.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

namespace {

constexpr double kWaitStep = 0.25;
constexpr uint16_t kErrorInterrupted = 470;
constexpr uint16_t kErrorNotANumber = 222;
constexpr char16_t kReplacement = 0xFFFD;

// The bytes one read works over: the entry's read-ahead and more from the handle.
class Reader {
 public:
  Reader(QdExecContext &ctx, QdReadSource &source, double timeout)
      : ctx_(ctx), source_(source), remaining_(timeout) {}

  // Takes the read-ahead; false when the entry has gone.
  bool begin() {
    if (!source_.locate(handle_, ahead_)) {
      status_ = kQdReadStatusError;
      return false;
    }
    buffer_.swap(ahead_->bytes);
    next_ = ahead_->next;
    ahead_->clear();
    block_ = source_.blockSize();
    return true;
  }
  // Gives the unread bytes back to the entry, when it is still there.
  void end() {
    if (!source_.locate(handle_, ahead_)) return;
    // A large block read to its end is not kept for the next read.
    if (available() == 0 && buffer_.capacity() > kKeptBytes) return;
    // The usual case hands the buffer back whole with its offset, so a line-by-line read does
    // not copy the rest of the block at every line.
    if (ahead_->remaining() == 0) {
      ahead_->bytes.swap(buffer_);
      ahead_->next = next_;
      return;
    }
    std::string rest = buffer_.substr(next_);
    rest.append(ahead_->bytes, ahead_->next, std::string::npos);
    ahead_->bytes.swap(rest);
    ahead_->next = 0;
  }

  size_t available() const { return buffer_.size() - next_; }
  const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(buffer_.data()) + next_; }
  void consume(size_t count) { next_ += count; }
  QdReadStatus status() const { return status_; }
  void clearStatus() { status_ = kQdReadStatusNormal; }

  // More bytes, waiting for them in steps while the time-out lasts; false when none came, with
  // the status saying why (end of the data, time-out, error).
  bool more() {
    while (status_ == kQdReadStatusNormal) {
      if (readOnce()) return true;
      const bool ended = last_ != kQdOsStatusNormal;
      if (ended && !source_.mayGrow()) {
        status_ = kQdReadStatusEof;
        return false;
      }
      remaining_ -= kWaitStep;
      if (remaining_ < 0) {
        status_ = kQdReadStatusTimedOut;
        return false;
      }
      if (gSystemHost->wait(kWaitStep)) {
        ctx_.throwError(kErrorInterrupted);
        status_ = kQdReadStatusError;
        return false;
      }
      // A handler that ran during the wait may have closed the entry.
      if (!source_.locate(handle_, ahead_)) {
        status_ = kQdReadStatusError;
        return false;
      }
    }
    return false;
  }
  // What has arrived, without waiting; false when nothing has.
  bool moreNow() { return status_ == kQdReadStatusNormal && readOnce(); }
  // Everything to the end of the data, the read-ahead first, in one block of the foundation's
  // allocator that the caller frees (null when it cannot be had); a handle that knows how much
  // remains is asked for all of it at once.
  uint8_t *takeRest(size_t *r_length, size_t *r_capacity) {
    const uint64_t rest = QdOsGetRemaining(handle_);
    uint64_t capacity = uint64_t(available()) + rest + 1;
    void *block = nullptr;
    if (capacity >= UINT32_MAX || !QdMemoryAllocate(size_t(capacity), &block)) {
      QdErrorReset();
      return nullptr;
    }
    uint8_t *bytes = static_cast<uint8_t *>(block);
    size_t length = available();
    memcpy(bytes, data(), length);
    consume(length);
    while (status_ == kQdReadStatusNormal) {
      if (length == capacity) {
        const uint64_t larger = capacity * 2;
        if (larger >= UINT32_MAX || !QdMemoryReallocate(bytes, size_t(larger), &block)) {
          QdErrorReset();
          QdMemoryDeallocate(bytes);
          return nullptr;
        }
        bytes = static_cast<uint8_t *>(block);
        capacity = larger;
      }
      uint64_t got = 0;
      last_ = QdOsRead(bytes + length, capacity - length, &got, handle_);
      length += size_t(got);
      if (last_ != kQdOsStatusNormal || got == 0) break;
    }
    *r_length = length;
    *r_capacity = size_t(capacity);
    return bytes;
  }
  // Everything that has arrived, without waiting; a handle that knows how much remains is
  // asked for all of it at once.
  void moreToEnd() {
    const uint64_t rest = QdOsGetRemaining(handle_);
    const uint32_t block = block_;
    if (block_ > 1 && rest >= block_ && rest < UINT32_MAX - 1) block_ = uint32_t(rest + 1);
    while (moreNow() && last_ == kQdOsStatusNormal) {
    }
    block_ = block;
  }

 private:
  bool readOnce() {
    if (next_ > 0 && next_ >= buffer_.size() / 2) {
      buffer_.erase(0, next_);
      next_ = 0;
    }
    const size_t old = buffer_.size();
    buffer_.resize(old + block_);
    uint64_t got = 0;
    last_ = QdOsRead(&buffer_[old], block_, &got, handle_);
    buffer_.resize(old + size_t(got));
    return got > 0;
  }

  static constexpr size_t kKeptBytes = 1 << 20;

  QdExecContext &ctx_;
  QdReadSource &source_;
  double remaining_;
  QdFileHandle *handle_ = nullptr;
  QdReadAhead *ahead_ = nullptr;
  std::string buffer_;
  size_t next_ = 0;
  uint32_t block_ = 1;
  QdOsStatus last_ = kQdOsStatusNormal;
  QdReadStatus status_ = kQdReadStatusNormal;
};

bool IsUTF8Family(QdFileEncoding encoding) {
  return encoding == kQdFileEncodingNative || encoding == kQdFileEncodingUTF8;
}

bool IsBigEndian(QdFileEncoding encoding) {
  return encoding == kQdFileEncodingUTF16BE || encoding == kQdFileEncodingUTF32BE;
}

void AppendCodepoint(uint32_t codepoint, std::u16string &r_units) {
  if (codepoint >= 0x10000) {
    codepoint -= 0x10000;
    r_units.push_back(char16_t(0xD800 + (codepoint >> 10)));
    r_units.push_back(char16_t(0xDC00 + (codepoint & 0x3FF)));
  } else {
    r_units.push_back(char16_t(codepoint));
  }
}

// One UTF-8 sequence: a lone continuation byte and the bytes FE and FF are skipped; a sequence
// cut short by a byte that cannot continue it gives U+FFFD and leaves that byte. The bytes
// taken; 0 when the sequence needs bytes that have not arrived.
size_t DecodeUTF8(const uint8_t *bytes, size_t length, bool at_end, std::u16string &r_units) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) {
    r_units.push_back(lead);
    return 1;
  }
  if (lead < 0xC0 || lead >= 0xFE) return 1;
  const size_t follow = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
  uint32_t codepoint = lead & (0x3F >> follow);
  for (size_t i = 1; i <= follow; ++i) {
    if (i >= length) {
      if (!at_end) return 0;
      r_units.push_back(kReplacement);
      return i;
    }
    if ((bytes[i] & 0xC0) != 0x80) {
      r_units.push_back(kReplacement);
      return i;
    }
    codepoint = (codepoint << 6) | (bytes[i] & 0x3F);
  }
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const bool valid = follow <= 3 && codepoint >= kSmallest[follow] && codepoint <= 0x10FFFF &&
                     (codepoint < 0xD800 || codepoint > 0xDFFF);
  AppendCodepoint(valid ? codepoint : kReplacement, r_units);
  return follow + 1;
}

// One code unit (UTF-16) or code point (UTF-32); a short unit at the end of the data is
// completed with zero bytes.
size_t DecodeWide(const uint8_t *bytes, size_t length, bool at_end, QdFileEncoding encoding,
                  std::u16string &r_units) {
  const size_t width = encoding >= kQdFileEncodingUTF32 ? 4 : 2;
  uint8_t unit[4] = {0, 0, 0, 0};
  if (length < width && !at_end) return 0;
  const size_t taken = length < width ? length : width;
  memcpy(unit, bytes, taken);
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const size_t at = IsBigEndian(encoding) ? i : width - 1 - i;
    value = (value << 8) | unit[at];
  }
  if (width == 2) {
    r_units.push_back(char16_t(value));
  } else {
    const bool valid = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    AppendCodepoint(valid ? value : kReplacement, r_units);
  }
  return taken;
}

size_t DecodeUnit(const uint8_t *bytes, size_t length, bool at_end, QdFileEncoding encoding,
                  std::u16string &r_units) {
  if (length == 0) return 0;
  if (IsUTF8Family(encoding)) return DecodeUTF8(bytes, length, at_end, r_units);
  return DecodeWide(bytes, length, at_end, encoding, r_units);
}

// The end of the run of ASCII bytes from `at`: the first byte of 80 or above, or `length`.
size_t AsciiRunEnd(const uint8_t *bytes, size_t at, size_t length) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  // Thirty-two bytes at a time, then eight: any high bit is a byte of 80 or above.
  for (; at + 32 <= length; at += 32) {
    uint64_t words[4];
    memcpy(words, bytes + at, 32);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
  }
  for (; at + 8 <= length; at += 8) {
    uint64_t word;
    memcpy(&word, bytes + at, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (at < length && bytes[at] < 0x80) ++at;
  return at;
}

bool IsAscii(const uint8_t *bytes, size_t length) {
  return AsciiRunEnd(bytes, 0, length) == length;
}

// The length of the line the bytes begin with, up to and including its line feed; 0 when no
// line feed comes or a carriage return comes first. `r_ascii` says whether every byte of the
// line is below 80. One pass finds the end, the carriage return and the ASCII test together.
size_t LineFeedLineLength(const uint8_t *bytes, size_t length, bool *r_ascii) {
  uint32_t high = 0;
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; at + 16 <= length; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    const uint32_t ends = uint32_t(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
    const uint32_t highs = uint32_t(_mm_movemask_epi8(chunk));
    if (ends != 0) {
      const uint32_t first = uint32_t(__builtin_ctz(ends));
      high |= highs & ((2u << first) - 1);
      at += first;
      break;
    }
    high |= highs;
  }
#endif
  for (; at < length && bytes[at] != '\n' && bytes[at] != '\r'; ++at) high |= bytes[at] & 0x80;
  if (at == length || bytes[at] == '\r') return 0;
  *r_ascii = high == 0;
  return at + 1;
}

// UTF-8 decoded with the rules of DecodeUTF8 into native characters at `out`, which may be
// the bytes themselves: no character is longer than its sequence, so the text written never
// overtakes what is still to be decoded. A null `out` only checks. False when a character has
// no native form.
bool DecodeUTF8ToNative(const uint8_t *bytes, size_t length, char *out, size_t *r_count) {
  size_t count = 0;
  std::u16string units;
  for (size_t at = 0; at < length;) {
    const size_t run = AsciiRunEnd(bytes, at, length);
    if (out != nullptr && out + count != reinterpret_cast<const char *>(bytes) + at)
      memmove(out + count, bytes + at, run - at);
    count += run - at;
    at = run;
    if (at == length) break;
    units.clear();
    at += DecodeUTF8(bytes + at, length - at, true, units);
    for (char16_t unit : units) {
      char native;
      if (!QdUnicodeCharMapToNative(unit, &native)) return false;
      if (out != nullptr) out[count] = native;
      ++count;
    }
  }
  *r_count = count;
  return true;
}

// UTF-8 whose every character has a native form, as native text; false, with nothing made,
// when a character has none.
bool DecodeUTF8Native(const uint8_t *bytes, size_t length, QdStringRef *r_text) {
  constexpr size_t kOnStack = 512;
  char stack[kOnStack];
  size_t count = 0;
  if (length < kOnStack)
    return DecodeUTF8ToNative(bytes, length, stack, &count) &&
           QdStringCreateWithNativeChars(stack, uint32_t(count), r_text);
  void *block = nullptr;
  if (!QdMemoryAllocate(length + 1, &block)) {
    QdErrorReset();
    return false;
  }
  char *out = static_cast<char *>(block);
  if (DecodeUTF8ToNative(bytes, length, out, &count) &&
      QdStringCreateWithNativeCharBufferAndRelease(out, uint32_t(count), uint32_t(length + 1),
                                                   r_text))
    return true;
  QdErrorReset();
  QdMemoryDeallocate(block);
  return false;
}

bool CreateText(const std::u16string &units, QdStringRef *r_text) {
  return QdStringCreateWithChars(units.data(), uint32_t(units.size()), r_text);
}

// Characters of the Unicode White_Space property.
bool IsWhiteSpace(char16_t unit) {
  return (unit >= 9 && unit <= 13) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
         unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool IsSpaceByte(uint8_t byte) {
  return byte == ' ' || (byte >= 9 && byte <= 13);
}

size_t BytesPerUnit(uint32_t unit) {
  switch (unit) {
    case kQdReadUnitByte:
    case kQdReadUnitCharacter:
    case kQdReadUnitCodepoint:
    case kQdReadUnitCodeunit:
    case kQdReadUnitInt1:
    case kQdReadUnitUint1: return 1;
    case kQdReadUnitInt2:
    case kQdReadUnitUint2: return 2;
    case kQdReadUnitInt4:
    case kQdReadUnitUint4:
    case kQdReadUnitReal4: return 4;
    case kQdReadUnitInt8:
    case kQdReadUnitUint8:
    case kQdReadUnitReal8: return 8;
    default: return 0;
  }
}

bool IsNumberUnit(uint32_t unit) {
  return BytesPerUnit(unit) != 0 && unit != kQdReadUnitByte && unit != kQdReadUnitCharacter &&
         unit != kQdReadUnitCodepoint && unit != kQdReadUnitCodeunit;
}

// A little-endian integer of the unit's width.
uint64_t LoadLittleEndian(const uint8_t *bytes, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

void FormatNumber(const uint8_t *bytes, uint32_t unit, std::string &r_text) {
  char text[64];
  const size_t width = BytesPerUnit(unit);
  const uint64_t raw = LoadLittleEndian(bytes, width);
  if (unit == kQdReadUnitReal4 || unit == kQdReadUnitReal8) {
    double value = 0;
    if (width == 4) {
      float single;
      const uint32_t bits = uint32_t(raw);
      memcpy(&single, &bits, 4);
      value = single;
    } else {
      memcpy(&value, &raw, 8);
    }
    snprintf(text, sizeof text, "%f", value);
  } else if (unit == kQdReadUnitUint1 || unit == kQdReadUnitUint2 || unit == kQdReadUnitUint4 ||
             unit == kQdReadUnitUint8) {
    snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(raw));
  } else {
    // Sign-extend from the unit's width.
    const unsigned shift = unsigned(64 - width * 8);
    const int64_t value = int64_t(raw << shift) >> shift;
    snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  }
  r_text.append(text);
}

// Bytes, native characters and binary numbers, read as whole units.
QdReadStatus ReadBytes(Reader &reader, uint32_t count, uint32_t unit, QdFileEncoding encoding,
                       QdValueRef *r_value) {
  const size_t width = BytesPerUnit(unit);
  if (width == 0) return kQdReadStatusError;
  // The buffer grows only as bytes arrive, so a huge count costs no more than the data.
  const uint64_t wanted = uint64_t(count) * width;
  while (reader.available() < wanted && reader.more()) {
  }
  uint64_t taken = reader.available() < wanted ? reader.available() : wanted;
  taken -= taken % width;
  if (taken > UINT32_MAX) return kQdReadStatusError;
  const uint8_t *bytes = reader.data();
  bool made;
  if (IsNumberUnit(unit)) {
    std::string text;
    for (uint64_t at = 0; at < taken; at += width) {
      if (at > 0) text.push_back(',');
      FormatNumber(bytes + at, unit, text);
    }
    made = QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()),
                                         reinterpret_cast<QdStringRef *>(r_value));
  } else if (encoding == kQdFileEncodingBinary) {
    made = QdDataCreateWithBytes(bytes, uint32_t(taken), reinterpret_cast<QdDataRef *>(r_value));
  } else {
    made = QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), uint32_t(taken),
                                         reinterpret_cast<QdStringRef *>(r_value));
  }
  if (!made) return kQdReadStatusError;
  reader.consume(size_t(taken));
  return taken < wanted ? reader.status() : kQdReadStatusNormal;
}

// Decodes units from the reader's bytes into text without consuming them; `offset` counts the
// bytes decoded. False at the end of what can come (the reader's status then says why).
class UnitDecoder {
 public:
  UnitDecoder(Reader &reader, QdFileEncoding encoding) : reader_(&reader), encoding_(encoding) {}

  // Decodes the next unit or units (a UTF-8 sequence may give a surrogate pair) onto `text`;
  // `wait` false reads only what has already arrived.
  bool next(std::u16string &text, bool wait = true) {
    for (;;) {
      const size_t before = text.size();
      const size_t left = reader_->available() - offset_;
      size_t used = DecodeUnit(reader_->data() + offset_, left, ended_, encoding_, text);
      if (used > 0) {
        offset_ += used;
        if (text.size() > before) return true;
        continue;
      }
      if (ended_) return false;
      if (!(wait ? reader_->more() : reader_->moreNow())) {
        if (!wait) return false;
        // The end: a partial unit still counts.
        ended_ = true;
        if (reader_->available() == offset_) return false;
      }
    }
  }
  size_t offset() const { return offset_; }

 private:
  Reader *reader_;
  QdFileEncoding encoding_;
  size_t offset_ = 0;
  bool ended_ = false;
};

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Characters, code points and code units of a Unicode encoding.
QdReadStatus ReadTextUnits(Reader &reader, uint32_t count, uint32_t unit,
                           QdFileEncoding encoding, QdValueRef *r_value) {
  UnitDecoder decoder(reader, encoding);
  std::u16string text;
  // The byte offset after each decoded unit, for characters that end inside a decoded run.
  std::vector<size_t> ends;
  QdReadStatus status = kQdReadStatusNormal;
  size_t taken_units = 0;
  auto decode = [&]() {
    if (!decoder.next(text)) return false;
    ends.resize(text.size(), decoder.offset());
    return true;
  };
  if (unit == kQdReadUnitCharacter) {
    size_t target = size_t(count) + 8;
    bool ended = false;
    for (;;) {
      while (text.size() < target && !ended) ended = !decode();
      QdAutoRef<QdStringRef> string;
      if (!CreateText(text, &string)) return kQdReadStatusError;
      uint32_t boundary = 0, characters = 0;
      while (characters < count && boundary < text.size()) {
        const int32_t following = QdStringNextGraphemeBoundary(string, boundary);
        boundary = following <= int32_t(boundary) ? uint32_t(text.size()) : uint32_t(following);
        ++characters;
      }
      if (characters == count && boundary < text.size()) {
        taken_units = boundary;
        break;
      }
      if (ended) {
        taken_units = text.size();
        status = characters < count ? reader.status() : kQdReadStatusNormal;
        break;
      }
      target = text.size() * 2;
    }
  } else {
    uint32_t done = 0;
    while (done < count) {
      if (!decode()) {
        status = reader.status();
        break;
      }
      // A code point takes the low half of a pair with it.
      if (unit == kQdReadUnitCodepoint && IsHighSurrogate(text.back()) && !decode()) {
        status = reader.status();
      }
      ++done;
    }
    taken_units = text.size();
  }
  if (taken_units > text.size()) taken_units = text.size();
  text.resize(taken_units);
  if (!CreateText(text, reinterpret_cast<QdStringRef *>(r_value))) return kQdReadStatusError;
  reader.consume(taken_units > 0 ? ends[taken_units - 1] : 0);
  return status;
}

bool EndsWith(const std::u16string &text, const std::u16string &tail) {
  return !tail.empty() && text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Up to the count-th delimiter (or whitespace-ended word) over decoded units.
QdReadStatus ReadTextUntilDecoded(Reader &reader, uint32_t count, const std::u16string &delimiter,
                                  bool words, QdFileEncoding encoding, QdValueRef *r_value) {
  UnitDecoder decoder(reader, encoding);
  std::u16string text;
  const bool lines = !delimiter.empty() && delimiter[0] == '\n';
  uint32_t left = count;
  bool in_word = false;
  QdReadStatus status = kQdReadStatusNormal;
  while (left > 0) {
    const size_t before = text.size();
    if (!decoder.next(text)) {
      status = reader.status();
      break;
    }
    const char16_t unit = text[before];
    if (words) {
      const bool white = IsWhiteSpace(unit);
      if (white && in_word) --left;
      in_word = !white;
      continue;
    }
    if (lines && unit == '\r' && text.size() == before + 1) {
      // A carriage return ends a line too; a line feed right after it belongs to it.
      text[before] = '\n';
      std::u16string peek;
      UnitDecoder ahead = decoder;
      if (ahead.next(peek, false) && peek.size() == 1 && peek[0] == '\n') decoder = ahead;
    }
    if (EndsWith(text, delimiter)) --left;
  }
  if (!CreateText(text, reinterpret_cast<QdStringRef *>(r_value))) return kQdReadStatusError;
  reader.consume(decoder.offset());
  return status;
}

// Scans the reader's bytes for the count-th match. `find` looks from an offset to the end of
// what has arrived and gives the end of the first match there; a match may begin up to
// `overlap` bytes before the end of an unmatched run. The bytes up to the last match's end (all
// of them when fewer matched) are the read's.
template <typename Find>
QdReadStatus ScanMatches(Reader &reader, uint32_t count, size_t overlap, Find find,
                         size_t *r_end) {
  size_t searched = 0, end = 0;
  for (uint32_t left = count; left > 0;) {
    size_t match_end = 0;
    if (find(searched, &match_end)) {
      end = searched = match_end;
      --left;
      continue;
    }
    const size_t length = reader.available();
    searched = length > overlap ? length - overlap : 0;
    if (searched < end) searched = end;
    if (!reader.more()) {
      *r_end = reader.available();
      return reader.status();
    }
  }
  *r_end = end;
  return kQdReadStatusNormal;
}

// The first match of the bytes from an offset on, by memmem.
bool FindBytes(Reader &reader, const std::string &delimiter, size_t from, size_t *r_end) {
  const size_t length = reader.available();
  if (delimiter.empty() || length < from + delimiter.size()) return false;
  const void *at = memmem(reader.data() + from, length - from, delimiter.data(), delimiter.size());
  if (at == nullptr) return false;
  *r_end = size_t(static_cast<const uint8_t *>(at) - reader.data()) + delimiter.size();
  return true;
}

// The same for UTF-8 and a delimiter of ASCII bytes, found by a byte search: UTF-8 sequences
// never hold ASCII bytes, so a match there is a match of the decoded text. In line mode a
// carriage return, a line feed and the pair end a line.
QdReadStatus ReadUTF8Until(Reader &reader, uint32_t count, const std::string &delimiter,
                           bool lines, QdValueRef *r_value) {
  auto find_line = [&reader](size_t from, size_t *r_end) {
    if (from >= reader.available()) return false;
    const uint8_t *start = reader.data() + from, *end = reader.data() + reader.available();
    const void *lf = memchr(start, '\n', size_t(end - start));
    const uint8_t *stop = lf != nullptr ? static_cast<const uint8_t *>(lf) : end;
    const void *cr = memchr(start, '\r', size_t(stop - start));
    if (lf == nullptr && cr == nullptr) return false;
    if (cr == nullptr) {
      *r_end = size_t(stop - reader.data()) + 1;
      return true;
    }
    *r_end = size_t(static_cast<const uint8_t *>(cr) - reader.data()) + 1;
    if (*r_end == reader.available()) reader.moreNow();
    if (*r_end < reader.available() && reader.data()[*r_end] == '\n') ++*r_end;
    return true;
  };
  auto find_delimiter = [&](size_t from, size_t *r_end) {
    return FindBytes(reader, delimiter, from, r_end);
  };
  size_t end = 0;
  const QdReadStatus status =
      lines ? ScanMatches(reader, count, 0, find_line, &end)
            : ScanMatches(reader, count, delimiter.size() - 1, find_delimiter, &end);
  if (!QdExecFilesDecodeText(reader.data(), end, kQdFileEncodingUTF8,
                             reinterpret_cast<QdStringRef *>(r_value)))
    return kQdReadStatusError;
  reader.consume(end);
  return status;
}

QdReadStatus ReadTextUntil(Reader &reader, uint32_t count, QdStringRef delimiter, bool words,
                           QdFileEncoding encoding, QdValueRef *r_value) {
  if (encoding == kQdFileEncodingText || encoding == kQdFileEncodingBinary)
    return kQdReadStatusError;
  std::u16string units;
  if (delimiter != nullptr && !words) {
    QdAutoRef<QdStringRef> composed;
    char16_t *chars = nullptr;
    uint32_t length = 0;
    if (!QdStringNormalizedCopyNFC(delimiter, &composed) ||
        !QdStringConvertToUnicode(composed, &chars, &length))
      return kQdReadStatusError;
    units.assign(chars, length);
    QdMemoryDeallocate(chars);
  }
  bool ascii = !units.empty();
  for (char16_t unit : units) ascii = ascii && unit < 0x80;
  const bool lines = !units.empty() && units[0] == '\n';
  if (!words && ascii && IsUTF8Family(encoding) && (!lines || units.size() == 1))
    return ReadUTF8Until(reader, count, std::string(units.begin(), units.end()), lines, r_value);
  return ReadTextUntilDecoded(reader, count, units, words, encoding, r_value);
}

// Up to the count-th delimiter in bytes; an empty delimiter reads all that has arrived. A word
// ends at a space byte after one that is not.
QdReadStatus ReadBinaryUntil(Reader &reader, uint32_t count, const std::string &delimiter,
                             bool words, QdValueRef *r_value) {
  QdReadStatus status = kQdReadStatusEof;
  size_t end = 0;
  if (delimiter.empty() && !words) {
    reader.moreToEnd();
    end = reader.available();
  } else if (words) {
    bool in_word = false;
    auto find_word = [&](size_t from, size_t *r_end) {
      for (size_t i = from; i < reader.available(); ++i) {
        const bool space = IsSpaceByte(reader.data()[i]);
        if (space && in_word) {
          in_word = false;
          *r_end = i + 1;
          return true;
        }
        in_word = !space;
      }
      return false;
    };
    status = ScanMatches(reader, count, 0, find_word, &end);
  } else {
    auto find_delimiter = [&](size_t from, size_t *r_end) {
      return FindBytes(reader, delimiter, from, r_end);
    };
    status = ScanMatches(reader, count, delimiter.size() - 1, find_delimiter, &end);
  }
  if (end > UINT32_MAX ||
      !QdDataCreateWithBytes(reader.data(), uint32_t(end), reinterpret_cast<QdDataRef *>(r_value)))
    return kQdReadStatusError;
  reader.consume(end);
  return status;
}

std::string NativeBytes(QdStringRef text) {
  char *chars = nullptr;
  uint32_t length = 0;
  if (text == nullptr || !QdStringConvertToNative(text, &chars, &length)) return std::string();
  std::string bytes(chars, length);
  QdMemoryDeallocate(chars);
  return bytes;
}

// Runs one read over the source: the read-ahead taken and given back around it.
template <typename Read>
QdReadStatus WithReader(QdExecContext &ctx, QdReadSource &source, double timeout, Read read) {
  Reader reader(ctx, source, timeout);
  if (!reader.begin()) return kQdReadStatusError;
  const QdReadStatus status = read(reader);
  reader.end();
  return status;
}

bool EncodeText(QdStringRef text, QdFileEncoding encoding, uint8_t **r_bytes, uint32_t *r_count) {
  switch (encoding) {
    case kQdFileEncodingNative:
    case kQdFileEncodingUTF8:
      return QdStringConvertToUTF8(text, reinterpret_cast<char **>(r_bytes), r_count);
    case kQdFileEncodingBinary:
      return QdStringConvertToNative(text, reinterpret_cast<char **>(r_bytes), r_count);
    case kQdFileEncodingUTF16:
    case kQdFileEncodingUTF16LE:
      return QdStringConvertToBytes(text, kQdStringEncodingUTF16LE, false, r_bytes, r_count);
    case kQdFileEncodingUTF16BE:
      return QdStringConvertToBytes(text, kQdStringEncodingUTF16BE, false, r_bytes, r_count);
    case kQdFileEncodingUTF32:
    case kQdFileEncodingUTF32LE:
      return QdStringConvertToBytes(text, kQdStringEncodingUTF32LE, false, r_bytes, r_count);
    case kQdFileEncodingUTF32BE:
      return QdStringConvertToBytes(text, kQdStringEncodingUTF32BE, false, r_bytes, r_count);
    default: return false;
  }
}

// A number truncated toward zero and kept to 64 bits; what does not fit a narrower unit wraps.
uint64_t IntegerBits(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated >= 18446744073709551615.0) return UINT64_MAX;
  if (truncated >= 9223372036854775807.0) return uint64_t(truncated);
  if (truncated <= -9223372036854775808.0) return uint64_t(INT64_MIN);
  return uint64_t(int64_t(truncated));
}

bool AppendNumber(uint32_t unit, double value, std::string &r_bytes) {
  const size_t width = BytesPerUnit(unit);
  uint64_t bits = 0;
  if (unit == kQdReadUnitReal4) {
    const float single = float(value);
    uint32_t word;
    memcpy(&word, &single, 4);
    bits = word;
  } else if (unit == kQdReadUnitReal8) {
    memcpy(&bits, &value, 8);
  } else {
    bits = IntegerBits(value);
  }
  for (size_t i = 0; i < width; ++i) r_bytes.push_back(char(bits >> (8 * i)));
  return true;
}

bool IsWritableNumberUnit(uint32_t unit) {
  return IsNumberUnit(unit) && unit != kQdReadUnitUint1;
}

}  // namespace

double QdReadTimeoutSeconds(double timeout, uint16_t time_unit) {
  constexpr uint16_t kMilliseconds = 129, kTicks = 237;
  if (time_unit == kMilliseconds) return timeout / 1000;
  if (time_unit == kTicks) return timeout / 60;
  return timeout;
}

bool QdReadAheadGiveBack(QdReadAhead &ahead, QdFileHandle *handle) {
  if (ahead.remaining() == 0) {
    ahead.clear();
    return true;
  }
  if (handle == nullptr || !handle->seekRelative(-int64_t(ahead.remaining()))) return false;
  ahead.clear();
  return true;
}

bool QdExecFilesDecodeText(const uint8_t *bytes, size_t length, QdFileEncoding encoding,
                           QdStringRef *r_text) {
  if (length > UINT32_MAX) return false;
  if (encoding == kQdFileEncodingBinary)
    return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), uint32_t(length),
                                         r_text);
  if (IsUTF8Family(encoding) && IsAscii(bytes, length))
    return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), uint32_t(length),
                                         r_text);
  if (IsUTF8Family(encoding) && DecodeUTF8Native(bytes, length, r_text)) return true;
  std::u16string units;
  units.reserve(length);
  const bool utf8 = IsUTF8Family(encoding);
  for (size_t at = 0; at < length;) {
    // UTF-8 text is mostly ASCII: widen each run of it in one go.
    const size_t run = utf8 ? AsciiRunEnd(bytes, at, length) : at;
    units.append(bytes + at, bytes + run);
    at = run;
    if (at < length) at += DecodeUnit(bytes + at, length - at, true, encoding, units);
  }
  return CreateText(units, r_text);
}

QdReadStatus QdExecFilesReadFor(QdExecContext &ctx, QdReadSource &source, uint32_t count,
                                uint32_t unit, double timeout_seconds, QdFileEncoding encoding,
                                QdValueRef *r_value) {
  return WithReader(ctx, source, timeout_seconds, [&](Reader &reader) -> QdReadStatus {
    const bool binary = encoding == kQdFileEncodingBinary;
    if (unit == kQdReadUnitItem || unit == kQdReadUnitLine || unit == kQdReadUnitWord) {
      const bool words = unit == kQdReadUnitWord;
      const char *delimiter = unit == kQdReadUnitItem ? "," : unit == kQdReadUnitLine ? "\n" : "";
      if (binary) return ReadBinaryUntil(reader, count, delimiter, words, r_value);
      // Lines and items of UTF-8 text are found in the bytes.
      if (!words && IsUTF8Family(encoding))
        return ReadUTF8Until(reader, count, delimiter, unit == kQdReadUnitLine, r_value);
      return ReadTextUntil(reader, count, QdSTR(delimiter), words, encoding, r_value);
    }
    const bool text_unit = unit == kQdReadUnitCharacter || unit == kQdReadUnitCodepoint ||
                           unit == kQdReadUnitCodeunit;
    if (!binary && text_unit) return ReadTextUnits(reader, count, unit, encoding, r_value);
    return ReadBytes(reader, count, unit, encoding, r_value);
  });
}

QdReadStatus QdExecFilesReadUntil(QdExecContext &ctx, QdReadSource &source,
                                  QdStringRef delimiter, double timeout_seconds,
                                  QdFileEncoding encoding, QdValueRef *r_value) {
  return WithReader(ctx, source, timeout_seconds, [&](Reader &reader) -> QdReadStatus {
    if (encoding == kQdFileEncodingBinary)
      return ReadBinaryUntil(reader, 1, NativeBytes(delimiter), false, r_value);
    return ReadTextUntil(reader, 1, delimiter, false, encoding, r_value);
  });
}

QdReadStatus QdExecFilesReadToEnd(QdExecContext &ctx, QdReadSource &source,
                                  QdFileEncoding encoding, QdValueRef *r_value) {
  return WithReader(ctx, source, 0, [&](Reader &reader) -> QdReadStatus {
    size_t length = 0, capacity = 0, count = 0;
    uint8_t *bytes = reader.takeRest(&length, &capacity);
    if (bytes == nullptr) return kQdReadStatusError;
    bool made = false;
    if (encoding == kQdFileEncodingBinary) {
      made = QdDataCreateWithBytesAndRelease(bytes, uint32_t(length),
                                             reinterpret_cast<QdDataRef *>(r_value));
    } else if (IsUTF8Family(encoding) && DecodeUTF8ToNative(bytes, length, nullptr, &count)) {
      // Text with a native form is decoded where it lies and kept in the same block.
      DecodeUTF8ToNative(bytes, length, reinterpret_cast<char *>(bytes), &count);
      made = QdStringCreateWithNativeCharBufferAndRelease(
          reinterpret_cast<char *>(bytes), uint32_t(count), uint32_t(capacity),
          reinterpret_cast<QdStringRef *>(r_value));
    } else {
      made = QdExecFilesDecodeText(bytes, length, encoding,
                                   reinterpret_cast<QdStringRef *>(r_value));
      QdMemoryDeallocate(bytes);
      bytes = nullptr;
    }
    if (!made) {
      QdErrorReset();
      if (bytes != nullptr) QdMemoryDeallocate(bytes);
      return kQdReadStatusError;
    }
    return kQdReadStatusEof;
  });
}

namespace {

// The length of the line the read-ahead of UTF-8 or native text holds whole (see
// QdExecFilesTakeBufferedLine), 0 when it holds none.
size_t BufferedLineLength(const QdReadAhead &ahead, QdFileEncoding encoding, bool *r_ascii) {
  if (!IsUTF8Family(encoding) || ahead.remaining() == 0) return 0;
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(ahead.bytes.data() + ahead.next);
  // A carriage return ends the line earlier and may need the next byte: the full read's.
  const size_t length = LineFeedLineLength(bytes, ahead.remaining(), r_ascii);
  return length > UINT32_MAX ? 0 : length;
}

// Native text into "it" as setting it does, written over the string "it" alone holds rather
// than released and made again. False, with "it" untouched, when "it" holds no such string.
bool ReuseItWithNativeChars(QdExecContext &ctx, const char *chars, uint32_t count) {
  QdVarRef *it = ctx.getItVarRef();
  QdVariable *variable = it != nullptr ? it->findWholeVariable(ctx) : nullptr;
  if (variable == nullptr || variable->holdsOwnName()) return false;
  const QdExecValue &value = variable->getExecValue();
  if (!QdExecValueTypeIsRef(value.type) || value.payload.valueRef == nullptr ||
      QdValueGetTypeCode(value.payload.valueRef) != kQdValueTypeCodeString ||
      !QdStringReuseWithNativeChars(value.payload.stringRef, chars, count))
    return false;
  variable->notifyChanged(ctx, true);
  return true;
}

// Native text of a line into "it", reusing its string where it can.
bool PutNativeLineIntoIt(QdExecContext &ctx, const char *chars, uint32_t count) {
  if (ReuseItWithNativeChars(ctx, chars, count)) return true;
  QdAutoRef<QdStringRef> line;
  if (!QdStringCreateWithNativeChars(chars, count, &line)) {
    QdErrorReset();
    return false;
  }
  ctx.setIt(line);
  return true;
}

}  // namespace

bool QdExecFilesTakeBufferedLine(QdReadAhead &ahead, QdFileEncoding encoding,
                                 QdStringRef *r_line) {
  bool ascii = false;
  const size_t length = BufferedLineLength(ahead, encoding, &ascii);
  if (length == 0) return false;
  const char *start = ahead.bytes.data() + ahead.next;
  const bool made =
      ascii ? QdStringCreateWithNativeChars(start, uint32_t(length), r_line)
            : QdExecFilesDecodeText(reinterpret_cast<const uint8_t *>(start), length, encoding,
                                    r_line);
  if (!made) {
    QdErrorReset();
    return false;
  }
  ahead.next += length;
  return true;
}

bool QdExecFilesReadBufferedLine(QdExecContext &ctx, QdReadAhead &ahead,
                                 QdFileEncoding encoding) {
  bool ascii = false;
  const size_t length = BufferedLineLength(ahead, encoding, &ascii);
  if (length == 0) return false;
  const char *start = ahead.bytes.data() + ahead.next;
  // ASCII is its own native text, and a short line of characters that all have a native
  // form decodes on the stack; native text without a carriage return is in line-feed form.
  constexpr size_t kOnStack = 512;
  char decoded[kOnStack];
  size_t count = length;
  const char *native = ascii ? start : nullptr;
  if (native == nullptr && length < kOnStack &&
      DecodeUTF8ToNative(reinterpret_cast<const uint8_t *>(start), length, decoded, &count))
    native = decoded;
  if (native != nullptr) {
    QdResultClear();
    if (!PutNativeLineIntoIt(ctx, native, uint32_t(count))) return false;
    ahead.next += length;
    return true;
  }
  QdStringRef taken = nullptr;
  if (!QdExecFilesTakeBufferedLine(ahead, encoding, &taken)) return false;
  QdAutoRef<QdStringRef> line(taken);
  // Other text may hold line or paragraph separators for the finish to turn into line feeds.
  if (!QdStringIsNative(line)) {
    QdExecFilesFinishRead(ctx, line, kQdReadStatusNormal, true);
    return true;
  }
  QdResultClear();
  ctx.setIt(line);
  return true;
}

void QdExecFilesFinishRead(QdExecContext &ctx, QdValueRef value, QdReadStatus status,
                           bool is_text) {
  switch (status) {
    case kQdReadStatusError: QdResultSetCString("error reading file"); break;
    case kQdReadStatusEof: QdResultSetCString("eof"); break;
    case kQdReadStatusTimedOut: QdResultSetCString("timed out"); break;
    default: QdResultClear(); break;
  }
  if (value == nullptr) {
    ctx.setItToEmpty();
    return;
  }
  if (!is_text) {
    ctx.setIt(value);
    return;
  }
  // Native text has no line or paragraph separator: without a carriage return it is already
  // in line-feed form.
  uint32_t length = 0;
  const QdStringRef read = static_cast<QdStringRef>(value);
  const char *chars =
      QdStringIsNative(read) ? QdStringGetNativeCharPtrAndLength(read, &length) : nullptr;
  if (chars != nullptr && memchr(chars, '\r', length) == nullptr) {
    ctx.setIt(value);
    return;
  }
  QdAutoRef<QdStringRef> text;
  if (!QdStringNormalizeLineEndings(static_cast<QdStringRef>(value), kQdStringLineEndingStyleLF,
                                    kQdStringLineEndingOptionParagraphSeparators |
                                        kQdStringLineEndingOptionLineSeparators,
                                    &text, nullptr)) {
    QdErrorReset();
    ctx.setItToEmpty();
    QdResultSetCString("error normalizing line endings");
    return;
  }
  ctx.setIt(text.get());
}

QdReadStatus QdExecFilesWriteUnits(QdExecContext &ctx, QdFileHandle *handle, QdStringRef text,
                                   uint32_t unit, QdFileEncoding encoding) {
  if (unit == kQdReadUnitCharacter || unit == kQdReadUnitItem || unit == kQdReadUnitLine ||
      unit == kQdReadUnitWord) {
    // ASCII held natively is its own UTF-8 and native bytes: written as it stands.
    if (IsUTF8Family(encoding) || encoding == kQdFileEncodingBinary) {
      uint32_t length = 0;
      const char *chars =
          QdStringIsNative(text) ? QdStringGetNativeCharPtrAndLength(text, &length) : nullptr;
      if (chars != nullptr && IsAscii(reinterpret_cast<const uint8_t *>(chars), length))
        return QdOsWrite(chars, 1, length, handle) == kQdOsStatusNormal ? kQdReadStatusNormal
                                                                        : kQdReadStatusError;
    }
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    if (!EncodeText(text, encoding, &bytes, &count)) {
      QdErrorReset();
      return kQdReadStatusError;
    }
    const QdOsStatus written = QdOsWrite(bytes, 1, count, handle);
    QdMemoryDeallocate(bytes);
    return written == kQdOsStatusNormal ? kQdReadStatusNormal : kQdReadStatusError;
  }
  if (!IsWritableNumberUnit(unit)) return kQdReadStatusError;
  // Every item is checked before any byte is written, so a bad item writes nothing.
  const std::string list = NativeBytes(text);
  std::string bytes;
  size_t start = 0;
  while (!list.empty() && start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    QdAutoRef<QdStringRef> item;
    double value = 0;
    if (!QdStringCreateWithNativeChars(list.data() + start, uint32_t(comma - start), &item) ||
        !QdStringToDoubleStrict(item, &value)) {
      ctx.throwError(kErrorNotANumber);
      return kQdReadStatusError;
    }
    AppendNumber(unit, value, bytes);
    start = comma + 1;
  }
  if (bytes.empty()) return kQdReadStatusNormal;
  return QdOsWrite(bytes.data(), 1, bytes.size(), handle) == kQdOsStatusNormal
             ? kQdReadStatusNormal
             : kQdReadStatusError;
}
