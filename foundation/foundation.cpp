// Foundation start-up and shutdown: each value module makes and frees its shared constants in
// a fixed order, because later modules build on the constants of earlier ones.
#include "foundation/api/array.h"
#include "foundation/api/data.h"
#include "foundation/api/locale.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/unicode.h"
#include "foundation/error.h"
#include "foundation/type_info.h"
#include "foundation/value.h"

// Start-up order (stop at the first failure): Unicode, values, strings, names, errors, type
// information, foreign values, numbers, arrays, lists, sets, data, records, locale, proper
// lists, streams, Java bridge, Objective-C bridge.
//
// Shutdown order: streams, proper lists, locale, records, data, sets, lists, arrays, numbers,
// foreign values, type information, errors, names, strings, Unicode, Java bridge, Objective-C
// bridge, values.

extern "C" {

bool QdInitialize(void) {
  if (!QdUnicodeInitialize()) return false;
  if (!QdValueInitialize()) return false;
  if (!QdStringInitialize()) return false;
  if (!QdNameInitialize()) return false;
  if (!QdErrorInitialize()) return false;
  if (!QdTypeInfoInitialize()) return false;
  if (!QdNumberInitialize()) return false;
  if (!QdArrayInitialize()) return false;
  if (!QdDataInitialize()) return false;
  if (!QdLocaleInitialize()) return false;
  return true;
}

void QdFinalize(void) {
  QdLocaleFinalize();
  QdDataFinalize();
  QdArrayFinalize();
  QdNumberFinalize();
  QdTypeInfoFinalize();
  QdErrorFinalize();
  QdNameFinalize();
  QdStringFinalize();
  QdUnicodeFinalize();
  QdValueFinalize();
}

}  // extern "C"
