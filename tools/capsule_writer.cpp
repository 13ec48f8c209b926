// The capsule writer, the mirror of the engine's capsule reader.
#include "tools/capsule_writer.h"

#include <string.h>

#include "engine/installer/installer.h"
#include "foundation/api/byte_order.h"
#include "tools/zip_writer.h"

namespace {

void AppendSection(std::vector<uint8_t> *out, uint32_t type, const uint8_t *body, uint32_t length) {
  uint8_t header[8];
  const uint32_t size = QdCapsuleEncodeSectionHeader(type, length, header);
  const size_t at = out->size();
  out->resize(at + size + length + (4 - length % 4) % 4, 0);
  memcpy(out->data() + at, header, size);
  if (length > 0) memcpy(out->data() + at + size, body, length);
}

// A little-endian u32, the bytes, then `spare` zero bytes.
std::vector<uint8_t> LengthPrefixed(const std::vector<uint8_t> &bytes, uint32_t length,
                                    size_t spare) {
  std::vector<uint8_t> out(4 + bytes.size() + spare, 0);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(length >> (8 * i));
  if (!bytes.empty()) memcpy(out.data() + 4, bytes.data(), bytes.size());
  return out;
}

}  // namespace

std::vector<uint8_t> QdCapsuleBuildInflated(const std::vector<QdCapsuleWriterSection> &sections) {
  std::vector<uint8_t> out;
  const uint8_t prologue[8] = {};
  AppendSection(&out, 1, prologue, sizeof prologue);
  for (const QdCapsuleWriterSection &section : sections)
    AppendSection(&out, section.type, section.body.data(),
                  static_cast<uint32_t>(section.body.size()));
  QdMd5Context context;
  QdMd5Init(&context);
  QdMd5Update(&context, out.data(), out.size());
  uint8_t digest[kQdMd5DigestSize];
  QdMd5Final(&context, digest);
  AppendSection(&out, 2, digest, sizeof digest);
  AppendSection(&out, 0, nullptr, 0);
  return out;
}

bool QdCapsuleCompress(const std::vector<uint8_t> &inflated, std::vector<uint8_t> *r_compressed) {
  if (!QdZipDeflate(inflated.data(), inflated.size(), 9, r_compressed)) return false;
  r_compressed->resize(r_compressed->size() + 5, 0);
  r_compressed->resize((r_compressed->size() + 3) / 4 * 4, 0);
  return true;
}

std::vector<uint8_t> QdCapsuleSectionImage(const std::vector<uint8_t> &compressed) {
  return LengthPrefixed(compressed, static_cast<uint32_t>(compressed.size() + 4), 0);
}

std::vector<uint8_t> QdCapsuleFileSectionImage() {
  return LengthPrefixed({}, 0x80000000u, 0);
}

std::vector<uint8_t> QdPayloadSectionImage(const std::vector<uint8_t> &archive) {
  return LengthPrefixed(archive, static_cast<uint32_t>(archive.size() + 4), 4);
}

void QdCarriedModulesBuild(const std::vector<QdCapsuleWriterModule> &modules,
                           std::vector<uint8_t> *r_image, QdCapsuleWriterSection *r_table) {
  r_image->clear();
  *r_table = {kQdProjectSectionCarriedModules, {}};
  std::vector<uint8_t> &table = r_table->body;
  for (const QdCapsuleWriterModule &module : modules) {
    table.push_back(static_cast<uint8_t>(module.name.size()));
    table.insert(table.end(), module.name.begin(), module.name.end());
    uint8_t place[16];
    QdWriteBE64(place, r_image->size());
    QdWriteBE64(place + 8, module.bytes.size());
    table.insert(table.end(), place, place + sizeof place);
    QdSha256Context context;
    QdSha256Init(&context);
    QdSha256Update(&context, module.bytes.data(), module.bytes.size());
    uint8_t digest[kQdSha256DigestSize];
    QdSha256Final(&context, digest);
    table.insert(table.end(), digest, digest + sizeof digest);
    r_image->insert(r_image->end(), module.bytes.begin(), module.bytes.end());
  }
}
