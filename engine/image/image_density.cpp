// Density variants of image files and the names that lead to them. A file name splits into a
// base, an optional density suffix and an extension; each density of the table has a canonical
// suffix, under which its variant is cached whatever suffix its file carries. No file is looked
// at while disk access is denied.
#include "engine/image/image_density.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"
#include "vm/canvas/canvas.h"

namespace {

// The first suffix of a row is formatted into file names without a null test, so each row must
// have one; the second may be null.
struct DensityRow {
  float density;
  const char *suffixes[2];  // canonical first; null ends
};

// The densities are all exact in binary floating point, which lets the lookup compare them with
// ==. The empty suffix in the 1.0 row stands for a file named without a suffix.
constexpr DensityRow kDensities[] = {
    {0.25f, {"@ultra-low", nullptr}}, {0.5f, {"@extra-low", nullptr}},
    {0.75f, {"@low", nullptr}},       {1.0f, {"@medium", ""}},
    {1.5f, {"@high", nullptr}},       {2.0f, {"@extra-high", "@2x"}},
    {4.0f, {"@ultra-high", nullptr}},
};

bool FileExists(QdStringRef path) {
  return gSystemHost->allowsDisk() && QdOsFileExists(path, 1);
}

// Takes the half-open range [from, to). The caller must keep from <= to, since the unsigned length
// would wrap otherwise.
bool Substring(QdStringRef string, uint32_t from, uint32_t to, QdStringRef *r_part) {
  return QdStringCopySubstring(string, {from, to - from}, r_part);
}

// The density of a suffix ("@2x"), when the table has it.
bool SuffixDensity(QdStringRef name, uint32_t from, uint32_t to, float *r_density) {
  for (const DensityRow &row : kDensities)
    for (const char *suffix : row.suffixes) {
      // An empty suffix is passed over, so a plain name is not reported as carrying a density. The
      // comparison is case-sensitive.
      if (suffix == nullptr || suffix[0] == '\0' || strlen(suffix) != to - from) continue;
      bool same = true;
      for (uint32_t i = 0; same && i < to - from; ++i)
        same = QdStringGetCharAtIndex(name, from + i) == char16_t(uint8_t(suffix[i]));
      if (same) {
        *r_density = row.density;
        return true;
      }
    }
  return false;
}

// A hit is retained, so the caller owns a reference it must release; a miss leaves r_rep
// untouched.
bool FindCached(QdStringRef key, QdImageRep **r_rep) {
  QdCachedImageRep *cached;
  if (!QdImageRepCacheFind(key, &cached)) return false;
  *r_rep = QdImageRepRetain(cached);
  return true;
}

// Absolute means a leading slash or a colon as second character, as in "C:/pics/a.png". The length
// tests keep short and empty names from being read past their end.
bool IsAbsolute(QdStringRef name) {
  uint32_t length = QdStringGetLength(name);
  return (length > 0 && QdStringGetCharAtIndex(name, 0) == '/') ||
         (length > 1 && QdStringGetCharAtIndex(name, 1) == ':');
}

}  // namespace

QdDensityImageRep::QdDensityImageRep(QdStringRef key)
    : key(static_cast<QdStringRef>(QdValueRetain(key))) {}

QdDensityImageRep::~QdDensityImageRep() {
  for (uint32_t i = 0; i < variantCount; ++i) QdImageRepRelease(variants[i]);
  QdMemoryDeallocate(variants);
  QdMemoryDeallocate(densities);
  QdValueRelease(key);
}

// Takes its own reference to rep, so the caller still releases the one it holds. Each grown array
// is stored at once: if the second reallocation fails, the first pointer is still valid, and the
// unchanged count keeps the destructor off the unfilled slot.
bool QdDensityImageRep::appendVariant(QdImageRep *rep, float density) {
  void *grown_variants, *grown_densities;
  size_t count = size_t(variantCount) + 1;
  if (!QdMemoryReallocate(variants, count * sizeof(QdImageRep *), &grown_variants)) return false;
  variants = static_cast<QdImageRep **>(grown_variants);
  if (!QdMemoryReallocate(densities, count * sizeof(float), &grown_densities)) return false;
  densities = static_cast<float *>(grown_densities);
  variants[variantCount] = QdImageRepRetain(rep);
  densities[variantCount++] = density;
  return true;
}

