// The bases of a compiled script's tree: expressions (literals, variables, calls, operators)
// and statements, with their positions, precedence ranks and operand links, the virtual
// operations through which nodes are parsed, evaluated and run, and the shared parses of
// parameter lists that function and command classes use.
#pragma once

#include <stdint.h>

#include <functional>

#include "engine/script/eval_context.h"
#include "engine/script/script_point.h"

class QdChunk;
class QdContainer;
class QdParameter;
class QdVarRef;

// The rank of an operand; operators rank lower by how loosely they bind.
constexpr int32_t kQdRankOperand = 14;

// Parse errors of parameter lists.
enum : uint16_t {
  kQdParseErrorBadParameter = 122,
  kQdParseErrorNoOf = 123,
  kQdParseErrorNoOpenParen = 124,
  kQdParseErrorTooManyParameters = 125,
  kQdParseErrorNoComma = 126,
  kQdParseErrorBadCommandParameter = 394,
  kQdParseErrorBadModifierKey = 393,
  kQdParseErrorBadInTime = 392,
  kQdParseErrorBadSeparator = 396,
  kQdParseErrorNoModifierKey = 397,
  kQdParseErrorUnreadableParameter = 399,
  kQdParseErrorBadChunkList = 391,
  kQdParseErrorChunkListSeparator = 398,
};

// How deep a compiled script may nest. Running and deleting a tree recurse once per level, so
// the bounds keep them well inside the engine's machine stack (with room for the recursion
// limit's share of it) whatever text a script compiles; written scripts stay far below them.
// Statements inside statements and expressions inside expressions (parameters, chunk parts,
// owners) each nest at most kQdParseNestingLimit deep; one expression's tree, its operators
// above one another and the expressions inside it, is at most kQdExpressionDepthLimit deep.
// A parse past either fails with error 2, as a run past the recursion limit fails with
// execution error 2.
constexpr uint32_t kQdParseNestingLimit = 1000;
constexpr uint32_t kQdExpressionDepthLimit = 3000;
enum : uint16_t { kQdParseErrorNestingTooDeep = 2 };

enum QdParseNestingKind : uint8_t { kQdParseNestingStatement, kQdParseNestingExpression };

// One level of statement or expression nesting for the scope; `allowed` adds error 2 at the
// point past the limit. The deepest expression level reached stays in `reach`, to which the
// expression parser adds the operators of its own tree.
class QdParseNesting {
 public:
  explicit QdParseNesting(QdParseNestingKind kind);
  ~QdParseNesting();
  QdParseNesting(const QdParseNesting &) = delete;
  QdParseNesting &operator=(const QdParseNesting &) = delete;
  bool allowed(QdScriptPoint &point) const;
  uint32_t level() const { return level_; }
  // The depth of the deepest expression finished since it was last reset.
  static uint32_t reach;

 private:
  QdParseNestingKind kind_;
  uint32_t level_;
};

// Raised where a node of this build has no evaluation or execution of its own.
constexpr uint16_t kQdExecErrorNotAvailable = kQdExecErrorUnsupportedValueType;

// The text of an array key as the node that gives it writes it: native characters that fit
// here, so that a key made by joining texts makes no string of its own.
struct QdKeyText {
  static constexpr uint32_t kRoom = 256;
  uint32_t length = 0;
  char chars[kRoom];
};

class QdExpression {
 public:
  QdExpression() = default;
  QdExpression(const QdExpression &) = delete;
  QdExpression &operator=(const QdExpression &) = delete;
  // Deletes the operands.
  virtual ~QdExpression();

