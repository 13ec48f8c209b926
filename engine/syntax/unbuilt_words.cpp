// The rows of the unbuilt commands and functions and their two classes (see unbuilt_words.h).
#include "engine/syntax/unbuilt_words.h"

#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/syntax_template.h"

namespace {

constexpr uint16_t kParseErrorObject = 142;

}  // namespace

// The templates follow each command's syntax; "X" stands for the tail of the longer ones.
const QdUnbuiltCommandRow kQdUnbuiltCommands[] = {
    {32, "domenu", "E", 85, kQdUnbuiltFails},
    {40, "export", "X", 0, kQdUnbuiltFails},
    {53, "import", "X", 0, kQdUnbuiltFails},
    {77, "play", "X", 0, kQdUnbuiltFails},
    {81, "prepare", "X", 0, kQdUnbuiltFails},
    {82, "print", "X", 0, kQdUnbuiltFails},
    {88, "record", "{ pause | resume | [ sound ] [ file ] E }", 314, kQdUnbuiltFails},
    {96, "reply", "[ error/dialog/dialogs ] E [ with X ]", 343, kQdUnbuiltFails},
    {97, "request", "X", 345, kQdUnbuiltFails},
    {100, "resolve", "image [ id ] E relative/rel [ to ] C", 534, kQdUnbuiltFails},
    {134, "visual", "X", 0, kQdUnbuiltFails},
};
const uint32_t kQdUnbuiltCommandCount = sizeof kQdUnbuiltCommands / sizeof kQdUnbuiltCommands[0];

// Functions that ask the display for the mouse, the keys, the selection or found text answer
// empty, as with nothing clicked, pressed, selected or found.
const QdUnbuiltFunctionRow kQdUnbuiltFunctions[] = {
    {20, "cachedurls", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {26, "clickchar", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {27, "clickcharchunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {28, "clickchunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {29, "clickfield", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {30, "clickh", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {31, "clickline", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {32, "clickloc", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {33, "clickstack", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {34, "clicktext", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {35, "clickv", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {36, "clipboard", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {39, "colornames", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {56, "dnsservers", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {57, "dragdestination", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {58, "dragsource", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {61, "dropchunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {62, "qdencrypt", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {71, "flushevents", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {73, "focusedobject", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {74, "fontlanguage", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {75, "fontnames", kQdUnbuiltRuleOptional, 0, kQdUnbuiltFails},
    {76, "fontsizes", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {77, "fontstyles", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {79, "foundchunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {80, "foundfield", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {81, "foundline", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {82, "foundloc", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {83, "foundtext", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {89, "globalloc", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {99, "intersect", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {104, "keysdown", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {110, "localloc", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {120, "matrixmultiply", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {132, "mouse", kQdUnbuiltRuleOptional, 0, kQdUnbuiltFails},
    {133, "mousechar", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {134, "mousecharchunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {135, "mousechunk", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {136, "mouseclick", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {137, "mousecolor", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {138, "mousecontrol", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {139, "mouseh", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {140, "mouseline", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {141, "mouseloc", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {142, "mousestack", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {143, "mousetext", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {144, "mousev", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {145, "movies", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {146, "movingcontrols", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {172, "qteffects", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {173, "qtversion", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {176, "recordcompressiontypes", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {177, "recordformats", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {178, "recordloudness", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {183, "screencolors", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {184, "screendepth", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {185, "screenloc", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {186, "screenname", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {193, "selectedbutton", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {194, "selectedchunk", kQdUnbuiltRuleObject, 0, kQdUnbuiltNothing},
    {195, "selectedfield", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {196, "selectedimage", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {197, "selectedline", kQdUnbuiltRuleObject, 0, kQdUnbuiltNothing},
    {198, "selectedloc", kQdUnbuiltRuleObject, 0, kQdUnbuiltNothing},
    {199, "selectedtext", kQdUnbuiltRuleObject, 0, kQdUnbuiltNothing},
    {200, "selectedobject", kQdUnbuiltRuleNone, 141, kQdUnbuiltNothing},
    {210, "sound", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {242, "currentwindow", kQdUnbuiltRuleNone, 141, kQdUnbuiltFails},
    {251, "urlstatus", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {268, "controlatloc", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {269, "controlatscreenloc", kQdUnbuiltRuleOne, 0, kQdUnbuiltFails},
    {271, "measuretext", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {272, "measureunicodetext", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
    {275, "vectordotproduct", kQdUnbuiltRuleList, 0, kQdUnbuiltFails},
};
const uint32_t kQdUnbuiltFunctionCount =
    sizeof kQdUnbuiltFunctions / sizeof kQdUnbuiltFunctions[0];

namespace {

// The word goes into the error as its hint, so a report names what is missing.
void FailNamingWord(QdExecContext &ctx, uint16_t line, uint16_t column, const char *word) {
  QdAutoRef<QdStringRef> hint;
  if (!QdStringCreateWithCString(word, &hint)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setLineAndColumn(line, column);
  ctx.throwError(kQdExecErrorNotAvailable, hint);
}

class QdUnbuiltStatement : public QdStatement {
 public:
  explicit QdUnbuiltStatement(const QdUnbuiltCommandRow &row) : row_(row) {}

  QdParseStatus parse(QdScriptPoint &point) override {
    return QdSyntaxTemplateParse(*this, point, row_.syntax, row_.parseCode, operands_);
  }

  void exec(QdExecContext &ctx) override {
    switch (row_.answer) {
      case kQdUnbuiltFails:
        FailNamingWord(ctx, line, column, row_.word);
        return;
      case kQdUnbuiltNotSupported:
        QdResultSetCString("not supported");
        return;
      case kQdUnbuiltNothing:
        return;
    }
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
    switch (row_.answer) {
      case kQdUnbuiltFails:
        FailNamingWord(ctx, line, column, row_.word);
        return;
      case kQdUnbuiltNotSupported:
        QdExecValueSetValueRef(r_value, QdValueRetain(QdSTR("not supported")));
        return;
      case kQdUnbuiltNothing:
        QdExecValueSetValueRef(r_value, QdValueRetain(kQdEmptyString));
        return;
    }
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