// Picks the smallest density at or above the one asked for, or the largest there is when none
// reaches it, whatever the order of the list. With 0.5, 1 and 2, asking for 1.5 moves from 0.5 to
// 1 to 2 and gives 2; asking for 3 also gives 2. Fails when there are no variants.
bool QdDensityImageRep::chooseVariant(float density, uint32_t *r_index) const {
  if (variantCount == 0) return false;
  uint32_t best = 0;
  for (uint32_t v = 1; v < variantCount; ++v) {
    if (density > densities[best] && densities[v] > densities[best])
      best = v;
    else if (density < densities[best] && densities[v] < densities[best] && density <= densities[v])
      best = v;
  }
  *r_index = best;
  return true;
}

// Compression, frame count, durations and metadata are answered by the variant chosen for density
// 1, so they don't change with the density being drawn.
uint32_t QdDensityImageRep::getCompression() {
  uint32_t v;
  return chooseVariant(1.0f, &v) ? variants[v]->getCompression() : 0;
}

uint32_t QdDensityImageRep::getFrameCount() {
  uint32_t v;
  return chooseVariant(1.0f, &v) ? variants[v]->getFrameCount() : 0;
}

bool QdDensityImageRep::getFrameDuration(uint32_t index, uint32_t &r_duration) {
  uint32_t v;
  return chooseVariant(1.0f, &v) && variants[v]->getFrameDuration(index, r_duration);
}

bool QdDensityImageRep::getMetadata(QdImageMetadata &r_metadata) {
  uint32_t v;
  return chooseVariant(1.0f, &v) && variants[v]->getMetadata(r_metadata);
}

// The logical size is the pixel size divided by the variant's density: with a lone 2.0 variant of
// 200 by 100 pixels, the result is 100 by 50.
bool QdDensityImageRep::getGeometry(uint32_t &r_width, uint32_t &r_height) {
  uint32_t v, width, height;
  if (!chooseVariant(1.0f, &v) || !variants[v]->getGeometry(width, height)) return false;
  // A 1-pixel high-density variant still has a logical size.
  r_width = std::max(1u, uint32_t(float(width) / densities[v]));
  r_height = std::max(1u, uint32_t(float(height) / densities[v]));
  return true;
}

// One bitmap lock at a time: a second call fails until the first is unlocked. The chosen variant
// is remembered because unlocking is not told the density.
bool QdDensityImageRep::lockBitmapFrame(uint32_t index, float density, QdImageBitmap *&r_bitmap) {
  uint32_t v, width, height;
  if (bitmapLocked || !chooseVariant(density, &v) || !getGeometry(width, height)) return false;
  bool locked = variants[v]->lockBitmapFrame(index, density, r_bitmap);
  lockedVariant = v;
  bitmapLocked = locked;
  return locked;
}

void QdDensityImageRep::unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) {
  if (!bitmapLocked) return;
  variants[lockedVariant]->unlockBitmapFrame(index, bitmap);
  bitmapLocked = false;
}

// Unlike the bitmap lock this keeps no state here, so several frames may be out at once.
bool QdDensityImageRep::lockImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) {
  uint32_t v, width, height;
  if (!chooseVariant(density, &v) || !getGeometry(width, height) ||
      !variants[v]->lockImageFrame(index, density, r_frame))
    return false;
  // The scales are image pixels per logical pixel, replacing what the variant set. A
  // 200-pixel-wide image for a logical width of 100 gives 2. The divisors are at least 1 because
  // getGeometry clamps them.
  r_frame.xScale = float(QdGImageGetWidth(r_frame.image)) / float(width);
  r_frame.yScale = float(QdGImageGetHeight(r_frame.image)) / float(height);
  return true;
}

