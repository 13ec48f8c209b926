// The assertion and unit-test modules, whose handlers are written in the language: their
// images, and the one shim of the assertion module, the string module's put-before it
// declares itself.
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/string.h"

extern "C" const uint8_t kQdStdlibAssertModuleImage[];
extern "C" const size_t kQdStdlibAssertModuleImageSize;
extern "C" const uint8_t kQdStdlibUnittestModuleImage[];
extern "C" const size_t kQdStdlibUnittestModuleImageSize;
extern "C" const uint8_t kQdStdlibUnittestImplModuleImage[];
extern "C" const size_t kQdStdlibUnittestImplModuleImageSize;

#define QD_ASSERT_HANDLERS(X) X(QdStringExecPutStringBefore)

namespace assert_module {
QD_STDLIB_DEFINE_MODULE("com.zortavel.assert", kQdStdlibAssertModuleImage, QD_ASSERT_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace assert_module

namespace unittest_module {
QD_STDLIB_DEFINE_MODULE_WITHOUT_SHIMS("com.zortavel.unittest", kQdStdlibUnittestModuleImage)
}  // namespace unittest_module

namespace unittest_impl_module {
QD_STDLIB_DEFINE_MODULE_WITHOUT_SHIMS("com.zortavel.unittest.__impl",
                                      kQdStdlibUnittestImplModuleImage)
}  // namespace unittest_impl_module
