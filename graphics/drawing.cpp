// The header check of compiled drawings and their playback into a rectangle of a context. The
// sizes of the sections are summed in 64 bits, so counts near 2^32 cannot wrap past the end.
#include "graphics/drawing.h"

#include <string.h>

#include "foundation/api/byte_order.h"

namespace {

float ReadFloat(const uint8_t *bytes) {
  uint32_t word = QdReadLE32(bytes);
  float value;
  memcpy(&value, &word, 4);
  return value;
}

}  // namespace

QdGDrawingHeader QdGDrawingCheckHeader(const uint8_t *bytes, size_t length) {
  QdGDrawingHeader header{};
  uint64_t size = bytes != nullptr ? length : 0;
  if (size < 16) {
    header.status = kQdGDrawingStatusTruncated;
    return header;
  }
  uint32_t operand_count = QdReadLE32(bytes + 12);
  uint64_t opcodes_at = 16 + uint64_t(operand_count) * 4 + 4;
  if (opcodes_at > size) {
    header.status = kQdGDrawingStatusTruncated;
    return header;
  }
  uint32_t opcode_count = QdReadLE32(bytes + opcodes_at - 4);
  if (opcodes_at + opcode_count != size) {
    header.status = kQdGDrawingStatusTruncated;
    return header;
  }
  float width = ReadFloat(bytes + 4), height = ReadFloat(bytes + 8);
  if (memcmp(bytes, "ZTD", 3) != 0)
    header.status = kQdGDrawingStatusBadMagic;
  else if (bytes[3] != 0)
    header.status = kQdGDrawingStatusBadVersion;
  else if (width < 0)
    header.status = kQdGDrawingStatusNegativeWidth;
  else if (height < 0)
    header.status = kQdGDrawingStatusNegativeHeight;
  if (header.status != kQdGDrawingStatusNone) return header;
  header.width = width;
  header.height = height;
  header.operands = bytes + 16;
  header.operandCount = operand_count;
  header.opcodes = bytes + opcodes_at;
  header.opcodeCount = opcode_count;
  return header;
}

void QdGContextPlaybackRectOfDrawing(QdGContextRef ctx, const uint8_t *bytes, size_t length,
                                     QdGRectangle source, QdGRectangle destination,
                                     QdGPaintRef current_paint) {
  QdGDrawingHeader header = QdGDrawingCheckHeader(bytes, length);
  if (header.status != kQdGDrawingStatusNone || header.width == 0 || header.height == 0) return;
  // An empty source has no scale onto the destination; dividing by it would leave the
  // context with a non-finite transform.
  if (!(source.size.width > 0) || !(source.size.height > 0)) return;
  QdGContextSave(ctx);
  QdGContextTranslateCTM(ctx, destination.origin.x, destination.origin.y);
  QdGContextScaleCTM(ctx, destination.size.width / source.size.width,
                     destination.size.height / source.size.height);
  QdGContextTranslateCTM(ctx, -source.origin.x, -source.origin.y);
  QdGContextSetShouldAntialias(ctx, true);
  // A second level, so the drawing's own transforms replace only what is inside the mapping.
  QdGContextSave(ctx);
  QdGDrawingPlayback(ctx, &header, current_paint);
  QdGContextRestore(ctx);
  QdGContextRestore(ctx);
}
