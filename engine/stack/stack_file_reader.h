// The state of one read of a stack file or of one object blob copy, owned by the call that
// reads it and passed to every record reader: the version the records are read at, whether the
// file's 8-bit strings use the other platform's character set, the logical font table the
// records' font indices refer to, and what the records left for the reader to act on. Each
// read has its own, so a stack read while another is being read leaves the other's intact.
#pragma once

#include <cstdint>

#include "engine/stack/logical_font_table.h"

struct QdStackFileReader {
  explicit QdStackFileReader(uint32_t fileVersion, bool mapped = false)
      : version(fileVersion), charsetMapped(mapped) {}
  QdStackFileReader(const QdStackFileReader &) = delete;
  QdStackFileReader &operator=(const QdStackFileReader &) = delete;

  uint32_t version;
  bool charsetMapped;
  // Set by any record that refers to a behaviour, so that the stack read resolves behaviours.
  bool behaviorReferenceLoaded = false;
  // The font-table index a stack's record carried: its table is read after the record.
  int32_t pendingStackFontIndex = -1;
  // How deep the group being read lies among the groups being read.
  uint32_t groupNesting = 0;
  QdLogicalFontTable fonts;
  // Why the read failed, when a record could say more than that the file is corrupted.
  QdAutoRef<QdStringRef> loadMessage;
};
