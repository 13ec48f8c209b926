// Arbitrary bytes through the netpbm loader and as a netpbm mask: the first byte splits the rest
// into a picture and its mask stream, as an import of a picture with a mask reads them.
#include "fuzz/image_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  qd_image_fuzz::AddMemoryLimits(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (size == 0) return 0;
  size_t split = 1 + (size - 1) * bytes[0] / 256;
  qd_image_fuzz::Run(bytes + 1, split - 1, kQdImageFormatNetpbm);
  QdFileHandle *mask_stream = QdMemoryFileHandleCreateWithBuffer(bytes + split, size - split);
  QdImageBitmap *mask;
  if (QdImageLoadNetpbmMask(mask_stream, &mask)) {
    qd_image_fuzz::WriteAgain(mask);
    QdImageBitmapDestroy(mask);
  }
  QdOsCloseFile(mask_stream);
  return 0;
}
