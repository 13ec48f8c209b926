// The rows of the unbuilt commands and functions and their two classes (see unbuilt_words.h).
#include "engine/syntax/unbuilt_words.h"

#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/syntax_template.h"

namespace {

constexpr uint16_t kParseErrorObject = 142;

}  // namespace

void QdSyntaxFailNotAvailable(QdExecContext &ctx, const char *operation) {
  QdAutoRef<QdStringRef> hint;
  if (!QdStringCreateWithCString(operation, &hint)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.throwError(kQdExecErrorNotAvailable, hint);
}

// The templates follow each command's syntax; "X" stands for the tail of the longer ones.
const QdUnbuiltCommandRow kQdUnbuiltCommands[] = {
    {kQdCommandIdDomenu, "domenu", "E", 85, kQdUnbuiltFails},
    {kQdCommandIdResolve, "resolve", "image [ id ] E relative/rel [ to ] C", 534, kQdUnbuiltFails},
};
const uint32_t kQdUnbuiltCommandCount = sizeof kQdUnbuiltCommands / sizeof kQdUnbuiltCommands[0];

// Functions that ask about the cached URLs answer empty, as with nothing cached.
const QdUnbuiltFunctionRow kQdUnbuiltFunctions[] = {
    {kQdFunctionIdCachedurls, "cachedurls", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {kQdFunctionIdDnsservers, "dnsservers", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {kQdFunctionIdQdencrypt, "qdencrypt", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {kQdFunctionIdMatrixmultiply, "matrixmultiply", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {kQdFunctionIdUrlstatus, "urlstatus", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {kQdFunctionIdVectordotproduct, "vectordotproduct", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
};
const uint32_t kQdUnbuiltFunctionCount =
    sizeof kQdUnbuiltFunctions / sizeof kQdUnbuiltFunctions[0];

namespace {

// A word whose answer is to fail stops with the error naming it, at its place; true when it did.
bool FailedAsUnbuilt(QdExecContext &ctx, QdUnbuiltAnswer answer, const char *word, uint16_t line,
                     uint16_t column) {
  if (answer != kQdUnbuiltFails) return false;
  ctx.setLineAndColumn(line, column);
  QdSyntaxFailNotAvailable(ctx, word);
  return true;
}

class QdUnbuiltStatement : public QdStatement {
 public:
  explicit QdUnbuiltStatement(const QdUnbuiltCommandRow &row) : row_(row) {}

  QdParseStatus parse(QdScriptPoint &point) override {
    return QdSyntaxTemplateParse(*this, point, row_.syntax, row_.parseCode, operands_);
  }

  void exec(QdExecContext &ctx) override {
    if (FailedAsUnbuilt(ctx, row_.answer, row_.word, line, column)) return;
    if (row_.answer == kQdUnbuiltNotSupported) QdResultSetCString("not supported");
  }

 private:
  const QdUnbuiltCommandRow &row_;
  QdSyntaxOperands operands_;
};

class QdUnbuiltFunction : public QdExpression {
 public:
  explicit QdUnbuiltFunction(const QdUnbuiltFunctionRow &row) : row_(row) {}
  ~QdUnbuiltFunction() override {
    QdExpressionDeleteAll(params_, 7);
    QdParameterListDelete(chain_);
  }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    QdParseStatus status = parseByRule(point, the_form);
    if (status != kQdParseStatusNormal && row_.parseCode != 0)
      gParseErrors->addAt(row_.parseCode, line, column);
    return status;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    if (FailedAsUnbuilt(ctx, row_.answer, row_.word, line, column)) return;
    QdStringRef answer =
        row_.answer == kQdUnbuiltNotSupported ? QdSTR("not supported") : kQdEmptyString;
    QdExecValueSetValueRef(r_value, QdValueRetain(answer));
  }

 private:
  QdParseStatus parseByRule(QdScriptPoint &point, bool the_form) {
    switch (row_.rule) {
      case kQdUnbuiltRuleNone:
        return QdFunctionParseNoParameters(*this, point, the_form);
      case kQdUnbuiltRuleOptional:
        return parseOptionalParameter(point, the_form, params_[0]);
      case kQdUnbuiltRuleOne:
        return parseOneParameter(point, the_form, params_[0]);
      case kQdUnbuiltRuleOneOrTwo:
        return parseOneOrTwoParameters(point, the_form, params_[0], params_[1]);
      case kQdUnbuiltRuleList:
        return parseParameterChain(point, chain_);
      case kQdUnbuiltRuleObject:
        return parseObject(point, the_form);
    }
    return kQdParseStatusError;
  }

  // "of" and a chunk; in the-form nothing; else "(" with an optional chunk and ")".
  QdParseStatus parseObject(QdScriptPoint &point, bool the_form) {
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 0) == kQdParseStatusNormal)
      return parseChunk(point);
    if (the_form) return kQdParseStatusNormal;
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBeginGroup, 0) !=
        kQdParseStatusNormal)
      return QdParseFail(point, kQdParseErrorNoOpenParen);
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeEndGroup, 0) ==
        kQdParseStatusNormal)
      return kQdParseStatusNormal;
    if (parseChunk(point) != kQdParseStatusNormal) return kQdParseStatusError;
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeEndGroup, 0) !=
        kQdParseStatusNormal)
      return QdParseFail(point, kQdParseErrorTooManyParameters);
    return kQdParseStatusNormal;
  }

  QdParseStatus parseChunk(QdScriptPoint &point) {
    QdChunk *chunk = new QdChunk(false);
    params_[0] = chunk;
    if (chunk->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorObject);
    return kQdParseStatusNormal;
  }

  const QdUnbuiltFunctionRow &row_;
  QdExpression *params_[7] = {};
  QdParameter *chain_ = nullptr;
};

template <typename Row>
const Row *FindRow(const Row *rows, uint32_t count, uint16_t id) {
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

QdStatement *MakeUnbuiltStatement(QdCommandId id) {
  const QdUnbuiltCommandRow *row = FindRow(kQdUnbuiltCommands, kQdUnbuiltCommandCount, id);
  return row != nullptr ? new QdUnbuiltStatement(*row) : new QdStatement;
}

QdExpression *MakeUnbuiltFunction(QdFunctionId id) {
  const QdUnbuiltFunctionRow *row = FindRow(kQdUnbuiltFunctions, kQdUnbuiltFunctionCount, id);
  return row != nullptr ? new QdUnbuiltFunction(*row) : nullptr;
}

}  // namespace

void QdSyntaxRegisterUnbuiltWords() {
  for (uint32_t i = 0; i < kQdUnbuiltCommandCount; ++i)
    QdSyntaxRegisterPlaceholderStatement(kQdUnbuiltCommands[i].id, MakeUnbuiltStatement);
  for (uint32_t i = 0; i < kQdUnbuiltFunctionCount; ++i)
    QdSyntaxRegisterPlaceholderFunction(kQdUnbuiltFunctions[i].id, MakeUnbuiltFunction);
}
