// Image files by name: the density suffixes a file's variants carry ("@2x", "@extra-high" ...),
// the density-mapped representation that gathers the variants of one name and hands out the
// one that best fits a drawing's density, and the resolution of a name written in a script
// against URL prefixes, the stack's folder, the current folder or the running extension
// module's resources.
#pragma once

#include <cstdint>

#include "engine/image/image_rep.h"

class QdStack;

struct QdImageDensityVariant {
  QdImageRep *rep;
  float density;
};

class QdDensityImageRep : public QdCachedImageRep {
 public:
  explicit QdDensityImageRep(QdStringRef key);
  ~QdDensityImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeReferenced; }
  uint32_t getCompression() override;
  uint32_t getFrameCount() override;
  bool getFrameDuration(uint32_t index, uint32_t &r_duration) override;
  bool getMetadata(QdImageMetadata &r_metadata) override;
  // One bitmap lock at a time: a second one before the unlock is refused, so each unlock goes
  // to the variant that lent its bitmap.
  bool lockBitmapFrame(uint32_t index, float density, QdImageBitmap *&r_bitmap) override;
  void unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) override;
  bool lockImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) override;
  void unlockImageFrame(uint32_t index, QdImageGFrame &frame) override;
  // The 1x variant's size over its density, at least 1 on each side.
  bool getGeometry(uint32_t &r_width, uint32_t &r_height) override;
  QdStringRef getSearchKey() override { return key; }
  uint64_t getFrameDataSize() override { return 0; }
  void flushFrames() override {}

  bool appendVariant(QdImageRep *rep, float density);
  // The smallest density at or above the wanted one, else the largest; false without variants.
  bool chooseVariant(float density, uint32_t *r_index) const;

  QdImageRep **variants = nullptr;
  float *densities = nullptr;
  uint32_t variantCount = 0;
  bool bitmapLocked = false;
  uint32_t lockedVariant = 0;
  QdStringRef key = nullptr;
};

// The name's base (before the density suffix, or before the extension), its extension (from the
// first "." of the last path component, with the "."), and its density when the suffix is one
// of the table's; false for the empty name. Outputs are new references.
bool QdImageSplitFileName(QdStringRef name, QdStringRef *r_base, QdStringRef *r_extension,
                          bool *r_has_density, float *r_density);
// True with no representation when no variant of that density exists.
bool QdImageFindDensityVariant(QdStringRef base, QdStringRef extension, float density,
                               QdImageRep **r_rep);
// Every variant that exists, in ascending density, in an array from QdMemoryAllocate holding one
// reference each; false when there is none.
bool QdImageFindDensityVariants(QdStringRef base, QdStringRef extension,
                                QdImageDensityVariant **r_list, uint32_t *r_count);
void QdImageDensityVariantsRelease(QdImageDensityVariant *list, uint32_t count);
bool QdImageRepCreateDensityMapped(QdStringRef key, const QdImageDensityVariant *list,
                                   uint32_t count, QdImageRep **r_rep);

// A name with a suffix gives that one file (true with no representation when it is missing);
// a plain name gives the density-mapped representation of its variants.
bool QdImageRepCreateForFile(QdStringRef name, QdImageRep **r_rep);
bool QdImageRepResolveInStack(QdStringRef name, QdStack *stack, QdImageRep **r_rep);
// The image control's file name: "file:" and "binfile:" are dropped, network URLs are fetched.
bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack, QdImageRep **r_rep);
bool QdImageRepCreateForResourceFile(QdStringRef name, QdImageRep **r_rep);
