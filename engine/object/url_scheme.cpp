// The URL tests: a scheme prefix, or a bare word, and the internet schemes.
#include "engine/object/url_scheme.h"

#include "foundation/foundation.h"

namespace {

bool IsLetter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char16_t c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool QdUrlHasScheme(QdStringRef string) {
  const uint32_t length = QdStringGetLength(string);
  if (length == 0 || !IsLetter(QdStringGetCharAtIndex(string, 0))) return false;
  uint32_t i = 1;
  while (i < length && IsSchemeChar(QdStringGetCharAtIndex(string, i))) ++i;
  if (i == length) return true;
  // A one-letter scheme is a drive letter; a scheme needs something after its colon.
  return QdStringGetCharAtIndex(string, i) == ':' && i > 1 && i + 1 < length;
}

bool QdUrlIsInternetUrl(QdStringRef string) {
  for (const char *prefix : {"http://", "https://", "ftp://"}) {
    if (QdStringBeginsWithCString(string, prefix, kQdStringOptionCompareCaseless)) return true;
  }
  return false;
}
