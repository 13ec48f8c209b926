// The single-token test over the script tokenizer.
#include "engine/script/single_token.h"

#include "engine/script/script_error_list.h"
#include "engine/script/script_point.h"

bool QdStringIsSingleToken(QdStringRef string) {
  if (string == nullptr || QdStringIsEmpty(string)) return false;
  QdScriptPoint point;
  point.initFromString(string);
  // The lock is a count, so raising and lowering it by one leaves a hold taken by a caller intact.
  ++gErrorLock;
  QdParseStatus status = point.nextSkippingLineEnds();
  --gErrorLock;
  if (status != kQdParseStatusNormal) return false;
  QdStringRef token = point.getTokenString();
  // Comparing lengths shows whether anything surrounds the token: "foo bar" yields "foo", 3
  // against 7, so false.
  return token != nullptr && QdStringGetLength(token) == QdStringGetLength(string);
}
