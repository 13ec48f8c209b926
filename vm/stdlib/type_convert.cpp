// Text split into a list of strings, and a list of strings joined, of
// "com.zortavel.typeconvert". Both compare exactly.
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/type.h"

namespace {

// Called for each element, with the string list being built as the context. The type is checked
// before the append, so a number or a name raises the error instead of being turned into text.
bool AppendString(void *context, QdValueRef element) {
  if (QdValueGetTypeCode(element) != kQdValueTypeCodeString)
    return QdStdlibThrow("cannot combine list with non-string elements");
  return QdListAppend(static_cast<QdListRef>(context), element);
}

}  // namespace

extern "C" {

// Failure is signalled by a null result, not by a bool as in the handlers that fill an r_ pointer.
// The list variable is read only if the split succeeded, since it has no value before that.
QdProperListRef QdTypeConvertExecSplitStringByDelimiter(QdStringRef target, QdStringRef delimiter) {
  QdProperListRef list;
  return QdStringSplitByDelimiter(target, delimiter, kQdStringOptionCompareExact, &list) ? list
                                                                                         : nullptr;
}

// Joins in two stages: the strings are gathered in a list that knows the delimiter, then that list
// becomes one string. "a" and "b" with "," give "a,b".
QdStringRef QdTypeConvertExecCombineListWithDelimiter(QdProperListRef target,
                                                      QdStringRef delimiter) {
  QdListRef joined;
  if (!QdListCreateWithDelimiter(delimiter, &joined)) return nullptr;
  // One bad element fails the whole join. The strings gathered so far are released and no partial
  // text is returned.
  if (!QdProperListApply(target, AppendString, joined)) {
    QdValueRelease(joined);
    return nullptr;
  }
  QdStringRef text;
  // This call consumes the gathered list, so no release follows it.
  return QdListCopyAsStringAndRelease(joined, &text) ? text : nullptr;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibTypeConvertModuleImage[];
extern "C" const size_t kQdStdlibTypeConvertModuleImageSize;

#define QD_TYPE_CONVERT_HANDLERS(X)          \
  X(QdTypeConvertExecSplitStringByDelimiter) \
  X(QdTypeConvertExecCombineListWithDelimiter)

QD_STDLIB_DEFINE_MODULE("com.zortavel.typeconvert", kQdStdlibTypeConvertModuleImage,
                        QD_TYPE_CONVERT_HANDLERS, QdStdlibInitializeNothing,
                        QdStdlibFinalizeNothing)