  // After the node's keyword (`the_form`: "the" came before it). The base records the
  // position.
  virtual QdParseStatus parse(QdScriptPoint &point, bool the_form);
  // The base has nothing to evaluate: the statement fails with a numbered error.
  virtual void eval(QdExecContext &ctx, QdExecValue &r_value);
  // The variable or element the node stands for, for commands that store into it.
  virtual bool evalContainer(QdExecContext &ctx, QdContainer &r_container);
  // Evaluates the node as an array key: native text that fits is written into `r_text` with
  // *r_value null; any other result is a new reference in *r_value. False, with `code` raised
  // as evalExprAsValue raises it, when the evaluation fails. The base evaluates a value.
  virtual bool evalKey(QdExecContext &ctx, uint16_t code, QdKeyText &r_text, QdValueRef *r_value);
  // Whether evalKey joins the node's text into the caller's buffer (a chain of "&"), so that a
  // text put after or before a variable can be added from there without making its string.
  virtual bool joinsTextIntoKey() const { return false; }
  virtual QdVarRef *getRootVarRef() { return nullptr; }
  // The name the node always evaluates to, when it is a constant text (borrowed); null when it
  // is none, or the name cannot be made.
  virtual QdNameRef getConstantName() { return nullptr; }
  // The value the node always evaluates to, when it is a literal (borrowed); null otherwise.
  virtual QdValueRef getConstantValue() { return nullptr; }
  // The value as an arithmetic operator reads an operand. True with the number when the value
  // is a number already (or a text whose number is known and reads the same under the
  // context's settings), so no value is made; otherwise false with the value as eval gives it
  // in `r_value`, and the caller checks the context for an error. The base evaluates the node.
  virtual bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value);

  void initPoint(const QdScriptPoint &point);

  // "(" then up to seven expressions separated by "," then ")".
  QdParseStatus parseParameterList(QdScriptPoint &point, QdExpression *r_params[7],
                                   uint16_t &r_count);
  QdParseStatus parseOfParameter(QdScriptPoint &point, bool required, QdExpression *&r_param);
  // The open-ended form of script function calls.
  QdParseStatus parseParameterChain(QdScriptPoint &point, QdParameter *&r_first);

  // The fixed-count forms: each accepts the counts named, keeps missing optional ones null,
  // and otherwise deletes what was parsed and answers Error with no code of its own.
  QdParseStatus parseNoParameters(QdScriptPoint &point);
  // After "the": an optional "of" and a full expression.
  QdParseStatus parseOptionalParameter(QdScriptPoint &point, bool the_form, QdExpression *&r_param);
  // After "the": "of" and a single factor.
  QdParseStatus parseOneParameter(QdScriptPoint &point, bool the_form, QdExpression *&r_param);
  QdParseStatus parseOneOrTwoParametersOf(QdScriptPoint &point, bool the_form,
                                          QdExpression *&r_first, QdExpression *&r_second);
  QdParseStatus parseOneOrTwoParameters(QdScriptPoint &point, bool the_form, QdExpression *&r_first,
                                        QdExpression *&r_second);
  // Between `min_count` and `max_count` parameters in parentheses (the two-, three-, four-
  // or five- and six-parameter forms); the rest of `r_params` is left null.
  QdParseStatus parseCountedParameters(QdScriptPoint &point, uint16_t min_count, uint16_t max_count,
                                       QdExpression **r_params);

  uint16_t line = 0;
  uint16_t column = 0;
  int32_t rank = kQdRankOperand;
  QdExpression *parent = nullptr;  // only while the tree is built
  QdExpression *left = nullptr;
  QdExpression *right = nullptr;
};

class QdStatement {
 public:
  QdStatement() = default;
  QdStatement(const QdStatement &) = delete;
  QdStatement &operator=(const QdStatement &) = delete;
  virtual ~QdStatement() = default;

  // After the command keyword, up to (not over) the line end.
  virtual QdParseStatus parse(QdScriptPoint &point);
  // The base has nothing to run: the statement fails with a numbered error.
  virtual void exec(QdExecContext &ctx);

  void initPoint(const QdScriptPoint &point);

  // Comma-separated parameters up to the end of the statement or "else".
  QdParseStatus parseParameters(QdScriptPoint &point, QdParameter *&r_first);
  // "shiftkey", "commandkey" ... separated by ","; bits 1 shift, 2 command or control, 4 alt.
  QdParseStatus parseModifierKeys(QdScriptPoint &point, uint16_t &x_keys);
  // An optional "in" time clause; the unit is the function id of milliseconds (129), seconds
  // (192) or ticks (237).
  QdParseStatus parseInTime(QdScriptPoint &point, QdExpression *&r_time, uint16_t &r_unit);
  // Chunks separated by "and", up to the end of the line or before "else" or a to-word; the
  // chain (linked through QdChunk::next, owned by the caller also after Error) is empty when
  // the line ends at once.
  QdParseStatus parseChunkList(QdScriptPoint &point, bool destination, QdChunk *&r_first);
  // An optional operand: `parse` runs with parse errors ignored; when it fails what it built is
  // deleted, the operand is null and the point stands where it stood. False then.
  bool tryParseOperand(QdScriptPoint &point, QdExpression *&r_operand,
                       const std::function<QdParseStatus(QdScriptPoint &, QdExpression *&)> &parse);

  uint16_t line = 0;
  uint16_t column = 0;
  QdStatement *next = nullptr;  // not owned: the holder of the chain deletes it
};

// Evaluates and converts to the wanted type when the evaluation did not fail.
bool QdExpressionEvalAs(QdExpression *expression, QdExecContext &ctx, QdExecValueType type,
                        QdExecPayload &r_payload);
// From the last to the first.
void QdExpressionDeleteAll(QdExpression **expressions, uint32_t count);
void QdStatementListDelete(QdStatement *first);
void QdParameterListDelete(QdParameter *first);

// Inline: every operand of every statement and operator passes through it.
inline bool QdExecContext::evalExprAsExecValue(QdExpression *expression, uint16_t code,
                                               QdExecValue &r_value) {
  QdExecValue value;
  expression->eval(*this, value);
  if (hasError()) {
    QdExecValueRelease(value);
    throwError(code);
    return false;
  }
  r_value = value;
  return true;
}
