// The stack-data test: fixed headers compared at the start of the text, then the script-only
// form read with the script tokenizer.
#include "engine/exec/stack_data.h"

#include "engine/script/script.h"

namespace {

bool BeginsWith(QdStringRef string, const char16_t *prefix, uint32_t length) {
  if (QdStringGetLength(string) < length) return false;
  for (uint32_t i = 0; i < length; ++i)
    if (QdStringGetCharAtIndex(string, i) != prefix[i]) return false;
  return true;
}

// "script", a quoted string, then the end of the line or of the text.
bool IsScriptOnlyStack(QdStringRef string) {
  QdScriptPoint point;
  point.initFromString(string);
  QdTokenClass token_class;
  ++gErrorLock;
  bool is_script = point.next(token_class) == kQdParseStatusNormal &&
                   token_class == kQdTokenClassIdentifier && point.tokenIs("script") &&
                   point.next(token_class) == kQdParseStatusNormal &&
                   token_class == kQdTokenClassQuote;
  QdParseStatus after = is_script ? point.next(token_class) : kQdParseStatusError;
  --gErrorLock;
  return after == kQdParseStatusEndOfLine || after == kQdParseStatusEndOfFile;
}

}  // namespace

bool QdExecInterfaceIsStackData(QdStringRef string) {
  // Only a header where a file starts marks stack data: a name or text that merely mentions
  // the header somewhere is not read as a stack.
  static const char16_t kTextHeader[] = u"# Quilldex ";
  if (BeginsWith(string, kTextHeader, 11)) return true;
  uint32_t length = QdStringGetLength(string);
  if (length > 8 && BeginsWith(string, u"QUAV", 4)) return true;
  if (length > 12 && BeginsWith(string, u"\u00EF\u00BB\u00BFscript \"", 11)) return true;
  return IsScriptOnlyStack(string);
}