void QdDensityImageRep::unlockImageFrame(uint32_t, QdImageGFrame &frame) {
  QdGImageRelease(frame.image);
  frame.image = nullptr;
}

bool QdImageSplitFileName(QdStringRef name, QdStringRef *r_base, QdStringRef *r_extension,
                          bool *r_has_density, float *r_density) {
  uint32_t length = QdStringGetLength(name);
  if (length == 0) return false;
  uint32_t start = 0, end = length;
  for (uint32_t i = length; i-- > 0;)
    if (QdStringGetCharAtIndex(name, i) == '/') {
      start = i + 1;
      break;
    }
  // The extension starts at the first dot after the last slash, so "a.tar.gz" has the extension
  // ".tar.gz" and dots in folder names don't count. Without a dot it is empty.
  for (uint32_t i = start; i < length; ++i)
    if (QdStringGetCharAtIndex(name, i) == '.') {
      end = i;
      break;
    }
  uint32_t at = end, base_end = end;
  for (uint32_t i = end; i-- > start;)
    if (QdStringGetCharAtIndex(name, i) == '@') {
      at = i;
      break;
    }
  float density = 1.0f;
  bool has_density = at < end && SuffixDensity(name, at, end, &density);
  if (has_density) base_end = at;
  QdAutoRef<QdStringRef> base, extension;
  if (!Substring(name, 0, base_end, &base) || !Substring(name, end, length, &extension))
    return false;
  *r_base = base.take();
  *r_extension = extension.take();
  *r_has_density = has_density;
  *r_density = has_density ? density : 1.0f;
  return true;
}

// Success with a null r_rep means that no file exists for this density; false means a density
// outside the table or a failed step. Callers must test both.
bool QdImageFindDensityVariant(QdStringRef base, QdStringRef extension, float density,
                               QdImageRep **r_rep) {
  const DensityRow *row = nullptr;
  for (const DensityRow &candidate : kDensities)
    if (candidate.density == density) row = &candidate;
  if (row == nullptr) return false;
  *r_rep = nullptr;
  QdAutoRef<QdStringRef> canonical;
  if (!QdStringFormat(&canonical, "%@%s%@", base, row->suffixes[0], extension)) return false;
  // The cache is asked before the disk, so a variant already loaded is found even while disk
  // access is denied.
  if (FindCached(canonical, r_rep)) return true;
  if (FileExists(canonical)) return QdImageRepCreateReferenced(canonical, canonical, r_rep);
  for (uint32_t i = 1; i < 2 && row->suffixes[i] != nullptr; ++i) {
    QdAutoRef<QdStringRef> path;
    if (!QdStringFormat(&path, "%@%s%@", base, row->suffixes[i], extension)) return false;
    if (FileExists(path)) return QdImageRepCreateReferenced(path, canonical, r_rep);
  }
  return true;
}

// On success the caller owns the list and a reference to each representation in it, given back
// with QdImageDensityVariantsRelease. Finding no variant at all counts as failure.
bool QdImageFindDensityVariants(QdStringRef base, QdStringRef extension,
                                QdImageDensityVariant **r_list, uint32_t *r_count) {
  constexpr uint32_t kRows = sizeof kDensities / sizeof kDensities[0];
  void *block;
  if (!QdMemoryAllocate(kRows * sizeof(QdImageDensityVariant), &block)) return false;
  auto *list = static_cast<QdImageDensityVariant *>(block);
  uint32_t count = 0;
  for (const DensityRow &row : kDensities) {
    QdImageRep *rep = nullptr;
    if (!QdImageFindDensityVariant(base, extension, row.density, &rep)) {
      QdImageDensityVariantsRelease(list, count);
      return false;
    }
    if (rep != nullptr) list[count++] = {rep, row.density};
  }
  if (count == 0) {
    QdMemoryDeallocate(list);
    return false;
  }
  *r_list = list;
  *r_count = count;
  return true;
}

