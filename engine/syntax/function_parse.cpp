// The one-parameter parse template of the function classes (see function_parse.h).
#include "engine/syntax/function_parse.h"

#include "engine/script/script.h"

// Peeks at one token and puts it back, so that a keyword with nothing after it gets its own error;
// otherwise the node's parseOneParameter does the parsing, and its failure adds the caller's code.
QdParseStatus QdFunctionParseOneParameter(QdExpression &node, QdScriptPoint &point, bool the_form,
                                          uint16_t code, QdExpression *&r_param) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  point.backup();
  if (status == kQdParseStatusEndOfLine) {
    gParseErrors->addAtPoint(kQdParseErrorNoOf, point);
    return kQdParseStatusError;
  }
  if (node.parseOneParameter(point, the_form, r_param) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(code, point);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}
