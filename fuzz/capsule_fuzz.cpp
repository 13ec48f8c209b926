// Fuzzes the capsule reader and the project loader. An input whose first byte is odd is the
// compressed data of a capsule as it stands. Otherwise the input describes a capsule, which the
// target builds as the packaging tool does (prologue, the sections, the checksum over them, the
// end section, raw deflate and a zero tail), so that mutations change sections and their
// lengths while the digest still matches and the loader gets to see them: each section is a
// type byte, a declared length and a body length (16 bits each) and the body bytes. Bits of the
// first byte drop the checksum or the end section, spoil the digest, or give the tail another
// length. Every capsule is read both as a project, collected, verified and loaded, and by a
// reader whose callback reads each body in small steps, stepping back and seeking forward.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "engine/installer/capsule.h"
#include "engine/installer/project_capsule.h"
#include "foundation/foundation.h"

namespace {

constexpr uint8_t kRaw = 1, kNoChecksum = 2, kBadDigest = 4, kNoEnd = 8;

bool Walk(void *context, const uint8_t *, uint32_t, uint32_t length, QdCapsuleSection *body) {
  uint8_t buffer[7];
  uint64_t got = 0;
  for (int step = 0; step < 64; ++step) {
    if (!QdCapsuleSectionRead(body, buffer, 1 + step % sizeof buffer, &got) || got == 0) break;
    if (step % 3 == 0) QdCapsuleSectionStepBack(body, -1);
    if (step % 5 == 0) QdCapsuleSectionSeek(body, QdCapsuleSectionTell(body) + 3);
  }
  return true;
}

// The loader's services accept every section, so that it walks them all.
const QdProjectServices kAccepting = {[](const uint8_t *, uint64_t, bool) { return true; },
                                      [](const uint8_t *, uint64_t, bool) { return true; },
                                      [](QdStringRef) { return true; }, []() { return true; }};

void AddSection(std::vector<uint8_t> &out, uint32_t type, uint32_t declared, const uint8_t *body,
                size_t size) {
  uint8_t header[8];
  const uint32_t header_size = QdCapsuleEncodeSectionHeader(type, declared, header);
  out.insert(out.end(), header, header + header_size);
  out.insert(out.end(), body, body + size);
  out.resize(out.size() + (4 - size % 4) % 4, 0);
}

uint16_t Read16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The compressed capsule the description gives; false when zlib fails.
bool Build(const uint8_t *data, size_t size, std::vector<uint8_t> &r_compressed) {
  const uint8_t options = data[0];
  std::vector<uint8_t> inflated;
  const uint8_t prologue[8] = {};
  AddSection(inflated, 1, sizeof prologue, prologue, sizeof prologue);
  size_t at = 1;
  while (at + 5 <= size) {
    const uint32_t type = data[at], declared = Read16(data + at + 1);
    const size_t body = std::min<size_t>(Read16(data + at + 3), size - at - 5);
    AddSection(inflated, type, declared, data + at + 5, body);
    at += 5 + body;
  }
  if ((options & kNoChecksum) == 0) {
    QdMd5Context context;
    QdMd5Init(&context);
    QdMd5Update(&context, inflated.data(), inflated.size());
    uint8_t digest[kQdMd5DigestSize];
    QdMd5Final(&context, digest);
    if ((options & kBadDigest) != 0) digest[0] ^= 1;
    AddSection(inflated, 2, sizeof digest, digest, sizeof digest);
  }
  if ((options & kNoEnd) == 0) AddSection(inflated, 0, 0, nullptr, 0);
  z_stream z = {};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  r_compressed.resize(deflateBound(&z, inflated.size()) + 72);
  z.next_in = inflated.data();
  z.avail_in = static_cast<uInt>(inflated.size());
  z.next_out = r_compressed.data();
  z.avail_out = static_cast<uInt>(r_compressed.size());
  const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
  r_compressed.resize(z.total_out);
  deflateEnd(&z);
  // The packaging tool's tail, or one of 4 to 67 bytes.
  const size_t tail = (options >> 4) == 0 ? 5 + (4 - (z.total_out + 5) % 4) % 4 : options >> 2;
  r_compressed.resize(r_compressed.size() + tail, 0);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = QdInitialize();
  if (!started || size == 0 || size > (1 << 16)) return 0;
  std::vector<uint8_t> built;
  const uint8_t *capsule = data + 1;
  size_t capsule_size = size - 1;
  if ((data[0] & kRaw) == 0) {
    if (!Build(data, size, built)) return 0;
    capsule = built.data();
    capsule_size = built.size();
  }
  std::vector<QdProjectSection> sections;
  const char *failure = nullptr;
  if (QdProjectCapsuleReadMemory(capsule, capsule_size, &sections, &failure))
    QdProjectLoadSections(sections, kAccepting, &failure);
  QdCapsule *reader = nullptr;
  if (QdCapsuleCreate(Walk, nullptr, &reader)) {
    QdCapsuleAddMemory(reader, capsule, capsule_size, true);
    QdCapsuleFill(reader);
    QdCapsuleDestroy(reader);
  }
  QdErrorReset();
  return 0;
}
