// Foundation start-up and shutdown: each value module makes and frees its shared constants in
// a fixed order, because later modules build on the constants of earlier ones.
#include "foundation/api/array.h"
#include "foundation/api/bridge.h"
#include "foundation/api/data.h"
#include "foundation/api/list.h"
#include "foundation/api/locale.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/record.h"
#include "foundation/api/set.h"
#include "foundation/api/stream.h"
#include "foundation/api/string.h"
#include "foundation/api/unicode.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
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
  if (!QdForeignInitialize()) return false;
  if (!QdNumberInitialize()) return false;
  if (!QdArrayInitialize()) return false;
  if (!QdListInitialize()) return false;
  if (!QdSetInitialize()) return false;
  if (!QdDataInitialize()) return false;
  if (!QdRecordInitialize()) return false;
  if (!QdLocaleInitialize()) return false;
  if (!QdProperListInitialize()) return false;
  if (!QdStreamInitialize()) return false;
  if (!QdJavaInitialize()) return false;
  if (!QdObjcInitialize()) return false;
  return true;
}

void QdFinalize(void) {
  QdStreamFinalize();
  QdProperListFinalize();
  QdLocaleFinalize();
  QdRecordFinalize();
  QdDataFinalize();
  QdSetFinalize();
  QdListFinalize();
  QdArrayFinalize();
  QdNumberFinalize();
  QdForeignFinalize();
  QdTypeInfoFinalize();
  QdErrorFinalize();
  QdNameFinalize();
  QdStringFinalize();
  QdUnicodeFinalize();
  QdJavaFinalize();
  QdObjcFinalize();
  QdValueFinalize();
}

}  // extern "C"
