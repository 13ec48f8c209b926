// The patcher. Every length from the patch is checked before it is used: the blocks it names
// must fit in what the patch holds, the new size cannot exceed what the diff and extra blocks
// can supply, and each triple must stay inside the new data and both blocks.
#include "engine/installer/payload_patch.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "foundation/api/byte_order.h"

bool QdPatchMemoryReader::readBytes(uint8_t *buffer, uint32_t count) {
  if (count > size_ - position_) return false;
  if (count > 0) memcpy(buffer, bytes_ + position_, count);
  position_ += count;
  return true;
}

bool QdPatchMemoryReader::readUInt32(uint32_t *r_value) {
  uint8_t bytes[4];
  if (!readBytes(bytes, 4)) return false;
  *r_value = QdReadBE32(bytes);
  return true;
}

bool QdBinaryPatchApply(QdPatchMemoryReader *patch, QdPatchMemoryReader *base,
                        QdPatchWriter *output) {
  uint32_t control_length, diff_length, extra_length, new_size;
  if (!patch->readUInt32(&control_length) || !patch->readUInt32(&diff_length) ||
      !patch->readUInt32(&extra_length) || !patch->readUInt32(&new_size))
    return false;
  // The blocks must be in the patch, and every new byte comes from one of them.
  const uint64_t remaining = uint64_t{patch->getSize()} - 16;
  if (uint64_t{control_length} + diff_length + extra_length > remaining ||
      new_size > uint64_t{diff_length} + extra_length)
    return false;
  const uint32_t old_size = base->getSize();
  std::vector<uint8_t> old_data(old_size), new_data(new_size), diff(diff_length),
      extra(extra_length);
  std::vector<int32_t> control(control_length / 4);
  if (!base->readBytes(old_data.data(), old_size)) return false;
  for (int32_t &word : control) {
    uint32_t value;
    if (!patch->readUInt32(&value)) return false;
    word = static_cast<int32_t>(value);
  }
  if (!patch->readBytes(diff.data(), diff_length) || !patch->readBytes(extra.data(), extra_length))
    return false;

  uint64_t new_position = 0, diff_position = 0, extra_position = 0;
  int64_t old_position = 0;
  size_t k = 0;
  while (new_position < new_size) {
    if (control.size() - k < 3) return false;
    const int32_t x = control[k], y = control[k + 1], z = control[k + 2];
    k += 3;
    if (x < 0 || y < 0) return false;
    if (new_position + x > new_size || diff_position + x > diff_length) return false;
    for (int32_t j = 0; j < x; ++j) {
      uint8_t byte = diff[diff_position + j];
      const int64_t old_index = old_position + j;
      if (old_index >= 0 && old_index < int64_t{old_size}) byte += old_data[old_index];
      new_data[new_position + j] = byte;
    }
    new_position += x;
    old_position += x;
    diff_position += x;
    if (new_position + y > new_size || extra_position + y > extra_length) return false;
    if (y > 0) memcpy(new_data.data() + new_position, extra.data() + extra_position, y);
    new_position += y;
    extra_position += y;
    old_position += z;
  }
  return output->writeBytes(new_data.data(), new_size);
}

namespace {

class TargetWriter : public QdPatchWriter {
 public:
  explicit TargetWriter(QdReplacingFile *file) : file_(file) {}
  bool writeBytes(const uint8_t *bytes, uint32_t count) override {
    if (file_->write(bytes, count)) return true;
    error_ = errno;
    return false;
  }
  // The errno of a failed write, else 0.
  int error() const { return error_; }

 private:
  QdReplacingFile *file_;
  int error_ = 0;
};

// An entry's bytes in memory for as long as the holder lives.
struct EntryBlock {
  uint8_t *bytes = nullptr;
  uint32_t size = 0;
  ~EntryBlock() { QdMemoryDeallocate(bytes); }
};

}  // namespace

QdPayloadExtractStatus QdPayloadPatchToFolder(const QdPayloadArchive *archive,
                                              QdStringRef patch_name, QdStringRef base_name,
                                              const char *folder, const char *relative_path,
                                              int *r_error) {
  int ignored = 0;
  int &error = r_error != nullptr ? *r_error : ignored;
  error = 0;
  if (QdPayloadArchiveFind(archive, patch_name) == nullptr ||
      QdPayloadArchiveFind(archive, base_name) == nullptr)
    return kQdPayloadExtractNoEntry;
  EntryBlock patch_block, base_block;
  if (!QdPayloadArchiveExtractToMemory(archive, patch_name, &patch_block.bytes,
                                       &patch_block.size) ||
      !QdPayloadArchiveExtractToMemory(archive, base_name, &base_block.bytes, &base_block.size))
    return kQdPayloadExtractFailed;
  QdReplacingFile file;
  QdPayloadExtractStatus status = QdPayloadTargetOpen(&file, folder, relative_path);
  if (status != kQdPayloadExtractDone) {
    error = errno;
    return status;
  }
  QdPatchMemoryReader patch(patch_block.bytes, patch_block.size);
  QdPatchMemoryReader base(base_block.bytes, base_block.size);
  TargetWriter writer(&file);
  if (!QdBinaryPatchApply(&patch, &base, &writer)) {
    error = writer.error();
    return kQdPayloadExtractFailed;
  }
  if (!file.commit(false)) {
    error = errno;
    return kQdPayloadExtractFailed;
  }
  return kQdPayloadExtractDone;
}
