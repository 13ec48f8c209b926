// Arbitrary bytes through the XWD loader: no input may crash, trip a sanitizer or make a
// picture past the lowered limits; what decodes is written again.
#include "fuzz/image_fuzz_support.h"

QD_IMAGE_FUZZ_TARGET(kQdImageFormatXwd)
