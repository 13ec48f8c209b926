// Builds project capsules: the prologue, the given sections, the MD5 checksum of everything
// before it and the end section, raw-deflated and followed by the zero tail; and the section
// images that carry a capsule or a payload archive inside the engine program.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct QdCapsuleWriterSection {
  uint32_t type;
  std::vector<uint8_t> body;
};

// The inflated bytes of a capsule with the given sections between prologue and checksum.
std::vector<uint8_t> QdCapsuleBuildInflated(const std::vector<QdCapsuleWriterSection> &sections);
// Compresses inflated capsule bytes: raw deflate, a 5-byte zero tail, zero padding to a
// multiple of 4.
bool QdCapsuleCompress(const std::vector<uint8_t> &inflated, std::vector<uint8_t> *r_compressed);
// The ".project" section image: the total length (counting its own 4 bytes), then the data.
std::vector<uint8_t> QdCapsuleSectionImage(const std::vector<uint8_t> &compressed);
// The ".project" section that sends the reader to the "%@.dat" file beside the program.
std::vector<uint8_t> QdCapsuleFileSectionImage();
// The ".payload" section image: the length L of the archive plus 4, the archive, 4 spare bytes.
std::vector<uint8_t> QdPayloadSectionImage(const std::vector<uint8_t> &archive);

// A platform module the installer carries: its file name and bytes.
struct QdCapsuleWriterModule {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The ".modules" section image (the module files one after another) and the capsule section
// that lists them with their places and SHA-256 digests.
void QdCarriedModulesBuild(const std::vector<QdCapsuleWriterModule> &modules,
                           std::vector<uint8_t> *r_image, QdCapsuleWriterSection *r_table);
