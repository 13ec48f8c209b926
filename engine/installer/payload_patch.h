// Binary patches of an update installer: control triples over an old file, a diff block and an
// extra block, all numbers 32-bit big-endian. The patch and its base are payload entries read
// into memory; the rebuilt file is written whole, into a temporary file renamed over the target
// only when the patch succeeded.
#pragma once

#include <stdint.h>

#include "engine/installer/payload_archive.h"
#include "engine/installer/payload_target_file.h"

// Reads a memory block in order.
class QdPatchMemoryReader {
 public:
  QdPatchMemoryReader(const uint8_t *bytes, uint32_t size) : bytes_(bytes), size_(size) {}
  uint32_t getSize() const { return size_; }
  // False, reading nothing, when fewer than count bytes remain.
  bool readBytes(uint8_t *buffer, uint32_t count);
  bool readUInt32(uint32_t *r_value);

 private:
  const uint8_t *bytes_;
  uint32_t size_;
  uint32_t position_ = 0;
};

// Where the rebuilt file goes.
class QdPatchWriter {
 public:
  virtual ~QdPatchWriter() = default;
  virtual bool writeBytes(const uint8_t *bytes, uint32_t count) = 0;
};

// Rebuilds the new file from the patch and the base and writes it with one writeBytes call.
// Fails, writing nothing, when a read fails, a triple's lengths are negative or run past the
// new size or the diff or extra block, or the triples end before the new file is complete.
bool QdBinaryPatchApply(QdPatchMemoryReader *patch, QdPatchMemoryReader *base,
                        QdPatchWriter *output);

// Extracts the entries `patch_name` and `base_name` and writes the patched file to
// folder/relative_path (UTF-8); kQdPayloadExtractNoEntry when either entry is missing. When
// r_error is given, a failure of the system leaves its errno there, else 0.
QdPayloadExtractStatus QdPayloadPatchToFolder(const QdPayloadArchive *archive,
                                              QdStringRef patch_name, QdStringRef base_name,
                                              const char *folder, const char *relative_path,
                                              int *r_error = nullptr);
