// Arbitrary bytes sniffed and given to the loader the factory makes, as every picture the engine
// reads is: unrecognised data goes to the XWD loader.
#include "fuzz/image_fuzz_support.h"

QD_IMAGE_FUZZ_TARGET(qd_image_fuzz::kSniff)
