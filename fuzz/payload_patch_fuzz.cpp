// Fuzzes the update installer's binary patches: the input's first two bytes give the patch's
// length, the patch follows and the rest is the base. The patch is applied in memory, then the
// two are packed as stored entries of a ZIP archive and patched through the archive into a
// file of a scratch folder, as "payload patch" does.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/installer/payload_patch.h"
#include "foundation/foundation.h"

namespace {

// Counts the output and drops the bytes. Each write is accepted, so applying a patch never stops
// on the writer's account.
class MemoryWriter : public QdPatchWriter {
 public:
  bool writeBytes(const uint8_t *bytes, uint32_t count) override {
    written += count;
    return true;
  }
  uint64_t written = 0;
};

// Appends the low bytes of value, lowest first: 0x04034B50 in 4 bytes goes out as 50 4B 03 04.
// Bytes above the asked width are dropped silently, so a 2-byte field needs a value below 65536.
void PutLE(std::vector<uint8_t> &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A ZIP archive of stored entries.
std::vector<uint8_t> StoredArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &entries) {
  std::vector<uint8_t> out, directory;
  for (const auto &[name, bytes] : entries) {
    const uint32_t crc = crc32(0, bytes.data(), static_cast<uInt>(bytes.size()));
    // Taken before the local header is appended, since the directory entry must point at that
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    PutLE(out, 0x04034B50, 4);
    PutLE(out, 20, 2), PutLE(out, 0, 2), PutLE(out, 0, 2), PutLE(out, 0, 4);
    // A stored entry has equal packed and unpacked sizes, so the same size goes out twice, here
    // and in the directory.
    PutLE(out, crc, 4), PutLE(out, uint32_t(bytes.size()), 4), PutLE(out, uint32_t(bytes.size()), 4);
    PutLE(out, uint32_t(name.size()), 2), PutLE(out, 0, 2);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    PutLE(directory, 0x02014B50, 4);
    PutLE(directory, 20, 2), PutLE(directory, 20, 2), PutLE(directory, 0, 2), PutLE(directory, 0, 2);
    PutLE(directory, 0, 4), PutLE(directory, crc, 4);
    PutLE(directory, uint32_t(bytes.size()), 4), PutLE(directory, uint32_t(bytes.size()), 4);
    PutLE(directory, uint32_t(name.size()), 2), PutLE(directory, 0, 2), PutLE(directory, 0, 2);
    PutLE(directory, 0, 2), PutLE(directory, 0, 2), PutLE(directory, 0, 4), PutLE(directory, offset, 4);
    directory.insert(directory.end(), name.begin(), name.end());
  }
  // Must be read before the directory is appended, while the size of out is still the directory's
  // start.
  const uint32_t directory_offset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  PutLE(out, 0x06054B50, 4);
  PutLE(out, 0, 2), PutLE(out, 0, 2);
  PutLE(out, uint32_t(entries.size()), 2), PutLE(out, uint32_t(entries.size()), 2);
  PutLE(out, uint32_t(directory.size()), 4), PutLE(out, directory_offset, 4), PutLE(out, 0, 2);
  return out;
}

QdStringRef Name(const char *text) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithCString(text, &string)) abort();
  return string;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = QdInitialize();
  // Made once per process and shared by later inputs. mkdtemp fills in the template in place, so
  // it must be a writable array; a failure gives an empty string, which aborts below.
  static std::string folder = [] {
    char scratch[] = "/tmp/qd_patch_fuzz_XXXXXX";
    return std::string(mkdtemp(scratch) != nullptr ? scratch : "");
  }();
  if (!started || folder.empty()) abort();
  if (size < 2 || size > (1 << 16)) return 0;
  // Little-endian length, cut to what is left. With 10 bytes of input, 05 00 gives a 5-byte patch
  // and a 3-byte base, while FF FF gives 8 bytes and an empty base.
  const size_t patch_size = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const uint8_t *patch = data + 2, *base = patch + patch_size;
  const size_t base_size = size - 2 - patch_size;

  QdPatchMemoryReader patch_reader(patch, static_cast<uint32_t>(patch_size));
  QdPatchMemoryReader base_reader(base, static_cast<uint32_t>(base_size));
  MemoryWriter writer;
  // The result is ignored, as a refused patch is an ordinary outcome for arbitrary bytes.
  QdBinaryPatchApply(&patch_reader, &base_reader, &writer);

  const std::vector<uint8_t> archive_bytes =
      StoredArchive({{"update.patch", std::vector<uint8_t>(patch, patch + patch_size)},
                     {"old.bin", std::vector<uint8_t>(base, base + base_size)}});
  QdPayloadArchive *archive = nullptr;
  // The archive is well formed whatever the input, so failing to open it aborts.
  if (!QdPayloadArchiveOpen(archive_bytes.data(), archive_bytes.size(), &archive)) abort();
  QdStringRef patch_name = Name("update.patch"), base_name = Name("old.bin");
  if (QdPayloadPatchToFolder(archive, patch_name, base_name, folder.c_str(), "sub/new.bin") ==
      kQdPayloadExtractDone)
    unlink((folder + "/sub/new.bin").c_str());
  QdValueRelease(patch_name);
  QdValueRelease(base_name);
  QdPayloadArchiveClose(archive);
  QdErrorReset();
  return 0;
}
