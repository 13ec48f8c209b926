// The representation of a file name: "file:" and "binfile:" come off, internet URLs share the
// representation cached under the URL, and a relative name is taken from the stack's folder.
// The density variants of the name are the density library's, which replaces this definition
// where it is linked; this one is weak for that.
#include "engine/image/image_file_name.h"

#include <string.h>

#include "engine/image/image_rep.h"
#include "engine/object/object.h"

__attribute__((weak)) bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack,
                                                       QdImageRep **r_rep) {
  QdAutoRef<QdStringRef> path(QdStringRef(QdValueRetain(name)));
  for (const char *prefix : {"file:", "binfile:"}) {
    if (QdStringBeginsWithCString(path, prefix, kQdStringOptionCompareCaseless)) {
      QdAutoRef<QdStringRef> rest;
      const uint32_t skip = uint32_t(strlen(prefix));
      if (!QdStringCopySubstring(path, QdRangeMake(skip, QdStringGetLength(path) - skip), &rest))
        return false;
      path = rest;
      break;
    }
  }
  if (QdUrlIsInternetUrl(path)) return QdImageRepGetReferenced(path, r_rep);
  QdAutoRef<QdStringRef> resolved;
  if (!QdPathIsAbsolute(path) && stack != nullptr && stack->resolveRelativePath(path, &resolved))
    path = resolved;
  if (QdSecureAllowsDisk() && !QdOsFileExists(path, 1)) return false;
  return QdImageRepGetReferenced(path, r_rep);
}
