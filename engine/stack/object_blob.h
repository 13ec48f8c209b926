// Object blobs, the byte form of objects outside a stack file: records back to back, each an
// 8-byte version header, a 32-bit body length and the body holding one or more version copies
// of one object. This file holds the record framing that readers and writers share.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/stack/stack_file_io.h"

// The bytes before a record's body: the header and the body length.
constexpr uint32_t kQdObjectBlobRecordHeaderSize = 12;

struct QdObjectBlobRecord {
  uint32_t version;
  const uint8_t *body;
  uint32_t length;
};

// Splits a blob into its records. False, with no records, when any record's header is not a
// version from 2700 to 8100 or its length runs past the blob's end.
bool QdObjectBlobSplit(const uint8_t *bytes, uint64_t length,
                       std::vector<QdObjectBlobRecord> *r_records);
// Writes a record's header for the version with a placeholder length; r_body_start is where
// the body begins.
QdIoStatus QdObjectBlobBeginRecord(QdFileHandle *handle, uint32_t version, uint64_t *r_body_start);
// Writes the length of the body written since QdObjectBlobBeginRecord over its placeholder.
QdIoStatus QdObjectBlobEndRecord(QdFileHandle *handle, uint64_t body_start);
