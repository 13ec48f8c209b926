// Blob record framing: splitting a blob into checked records and writing a record's header and
// length around a body.
#include "engine/stack/object_blob.h"

#include "engine/stack/stack_file_header.h"

bool QdObjectBlobSplit(const uint8_t *bytes, uint64_t length,
                       std::vector<QdObjectBlobRecord> *r_records) {
  std::vector<QdObjectBlobRecord> records;
  uint64_t offset = 0;
  while (offset < length) {
    if (length - offset < kQdObjectBlobRecordHeaderSize) return false;
    const uint8_t *header = bytes + offset;
    uint32_t version;
    if (!QdStackFileParseVersionTag(header, &version) || version < kQdStackFileVersion2700 ||
        version > kQdStackFileVersionNewest)
      return false;
    uint32_t body = (uint32_t(header[8]) << 24) | (uint32_t(header[9]) << 16) |
                    (uint32_t(header[10]) << 8) | header[11];
    offset += kQdObjectBlobRecordHeaderSize;
    if (body > length - offset) return false;
    records.push_back(QdObjectBlobRecord{version, bytes + offset, body});
    offset += body;
  }
  *r_records = std::move(records);
  return true;
}

QdIoStatus QdObjectBlobBeginRecord(QdFileHandle *handle, uint32_t version, uint64_t *r_body_start) {
  uint32_t size;
  const uint8_t *header = QdStackFileMakeHeader(version, &size);
  if (size != 8) return kQdIoStatusError;
  QdIoStatus status = QdIoWriteBytes(header, 1, size, handle);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(0, handle);
  if (status == kQdIoStatusNormal) *r_body_start = QdOsTell(handle);
  return status;
}

QdIoStatus QdObjectBlobEndRecord(QdFileHandle *handle, uint64_t body_start) {
  uint64_t end = QdOsTell(handle);
  if (end < body_start || end - body_start > UINT32_MAX) return kQdIoStatusError;
  uint32_t length = uint32_t(end - body_start);
  uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                      uint8_t(length)};
  return QdOsWriteAt(body_start - 4, bytes, 4, handle) == kQdOsStatusNormal ? kQdIoStatusNormal
                                                                            : kQdIoStatusError;
}
