// Drives random edits and chunk look-ups by number, of every unit the memory serves, over one
// variable's text and checks every look-up against the same look-up with the memory of chunk
// positions switched off: the input picks the text, then a list of steps (read a chunk, put
// into, before or after a chunk, set the line or item delimiter, switch case sensitivity,
// replace the text).
#include <stddef.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/script/chunk_position_cache.h"
#include "fuzz/script_fuzz_support.h"

namespace {

// The chunk forms read and written; i and j are locals the steps set.
const char *const kChunks[] = {
    "line i of t",         "item i of t",          "word i of t",
    "paragraph i of t",    "char i of t",          "item j of line i of t",
    "word j of line i of t", "line i to j of t",   "item i to j of t",
    "word j of item i of t", "char j of word i of t", "line -i of t",
    "trueword i of t",     "sentence i of t",      "token i of t",
    "codepoint i of t",    "char j of trueword i of t", "token j of line i of t",
};
constexpr size_t kChunkCount = sizeof(kChunks) / sizeof(kChunks[0]);

const char *const kDelimiters[] = {",", ";", "x", "X", "ab", "\n", " ", "\xc3\xa9"};

QdAutoRef<QdStringRef> Utf8(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                               static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8, false,
                               &string))
    QdErrorReset();
  return string;
}

std::string Text(QdExecContext &ctx, QdExecValue &value) {
  QdAutoRef<QdValueRef> ref;
  QdAutoRef<QdStringRef> text;
  if (!QdExecValueToValueRef(ctx, value.type, value.payload, &ref) ||
      !ctx.convertToString(ref, &text))
    return "<none>";
  std::string bytes;
  for (uint32_t k = 0; k < QdStringGetLength(text); ++k)
    bytes += std::to_string(QdStringGetCharAtIndex(text, k)) + ' ';
  return bytes;
}

struct Script {
  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};
  std::vector<std::unique_ptr<QdExpression>> owned;

  QdExpression *Parse(const char *text, bool destination) {
    QdAutoRef<QdStringRef> source(Utf8(text));
    QdScriptPoint point(nullptr, nullptr, source);
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    if (destination) {
      root = new QdChunk(true);
      if (root->parse(point, false) != kQdParseStatusNormal) abort();
    } else if (point.parseExpression(false, true, root) != kQdParseStatusNormal) {
      abort();
    }
    owned.emplace_back(root);
    return root;
  }
};

uint32_t Length(Script &script, QdExpression *variable) {
  QdExecValue value;
  variable->eval(script.ctx, value);
  QdAutoRef<QdValueRef> ref;
  QdAutoRef<QdStringRef> text;
  uint32_t length = 0;
  if (QdExecValueToValueRef(script.ctx, value.type, value.payload, &ref) &&
      script.ctx.convertToString(ref, &text))
    length = QdStringGetLength(text);
  script.ctx.setStatus(kQdExecStatusNormal);
  return length;
}

void SetNumber(Script &script, QdExpression *local, int32_t value) {
  QdAutoRef<QdNumberRef> number;
  if (!QdNumberCreateWithInteger(value, &number)) abort();
  local->getRootVarRef()->set(script.ctx, number, kQdPutInto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdFuzzStartScripts();
  if (size < 2 || size > 2048) return 0;
  size_t text_size = data[0] % (size - 1);
  QdAutoRef<QdStringRef> text(Utf8(std::string(reinterpret_cast<const char *>(data + 1), text_size)));
  if (!text) return 0;
  const uint8_t *steps = data + 1 + text_size;
  size_t step_count = (size - 1 - text_size) / 3;
  {
    Script script;
    QdExpression *t = script.Parse("t", false);
    QdExpression *i = script.Parse("i", false);
    QdExpression *j = script.Parse("j", false);
    QdExpression *reads[kChunkCount];
    QdChunk *writes[kChunkCount];
    for (size_t k = 0; k < kChunkCount; ++k) {
      reads[k] = script.Parse(kChunks[k], false);
      writes[k] = static_cast<QdChunk *>(script.Parse(kChunks[k], true));
    }
    if (!script.handler.beginActivation(script.ctx, nullptr)) abort();
    t->getRootVarRef()->set(script.ctx, text, kQdPutInto);
    for (size_t s = 0; s < step_count; ++s) {
      uint8_t op = steps[3 * s], a = steps[3 * s + 1], b = steps[3 * s + 2];
      SetNumber(script, i, a % 24 + 1);
      SetNumber(script, j, b % 6 + 1);
      QdExpression *read = reads[op % kChunkCount];
      switch (op >> 5) {
        case 0:
        case 1:
        case 2: {
          // With the positions earlier steps remembered, again with those this read left,
          // then without any memory.
          QdExecValue cached, reference;
          read->eval(script.ctx, cached);
          script.ctx.setStatus(kQdExecStatusNormal);
          QdExecValue again;
          read->eval(script.ctx, again);
          script.ctx.setStatus(kQdExecStatusNormal);
          QdChunkPositionCacheSetEnabled(false);
          read->eval(script.ctx, reference);
          script.ctx.setStatus(kQdExecStatusNormal);
          QdChunkPositionCacheSetEnabled(true);
          std::string want = Text(script.ctx, reference);
          if (Text(script.ctx, cached) != want || Text(script.ctx, again) != want) abort();
          QdExecValueRelease(cached);
          QdExecValueRelease(again);
          QdExecValueRelease(reference);
          break;
        }
        case 3: {
          // A small write: the text stays small, so the steps stay quick.
          QdAutoRef<QdStringRef> piece(Utf8(std::string(1 + b % 3, "a,\n b"[b % 5])));
          uint16_t preposition = a % 3 == 0   ? kQdPrepositionInto
                                 : a % 3 == 1 ? kQdPrepositionBefore
                                              : kQdPrepositionAfter;
          writes[op % kChunkCount]->putValue(script.ctx, preposition, piece);
          script.ctx.setStatus(kQdExecStatusNormal);
          break;
        }
        case 4:
          script.ctx.setItemDelimiter(Utf8(kDelimiters[a % 8]));
          break;
        case 5:
          script.ctx.setLineDelimiter(Utf8(kDelimiters[a % 8]));
          break;
        case 6:
          script.ctx.setCaseSensitive(a % 2 == 0);
          break;
        default: {
          // Another text of the same length in place of the old one.
          std::string replaced(Length(script, t), ' ');
          for (size_t k = 0; k < replaced.size(); ++k) replaced[k] = ",\n x"[(k + a) % 4];
          t->getRootVarRef()->set(script.ctx, Utf8(replaced), kQdPutInto);
        }
      }
      // Writes past the end pad the text; a text grown large only slows the run.
      if (Length(script, t) > 10000) break;
    }
    script.handler.endActivation();
  }
  gParseErrors->clear();
  gExecErrors->clear();
  return 0;
}
