// A handler's own parse: its name, key parameter and parameters on the header line, the
// implicit local "it", then its statements up to "end" and its name.
#include "engine/script/handler.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"

namespace {

// Parses one handler from its header line to its closing name, filling in the handler object as it
// goes. The script point supplies the tokens and carries the current handler into the body, whose
// statements QdParseStatementBlock reads. Order matters: the name, parameters and implicit local
// are declared before the body is parsed. A failure returns at once and leaves the handler partly
// filled.
enum : uint16_t {
  kErrorStatement = 166,
  kErrorEndName = 167,
  kErrorEndOfText = 168,
  kErrorBadName = 169,
  kErrorBadParameter = 170,
  kErrorNoBody = 171,
  kErrorBadToken = 173,
  kErrorEndWithoutName = 174,
  kErrorNoName = 175,
  kErrorClause = 176,
  kErrorDuplicateParameter = 493,
};

}  // namespace

QdParseStatus QdHandler::parse(QdScriptPoint &point, bool is_property_handler) {
  firstLine = point.getLine();
  handlerList_ = point.getHandlerList();
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorNoName);
  const QdKeywordEntry *row;
  // row is read only when the lookup succeeded. Command and function keywords cannot name a
  // handler, except "log", which scripts may define.
  bool command_word = point.lookup(kQdKeywordTableCommands, row) == kQdParseStatusNormal &&
                      row->type == kQdSymbolTypeCommand && !point.tokenIs("log");
  bool function_word = point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
                       row->type == kQdSymbolTypeFunction;
  if (token_class != kQdTokenClassIdentifier || command_word || function_word)
    return QdParseFail(point, kErrorBadName);
  setName(point.getTokenName());

  QdParseStatus status = point.next(token_class);
  // Only property handlers take a bracketed key. It is declared before the loop below and so is
  // the first parameter.
  if (is_property_handler && status == kQdParseStatusNormal &&
      token_class == kQdTokenClassOpenBracket) {
    if (point.next(token_class) != kQdParseStatusNormal || !QdParseIsPlainName(point, token_class) ||
        !declareParameter(point.getTokenName(), false))
      return QdParseFail(point, kErrorBadParameter);
    if (point.next(token_class) != kQdParseStatusNormal ||
        token_class != kQdTokenClassCloseBracket)
      return QdParseFail(point, kErrorBadParameter);
    // QdHandler::exec reads this: without it, a getprop or setprop handler skips the first
    // argument passed, the key.
    hasKeyParam = true;
    status = point.next(token_class);
  }
  // Commas are passed over, and the loop ends when no further token comes on the line.
  while (status == kQdParseStatusNormal) {
    if (token_class != kQdTokenClassComma) {
      QdStringRef text = point.getTokenString();
      bool by_reference = QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == '@';
      QdAutoRef<QdNameRef> name;
      // The mark may stand alone, as in "@ x", and then the name is the next token.
      bool separate_at = by_reference && QdStringGetLength(text) == 1;
      if (separate_at) {
        if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorBadParameter);
        text = point.getTokenString();
      }
      if (!QdParseIsPlainName(point, token_class)) return QdParseFail(point, kErrorBadParameter);
      if (by_reference && !separate_at) {
        QdAutoRef<QdStringRef> rest;
        // Drops the mark: "@count" has length 6, so the range starts at 1 with length 5 and gives
        // "count".
        if (!QdStringCopySubstring(text, QdRange{1, QdStringGetLength(text) - 1}, &rest) ||
            !QdNameCreate(rest, &name))
          return QdParseFail(point, kErrorBadParameter);
      } else {
        name = QdAutoRef<QdNameRef>::Retained(point.getTokenName());
      }
      if (!declareParameter(name, by_reference))
        return QdParseFail(point, kErrorDuplicateParameter);
    }
    status = point.next(token_class);
  }
  if (status == kQdParseStatusError) return QdParseFail(point, kErrorBadParameter);
  declareIt();
  if (status == kQdParseStatusEndOfFile || point.skipToEndOfLine() != kQdParseStatusNormal)
    return QdParseFail(point, kErrorNoBody);
  // Comes before the body, so its statements are parsed with this handler as the current one.
  point.setHandler(this);

  static const QdBlockErrors kErrors = {kErrorStatement, kErrorBadToken, kErrorBadToken,
                                        kErrorClause, kErrorBadToken};
  QdStatementChain chain;
  QdSymbolType clause;
  QdBlockOutcome outcome = QdParseStatementBlock(point, 0, kErrors, chain, clause);
  // Stored before the outcome is tested, so the handler has the statements read even when the
  // block failed.
  statements = chain.first;
  switch (outcome) {
    case kQdBlockEnd:
      break;
    case kQdBlockEndOfText:
      return QdParseFail(point, kErrorEndOfText);
    default:
      return kQdParseStatusError;
  }
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorEndWithoutName);
  // Case is ignored, so "end mouseup" closes a handler named mouseUp.
  if (!QdNameIsEqualToCaseless(point.getTokenName(), getName()))
    return QdParseFail(point, kErrorEndName);
  lastLine = point.getLine();
  point.skipToEndOfLine();
  return kQdParseStatusNormal;
}
