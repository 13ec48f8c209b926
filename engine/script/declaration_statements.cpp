// The declaration statements' parse: names, and for locals and constants the one token that
// is the declared value.
#include "engine/script/declaration_statements.h"

#include "engine/script/expression_parser.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"
#include "engine/script/var_ref.h"

namespace {

// Parsing does the declaring here: names go straight into the tables of the handler being parsed
// or, outside one, of the handler list. Both parse methods loop over a comma-separated list,
// checking each name against what is already declared and registering it before AfterName decides
// whether another follows. A failure therefore ends the statement with the earlier names of the
// list already registered. A value is a single token, with SignedNumber joining a leading sign to
// its number.
enum : uint16_t {
  kErrorConstantValue = 56,
  kErrorConstantNoValue = 57,
  kErrorGlobalName = 148,
  kErrorLocalValue = 218,
  kErrorBadName = 219,
  kErrorDeclared = 220,
  kErrorJunk = 399,
  kErrorGlobalKnown = 555,
};

// The handler's scope is asked first and the list only when no handler is being parsed. A found
// reference belongs to the caller, who deletes it; with neither scope r_reference is left
// untouched, so callers start it at null.
QdParseStatus FindVariable(QdScriptPoint &point, QdNameRef name, QdVarRef *&r_reference) {
  if (point.getHandler() != nullptr) return point.getHandler()->findVariable(name, r_reference);
  if (point.getHandlerList() != nullptr)
    return point.getHandlerList()->findVariable(name, false, r_reference);
  return kQdParseStatusNoMatch;
}

// After a declared name: "," goes on, a line end or the end of the text completes.
QdParseStatus AfterName(QdScriptPoint &point, bool &r_more) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  r_more = false;
  // Line and text ends arrive as a status, not as a token class, so they are tested before the
  // class is looked at.
  if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
    return kQdParseStatusNormal;
  if (status == kQdParseStatusNormal && token_class == kQdTokenClassComma) {
    r_more = true;
    return kQdParseStatusNormal;
  }
  // Two names without a comma, as in "global a b", end up here with 399.
  return QdParseFail(point, kErrorJunk);
}

// The text of a number token, with a sign joined to it.
QdAutoRef<QdValueRef> SignedNumber(QdScriptPoint &point, bool negative) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassNumeric)
    return {};
  QdStringRef digits = point.getTokenString();
  if (!negative) return QdAutoRef<QdValueRef>::Retained(digits);
  QdAutoRef<QdStringRef> text;
  if (!QdStringFormat(&text, "-%@", digits)) return {};
  return QdAutoRef<QdValueRef>(text.take());
}

}  // namespace

QdParseStatus QdGlobalStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    // Reached for a bare "global" and after a trailing comma: a line end where a name could stand
    // is accepted.
    if (status == kQdParseStatusEndOfLine) return kQdParseStatusNormal;
    if (status != kQdParseStatusNormal || !QdParseIsPlainName(point, token_class))
      return QdParseFail(point, kErrorGlobalName);
    QdNameRef name = point.getTokenName();
    QdVarRef *known = nullptr;
    if (FindVariable(point, name, known) == kQdParseStatusNormal) {
      delete known;
      // Declaring a known name again is an error only while gExplicitVariables is set; otherwise
      // it goes on to addGlobal like a new one.
      if (gExplicitVariables) return QdParseFail(point, kErrorGlobalKnown);
    }
    bool added = point.getHandler() != nullptr ? point.getHandler()->addGlobal(name)
                 : point.getHandlerList() != nullptr ? point.getHandlerList()->addGlobal(name)
                                                     : false;
    if (!added) return QdParseFail(point, kErrorGlobalName);
    bool more;
    if (AfterName(point, more) != kQdParseStatusNormal) return kQdParseStatusError;
    if (!more) return kQdParseStatusNormal;
  }
}

QdParseStatus QdLocalStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdHandler *handler = point.getHandler();
  QdHandlerList *list = point.getHandlerList();
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine) return kQdParseStatusNormal;
    if (status != kQdParseStatusNormal || !QdParseIsPlainName(point, token_class))
      return QdParseFail(point, kErrorBadName);
    QdAutoRef<QdNameRef> name = QdAutoRef<QdNameRef>::Retained(point.getTokenName());
    // "it", in whatever case, skips the duplicate check, so declaring it is not refused as already
    // known.
    if (!QdNameIsEqualToCaseless(name, QdNAME("it"))) {
      bool found;
      if (isConstant_) {
        QdExpression *literal = nullptr;
        // Constants are compared with constants only, and locals with variables only. The literal
        // handed back just proves the name is taken, so it is deleted at once.
        found = handler != nullptr ? handler->findConstant(name, literal)
                                   : list != nullptr && list->findConstant(name, literal);
        delete literal;
      } else {
        QdVarRef *known = nullptr;
        found = FindVariable(point, name, known) == kQdParseStatusNormal;
        delete known;
      }
      if (found) return QdParseFail(point, kErrorDeclared);
    }
    uint16_t bad_value = isConstant_ ? kErrorConstantValue : kErrorLocalValue;
    QdAutoRef<QdValueRef> value;
    // Skipping the operator is what tells "local x" from "local x = 5"; the flag is needed later
    // because the value alone stays null in the first case.
    bool assigned = point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, 20) ==
                    kQdParseStatusNormal;
    if (assigned) {
      if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, bad_value);
      if (token_class == kQdTokenClassMinus || point.tokenIs("+")) {
        value = SignedNumber(point, token_class == kQdTokenClassMinus);
        if (!value) return QdParseFail(point, bad_value);
      } else {
        // With explicit variables a bare word is not taken as its own text unless it is a constant
        // value token.
        if (gExplicitVariables && token_class == kQdTokenClassIdentifier &&
            !point.isConstantValueToken())
          return QdParseFail(point, bad_value);
        // Just this one token is the value. In "local x = 1 + 2" the value is 1 and AfterName then
        // rejects the "+" with 399.
        value = QdAutoRef<QdValueRef>::Retained(point.getTokenName());
      }
    } else if (isConstant_) {
      return QdParseFail(point, kErrorConstantNoValue);
    }
    if (isConstant_) {
      if (handler != nullptr) {
        handler->addConstant(name, value);
      } else if (list != nullptr) {
        list->addConstant(name, value);
      } else {
        return QdParseFail(point, kErrorBadName);
      }
    } else {
      QdVarRef *reference = nullptr;
      QdParseStatus declared =
          handler != nullptr ? handler->newLocal(name, value, reference)
          : list != nullptr  ? list->newScriptLocal(name, value, reference, assigned)
                             : kQdParseStatusError;
      // Deleted before the status is tested, so that the failing path releases it too; null is
      // harmless.
      delete reference;
      if (declared != kQdParseStatusNormal) return QdParseFail(point, kErrorBadName);
    }
    bool more;
    if (AfterName(point, more) != kQdParseStatusNormal) return kQdParseStatusError;
    if (!more) return kQdParseStatusNormal;
  }
}