void QdImageDensityVariantsRelease(QdImageDensityVariant *list, uint32_t count) {
  if (list == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) QdImageRepRelease(list[i].rep);
  QdMemoryDeallocate(list);
}

// The new representation retains the variants itself, so the list remains the caller's to release,
// whether this succeeds or not.
bool QdImageRepCreateDensityMapped(QdStringRef key, const QdImageDensityVariant *list,
                                   uint32_t count, QdImageRep **r_rep) {
  auto *rep = new QdDensityImageRep(key);
  for (uint32_t i = 0; i < count; ++i)
    if (!rep->appendVariant(list[i].rep, list[i].density)) {
      QdImageRepRelease(rep);
      return false;
    }
  QdImageRepCacheAdd(rep);
  *r_rep = rep;
  return true;
}

bool QdImageRepCreateForFile(QdStringRef name, QdImageRep **r_rep) {
  QdAutoRef<QdStringRef> base, extension;
  bool has_density;
  float density;
  if (!QdImageSplitFileName(name, &base, &extension, &has_density, &density)) return false;
  // A name with a density suffix leads to that one variant, not to a mapped set, and may succeed
  // with a null r_rep when its file is missing.
  if (has_density) return QdImageFindDensityVariant(base, extension, density, r_rep);
  if (FindCached(name, r_rep)) return true;
  QdImageDensityVariant *list;
  uint32_t count;
  if (!QdImageFindDensityVariants(base, extension, &list, &count)) return false;
  // Cached under the full name without a suffix, which is the key the lookup above tries first on
  // the next request.
  bool made = QdImageRepCreateDensityMapped(name, list, count, r_rep);
  QdImageDensityVariantsRelease(list, count);
  return made;
}

bool QdImageRepResolveInStack(QdStringRef name, QdStack *stack, QdImageRep **r_rep) {
  if (IsAbsolute(name)) return QdImageRepCreateForFile(name, r_rep);
  *r_rep = nullptr;
  if (stack != nullptr) {
    QdAutoRef<QdStringRef> resolved;
    if (!stack->resolveRelativePath(name, &resolved)) return false;
    // A file missing beside the stack lets the search go on to the current folder, but one that
    // exists and can't be loaded ends it with failure.
    if (FileExists(resolved) && !QdImageRepCreateForFile(resolved, r_rep)) return false;
  }
  if (*r_rep != nullptr) return true;
  QdAutoRef<QdStringRef> current;
  return QdOsResolvePath(name, &current) && QdImageRepCreateForFile(current, r_rep);
}

// At most one prefix is dropped, ignoring case: "file:/pics/a.png" becomes "/pics/a.png". The URL
// test then looks at what is left, and URLs skip the density search.
bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack, QdImageRep **r_rep) {
  QdAutoRef<QdStringRef> stripped = QdAutoRef<QdStringRef>::Retained(name);
  uint32_t length = QdStringGetLength(name);
  for (const char *prefix : {"file:", "binfile:"})
    if (QdStringBeginsWithCString(name, prefix, kQdStringOptionCompareCaseless)) {
      uint32_t drop = uint32_t(strlen(prefix));
      if (!Substring(name, drop, length, &stripped)) return false;
      break;
    }
  for (const char *scheme : {"http://", "https://", "ftp://"})
    if (QdStringBeginsWithCString(stripped, scheme, kQdStringOptionCompareCaseless))
      return QdImageRepGetReferenced(stripped, r_rep);
  return QdImageRepResolveInStack(stripped, stack, r_rep);
}

// The name goes straight to the file search, so prefixes and URLs get no special treatment here,
// while density variants still apply.
bool QdImageRepCreateForResourceFile(QdStringRef name, QdImageRep **r_rep) {
  QdAutoRef<QdStringRef> folder, path;
  return gCanvasPathServices->copyResourcesFolder(&folder) &&
         QdCanvasJoinResourcePath(folder, name, &path) && QdImageRepCreateForFile(path, r_rep);
}
