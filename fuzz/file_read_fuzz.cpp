// Feeds arbitrary bytes to the read engine as the contents of a file, with a script-given
// encoding, unit, count and delimiter taken from the first bytes. Every read must end, and
// must give the same value and status whether the handle delivers one byte or many at a time;
// a line taken whole from the read-ahead must be the line the full read gives, and the lines
// put into "it" one after another must be those lines.
#include <stdlib.h>
#include <string.h>

#include "engine/commands/read_engine.h"
#include "engine/script/handler.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"

namespace {

class MemorySource final : public QdReadSource {
 public:
  MemorySource(const uint8_t *bytes, size_t count, uint32_t block)
      : handle_(QdMemoryFileHandleCreateWithBuffer(bytes, count)), block_(block) {}
  ~MemorySource() override { QdOsCloseFile(handle_); }
  bool locate(QdFileHandle *&r_handle, QdReadAhead *&r_ahead) override {
    r_handle = handle_;
    r_ahead = &ahead_;
    return true;
  }
  uint32_t blockSize() override { return block_; }

 private:
  QdFileHandle *handle_;
  QdReadAhead ahead_;
  uint32_t block_;
};

const uint32_t kUnits[] = {kQdReadUnitByte,  kQdReadUnitCharacter, kQdReadUnitCodepoint,
                           kQdReadUnitCodeunit, kQdReadUnitInt1,  kQdReadUnitInt2,
                           kQdReadUnitInt4,  kQdReadUnitInt8,      kQdReadUnitItem,
                           kQdReadUnitLine,  kQdReadUnitReal4,     kQdReadUnitReal8,
                           kQdReadUnitWord,  kQdReadUnitUint1,     kQdReadUnitUint2,
                           kQdReadUnitUint4, kQdReadUnitUint8,     kQdReadUnitParagraph};

// The value "it" holds in the context's handler (borrowed).
QdValueRef ItValue(QdExecContext &ctx) {
  QdVarRef *it = ctx.getItVarRef();
  QdVariable *variable = it != nullptr ? it->findWholeVariable(ctx) : nullptr;
  if (variable == nullptr) abort();
  return variable->getValueRef();
}

// Lines put into "it" one after another, its string reused where it can be, are the lines
// taken whole from the read-ahead as a read finishes them, and leave the same bytes unread.
void CheckLinesIntoIt(const uint8_t *content, size_t length, QdFileEncoding encoding) {
  QdHandler reader{kQdHandlerTypeMessage, false}, checker{kQdHandlerTypeMessage, false};
  QdExecContext read_ctx(nullptr, nullptr, &reader), check_ctx(nullptr, nullptr, &checker);
  reader.declareIt();
  checker.declareIt();
  if (!reader.beginActivation(read_ctx, nullptr) || !checker.beginActivation(check_ctx, nullptr))
    abort();
  QdReadAhead into_it, taken_whole;
  into_it.bytes.assign(reinterpret_cast<const char *>(content), length);
  taken_whole.bytes = into_it.bytes;
  for (;;) {
    const bool put = QdExecFilesReadBufferedLine(read_ctx, into_it, encoding);
    QdStringRef taken = nullptr;
    const bool took = QdExecFilesTakeBufferedLine(taken_whole, encoding, &taken);
    if (put != took || into_it.remaining() != taken_whole.remaining()) abort();
    if (!took) break;
    QdAutoRef<QdStringRef> line(taken);
    QdExecFilesFinishRead(check_ctx, line, kQdReadStatusNormal, true);
    if (!QdValueIsEqualTo(ItValue(read_ctx), ItValue(check_ctx))) abort();
  }
  reader.endActivation();
  checker.endActivation();
  gExecErrors->clear();
  QdErrorReset();
}

struct Outcome {
  QdReadStatus status;
  QdAutoRef<QdValueRef> value;
  size_t left;  // bytes the reads left unread
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count < 8 || count > 4096) return 0;
  const QdFileEncoding encoding = 1 + bytes[0] % 9;
  const uint32_t unit = kUnits[bytes[1] % (sizeof kUnits / sizeof kUnits[0])];
  uint32_t units = 0;
  memcpy(&units, bytes + 2, 4);
  // Mostly small counts, and now and then a huge one.
  if ((bytes[6] & 0x80) == 0) units %= 64;
  const uint32_t form = bytes[6] % 3;
  const size_t delimiter_length = bytes[7] % 4 < count - 8 ? bytes[7] % 4 : 0;
  QdAutoRef<QdStringRef> delimiter;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes + 8),
                                     uint32_t(delimiter_length), &delimiter))
    abort();
  const uint8_t *content = bytes + 8 + delimiter_length;
  const size_t length = count - 8 - delimiter_length;

  auto run = [&](uint32_t block) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    MemorySource source(content, length, block);
    Outcome outcome;
    QdValueRef value = nullptr;
    if (form == 0)
      outcome.status = QdExecFilesReadFor(ctx, source, units, unit, 0, encoding, &value);
    else if (form == 1)
      outcome.status = QdExecFilesReadUntil(ctx, source, delimiter, 0, encoding, &value);
    else
      outcome.status = QdExecFilesReadToEnd(ctx, source, encoding, &value);
    outcome.value.reset(value);
    QdFileHandle *handle = nullptr;
    QdReadAhead *ahead = nullptr;
    source.locate(handle, ahead);
    outcome.left = size_t(QdOsGetRemaining(handle)) + ahead->remaining();
    gExecErrors->clear();
    QdErrorReset();
    return outcome;
  };
  // A line the read-ahead holds whole, taken from there, is the line a full read gives, and
  // leaves the same bytes unread.
  QdReadAhead held;
  held.bytes.assign(reinterpret_cast<const char *>(content), length);
  QdStringRef taken = nullptr;
  if (QdExecFilesTakeBufferedLine(held, encoding, &taken)) {
    QdAutoRef<QdStringRef> line(taken);
    QdExecContext ctx(nullptr, nullptr, nullptr);
    MemorySource source(content, length, 1 + bytes[7] * 61);
    QdValueRef value = nullptr;
    const QdReadStatus status =
        QdExecFilesReadFor(ctx, source, 1, kQdReadUnitLine, 0, encoding, &value);
    QdAutoRef<QdValueRef> full(value);
    QdFileHandle *handle = nullptr;
    QdReadAhead *ahead = nullptr;
    source.locate(handle, ahead);
    if (status != kQdReadStatusNormal || value == nullptr || !QdValueIsEqualTo(value, line.get()) ||
        held.remaining() != size_t(QdOsGetRemaining(handle)) + ahead->remaining())
      abort();
    gExecErrors->clear();
    QdErrorReset();
  }
  CheckLinesIntoIt(content, length, encoding);
  const Outcome byte_at_a_time = run(1), in_blocks = run(1 + bytes[7] * 61);
  if (byte_at_a_time.status != in_blocks.status || byte_at_a_time.left != in_blocks.left)
    abort();
  if ((byte_at_a_time.value.get() == nullptr) != (in_blocks.value.get() == nullptr)) abort();
  if (byte_at_a_time.value.get() != nullptr &&
      !QdValueIsEqualTo(byte_at_a_time.value.get(), in_blocks.value.get()))
    abort();
  return 0;
}
