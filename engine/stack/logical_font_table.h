// The logical font table: every distinct font name, size, style and Unicode flag used by the
// objects of one stack or blob being saved or loaded. Records store a 16-bit index into it;
// the table itself is written once, in the stack record or at the head of each blob copy.
#pragma once

#include <cstdint>

#include "engine/stack/stream/stack_file_io.h"

struct QdLogicalFont {
  QdNameRef name = nullptr;  // retained
  uint16_t style = 0;
  uint16_t size = 0;  // bits 0-14 the size in points, bit 15 the Unicode flag
};

constexpr uint16_t kQdLogicalFontUnicodeBit = 0x8000;

void QdLogicalFontTableInitialize();
void QdLogicalFontTableFinalize();
void QdLogicalFontTableClear();
uint32_t QdLogicalFontTableGetCount();
QdIoStatus QdLogicalFontTableSave(QdFileHandle *stream, uint32_t version);
QdIoStatus QdLogicalFontTableLoad(QdFileHandle *stream, uint32_t version);
// The first entry equal in name, style, size and flag; count - 1 when there is none.
uint32_t QdLogicalFontTableFind(QdNameRef name, uint16_t style, uint16_t size, bool unicode);
// As Find; when absent and add is set, appends the entry and gives its index.
uint32_t QdLogicalFontTableFindOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode,
                                     bool add);
// An index past the end gives "Helvetica", plain, 14 points, not Unicode. The name is borrowed.
void QdLogicalFontTableGet(uint32_t index, QdNameRef *r_name, uint16_t *r_style, uint16_t *r_size,
                           bool *r_unicode);
