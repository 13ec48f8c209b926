// Reads the first line of the input as a chunk of a variable and the rest as the variable's
// text, then reads, counts, puts into and deletes the chunk: the boundary searches of every
// text unit meet arbitrary indexes, delimiters and text.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

QdStringRef Utf8(const uint8_t *data, size_t size) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithBytes(data, static_cast<uint32_t>(size), kQdStringEncodingUTF8, false,
                               &string)) {
    QdErrorReset();
    return nullptr;
  }
  return string;
}

// Whether the chunk's variable now holds more than a megabyte of text.
bool TextIsHuge(QdExecContext &ctx, QdChunk &chunk) {
  QdExecValue whole;
  chunk.variable->eval(ctx, whole);
  ctx.setStatus(kQdExecStatusNormal);
  QdValueRef value = QdExecValueTypeIsRef(whole.type) ? whole.payload.valueRef : nullptr;
  bool huge = value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeString &&
              QdStringGetLength(static_cast<QdStringRef>(value)) > (1u << 20);
  QdExecValueRelease(whole);
  return huge;
}

// Putting into a chunk past the end pads the text with delimiters up to its index, so a huge
// index only makes the text huge and the run slow: chunks whose numbers could reach one (six
// or more digits in all, a power, or a number written with an exponent or in hexadecimal, as
// "3e7" or "0x1000000") are left out, and the loop below stops once the text has grown past
// a megabyte. The text is looked at as the tokenizer reads it, after decoding, so that bytes
// the decoding drops cannot join a number with its exponent.
bool MayReachAHugeIndex(QdStringRef text) {
  const uint32_t length = QdStringGetLength(text);
  size_t digits = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = QdStringGetCharAtIndex(text, i);
    if (c == '^') return true;
    if (c < '0' || c > '9') continue;
    if (++digits >= 6) return true;
    uint32_t after = i + 1 < length && QdStringGetCharAtIndex(text, i + 1) == '.' ? i + 2 : i + 1;
    const char16_t next = after < length ? QdStringGetCharAtIndex(text, after) | 0x20 : 0;
    if (next == 'e' || next == 'x') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptStateInitialize()) return false;
    QdSyntaxInitialize();
    return true;
  }();
  if (!started) abort();
  if (size > 4096) return 0;
  const uint8_t *end_of_line = static_cast<const uint8_t *>(memchr(data, '\n', size));
  size_t chunk_size = end_of_line != nullptr ? static_cast<size_t>(end_of_line - data) : size;
  QdAutoRef<QdStringRef> chunk_text(Utf8(data, chunk_size));
  size_t rest = chunk_size < size ? chunk_size + 1 : size;
  QdAutoRef<QdStringRef> value(Utf8(data + rest, size - rest));
  if (!chunk_text || !value || MayReachAHugeIndex(chunk_text)) return 0;
  {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdExecContext ctx(nullptr, nullptr, &handler);
    QdScriptPoint point(nullptr, nullptr, chunk_text);
    point.setHandler(&handler);
    QdChunk chunk(true);
    if (chunk.parse(point, false) == kQdParseStatusNormal && chunk.variable != nullptr &&
        handler.beginActivation(ctx, nullptr)) {
      QdAutoRef<QdStringRef> item(Utf8(reinterpret_cast<const uint8_t *>("v"), 1));
      chunk.variable->set(ctx, value, kQdPutInto);
      for (uint16_t preposition : {kQdPrepositionInto, kQdPrepositionAfter}) {
        QdExecValue read;
        chunk.eval(ctx, read);
        QdExecValueRelease(read);
        ctx.setStatus(kQdExecStatusNormal);
        uint32_t count;
        chunk.countChunks(ctx, kQdChunkTypeWord, 0, count);
        ctx.setStatus(kQdExecStatusNormal);
        chunk.putValue(ctx, preposition, item);
        ctx.setStatus(kQdExecStatusNormal);
        if (TextIsHuge(ctx, chunk)) break;
      }
      chunk.deleteText(ctx);
      handler.endActivation();
    }
    gParseErrors->clear();
    gExecErrors->clear();
  }
  return 0;
}
