// The expression parser: one pass over the tokens of an expression, building the tree by the
// operators' precedence ranks rather than by a grammar. Operands attach below the current
// node; each operator climbs from it to its place. Ambiguous words are settled by trial
// parses rolled back with a saved copy of the script point.
#include "engine/script/expression_parser.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_factory.h"
#include "engine/script/var_ref.h"

// When true, a name that is no known variable fails the parse: variableOperand refuses to declare
// it, and trialProperty refuses to fall back to reading the word as an unquoted literal.
bool gExplicitVariables = false;
// The three makers build nodes whose classes this parser does not name. A null maker counts as a
// node that could not be made, so the parse fails with the caller's error code instead of calling
// through it. A node a maker returns belongs to the parser until it is attached to the tree.
QdExpressionMaker gChunkMaker = nullptr;
QdExpressionMaker gPropertyMaker = nullptr;
QdExpressionMaker gFunctionCallMaker = nullptr;

namespace {

// Rank of a group that is still open. The climb in QdExpressionTreeInsertOperator stops below a
// parent of lower rank, so an operator ranked above 1 stays inside the parentheses. Closing the
// group raises its rank to that of an operand.
constexpr int32_t kRankOpenGroup = 1;
constexpr int32_t kRankPower = 12;
// One above the power rank, so a sign binds tighter than "^": in "-2^2" the "^" (12) does not
// outrank the sign (13), takes it as its left side, and the result is (-2)^2.
constexpr int32_t kRankSign = 13;
constexpr uint16_t kChunkUrl = 30;
constexpr uint16_t kChunkMarked = 47;

// Each macro sets the union member that goes with its kind. MakeConstantValue picks the member to
// read by kind alone, so the two must agree.
#define QD_INTEGER(n, v)           \
  {                                \
    n, kQdScriptConstantInteger, { \
      .integer = v                 \
    }                              \
  }
#define QD_TEXT(n, t)             \
  {                               \
    n, kQdScriptConstantString, { \
      .text = t                   \
    }                             \
  }

}  // namespace

// Must stay in ascending order of lower-case names, because lookupConstant finds entries by binary
// search; a name out of place may be missed. Several names may share one value, as "cr", "lf",
// "linefeed" and "return" do. For true, false, null and infinity the stored integer is not read;
// the kind alone decides the value.
const QdScriptConstant kQdScriptConstants[kQdScriptConstantCount] = {
    QD_INTEGER("arrow", 29),
    QD_TEXT("backslash", "\\"),
    QD_INTEGER("busy", 6),
    QD_INTEGER("clock", 14),
    QD_TEXT("colon", ":"),
    QD_TEXT("comma", ","),
    QD_TEXT("cr", "\n"),
    QD_TEXT("crlf", "\r\n"),
    QD_INTEGER("cross", 7),
    QD_TEXT("done", "done"),
    QD_TEXT("down", "down"),
    QD_INTEGER("eight", 8),
    {"empty", kQdScriptConstantEmpty, {.text = ""}},
    QD_TEXT("end", "\x04"),
    QD_TEXT("endoffile", "\x04"),
    QD_TEXT("eof", "\x04"),
    {"false", kQdScriptConstantFalse, {.integer = 0}},
    QD_INTEGER("five", 5),
    QD_TEXT("formfeed", "\f"),
    QD_INTEGER("four", 4),
    QD_INTEGER("hand", 28),
    QD_INTEGER("help", 15),
    QD_INTEGER("ibeam", 9),
    {"infinity", kQdScriptConstantInfinity, {.integer = 0}},
    QD_TEXT("left", "left"),
    QD_TEXT("lf", "\n"),
    QD_TEXT("linefeed", "\n"),
    QD_INTEGER("nine", 9),
    QD_INTEGER("none", 0),
    {"null", kQdScriptConstantNull, {.integer = 0}},
    QD_INTEGER("one", 1),
    {"pi", kQdScriptConstantReal, {.real = 3.141592653589793}},
    QD_INTEGER("plus", 13),
    QD_TEXT("quote", "\""),
    QD_TEXT("return", "\n"),
    QD_TEXT("right", "right"),
    QD_INTEGER("scrollbarfactor", 65535),
    QD_INTEGER("seven", 7),
    QD_INTEGER("six", 6),
    QD_TEXT("slash", "/"),
    QD_TEXT("space", " "),
    QD_TEXT("tab", "\t"),
    QD_INTEGER("ten", 10),
    QD_INTEGER("three", 3),
    {"true", kQdScriptConstantTrue, {.integer = 0}},
    QD_INTEGER("two", 2),
    QD_TEXT("up", "up"),
    QD_INTEGER("watch", 14),
    QD_INTEGER("zero", 0),
};

#undef QD_INTEGER
#undef QD_TEXT

// Keeps its own reference to the value. The local typed value only borrows value_ to learn its
// kind and has no destructor, so nothing is released twice.
QdLiteral::QdLiteral(QdValueRef value) : value_(QdValueRetain(value)) {
  QdExecValue typed;
  QdExecValueSetValueRef(typed, value_);
  type_ = typed.type;
  QdStringRef text = nullptr;
  if (type_ == kQdExecValueTypeNameRef)
    text = QdNameGetString(static_cast<QdNameRef>(value_));
  else if (type_ == kQdExecValueTypeStringRef)
    text = static_cast<QdStringRef>(value_);
  // The number is cached only for immutable text, since mutable text could change after the cache
  // is filled. number_ has meaning only while hasNumber_ is true.
  hasNumber_ = text != nullptr && !QdStringIsMutable(text) &&
               QdStringGetNumericValue(text, &number_);
}

QdLiteral::~QdLiteral() {
  QdValueRelease(value_);
}

// Hands the caller a new reference. The old contents of r_value are overwritten without being
// released, so it must hold no reference on entry.
void QdLiteral::eval(QdExecContext &ctx, QdExecValue &r_value) {
  r_value.payload.bits = 0;
  r_value.payload.valueRef = value_ != nullptr ? QdValueRetain(value_) : nullptr;
  r_value.type = type_;
}

// True means the number is in r_number and r_value was not touched; false means the operand is in
// r_value instead. The cached number was made without a context, so it is bypassed when the
// context converts octals.
bool QdLiteral::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  if (hasNumber_ && !ctx.getConvertOctals()) {
    r_number = number_;
    return true;
  }
  QdLiteral::eval(ctx, r_value);
  return false;
}

// The literal's text as a name, made on first use and kept in name_. It is null for a value that
// is not an immutable string. A failure to make the name is not an error for the script, so the
// pending error is cleared and null is returned.
QdNameRef QdLiteral::getConstantName() {
  if (name_.get() != nullptr || value_ == nullptr ||
      QdValueGetTypeCode(value_) != kQdValueTypeCodeString)
    return name_.get();
  QdStringRef text = static_cast<QdStringRef>(value_);
  if (!QdStringIsMutable(text) && !QdNameCreate(text, &name_)) QdErrorReset();
  return name_.get();
}

// Evaluates left before right and joins the two texts with a comma, so 1 and 2 give "1,2". Each
// text is owned here and released on every path after it was obtained, including when the right
// side fails.
void QdCommaOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef first, second, joined;
  if (!ctx.evalExprAsString(left, kQdExecErrorCommaLeft, &first)) return;
  if (!ctx.evalExprAsString(right, kQdExecErrorCommaRight, &second)) {
    QdValueRelease(first);
    return;
  }
  bool made = QdStringCreateWithStringsAndSeparator(&joined, ',', first, second);
  QdValueRelease(first);
  QdValueRelease(second);
  if (!made) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // Ownership of the joined string moves into r_value, so it is not released here.
  QdExecValueSetValueRef(r_value, joined);
}

// Places a new operator in the tree and makes it current, with its right side left empty for the
// next operand. It takes ownership of the node: with nothing on the left the node is deleted and
// null returned, so the caller must not touch it again.
QdExpression *QdExpressionTreeInsertOperator(QdScriptPoint &point, QdExpression *node,
                                             QdExpression *&x_current, QdExpression *&x_root) {
  if (x_current == nullptr) {
    delete node;
    gParseErrors->addAtPoint(kQdParseErrorNothingOnLeft, point);
    return nullptr;
  }
  // The new operator binds tighter, so it takes over the current node's right operand. In "1+2*3",
  // with "*" ranked above "+", the "*" takes the 2 and becomes the right side of "+", giving
  // 1+(2*3).
  if (node->rank > x_current->rank) {
    node->left = x_current->right;
    if (node->left != nullptr) node->left->parent = node;
    x_current->right = node;
    node->parent = x_current;
  } else {
    // Equal ranks climb, so operators of one rank group to the left.
    while (x_current->parent != nullptr && x_current->parent->rank >= node->rank)
      x_current = x_current->parent;
    if (x_current->rank == kRankPower && node->rank == kRankPower) {
      // "^" groups to the right.
      node->left = x_current->right;
      if (node->left != nullptr) node->left->parent = node;
      x_current->right = node;
      node->parent = x_current;
    } else {
      // The new operator binds no tighter than the node reached, so it takes that whole subtree as
      // its left side. The subtree hung on the right of its parent, so only that link is
      // redirected; without a parent the operator becomes the root. "1-2-3" becomes (1-2)-3 this
      // way.
      QdExpression *above = x_current->parent;
      node->left = x_current;
      x_current->parent = node;
      node->parent = above;
      if (above != nullptr) {
        above->right = node;
      } else {
        x_root = node;
      }
    }
  }
  x_current = node;
  return node;
}

// Case-insensitive search of the constants by the current token. Quoted tokens, empty ones, ones
// of kQdKeywordMaxLength or more, and ones with a character outside 1 to 127 are refused first,
// which also keeps the folded copy within its buffer.
bool QdScriptPoint::lookupConstant(uint32_t &r_index) {
  if (tokenClass_ == kQdTokenClassQuote || tokenLength_ == 0 || tokenLength_ >= kQdKeywordMaxLength)
    return false;
  unsigned char folded[kQdKeywordMaxLength];
  for (uint32_t i = 0; i < tokenLength_; ++i) {
    if (token_[i] == 0 || token_[i] >= 0x80) return false;
    folded[i] = static_cast<unsigned char>(QdNativeCharToLower(static_cast<char>(token_[i])));
  }
  uint32_t lo = 0, hi = kQdScriptConstantCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int order = QdKeywordCompare(kQdScriptConstants[mid].name, folded, tokenLength_);
    if (order == 0) {
      r_index = mid;
      return true;
    }
    // A negative order means the token sorts before the entry at mid, so the search goes on in the
    // lower half.
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

// The constant's value, interned.
static bool MakeConstantValue(const QdScriptConstant &constant, QdValueRef *r_value) {
  QdValueRef made = nullptr;
  switch (constant.kind) {
    case kQdScriptConstantReal:
    case kQdScriptConstantInfinity: {
      QdNumberRef number;
      double value = constant.kind == kQdScriptConstantReal ? constant.real : INFINITY;
      if (QdNumberCreateWithReal(value, &number)) made = number;
      break;
    }
    case kQdScriptConstantInteger: {
      QdNumberRef number;
      if (QdNumberCreateWithInteger(static_cast<int32_t>(constant.integer), &number)) made = number;
      break;
    }
    case kQdScriptConstantString: {
      QdNameRef name;
      if (QdNameCreateWithNativeChars(constant.text, static_cast<uint32_t>(strlen(constant.text)),
                                      &name))
        made = name;
      break;
    }
    case kQdScriptConstantNull: {
      QdNameRef name;
      if (QdNameCreateWithNativeChars("", 1, &name)) made = name;
      break;
    }
    case kQdScriptConstantEmpty:
      // The shared values are retained because QdValueInterAndRelease below gives up one
      // reference, whichever kind of constant was made.
      made = QdValueRetain(kQdEmptyString);
      break;
    case kQdScriptConstantTrue:
      made = QdValueRetain(kQdTrue);
      break;
    case kQdScriptConstantFalse:
      made = QdValueRetain(kQdFalse);
      break;
  }
  return made != nullptr && QdValueInterAndRelease(made, r_value);
}

// Tries the handler's own constants before the built-in ones, so a script constant hides a
// built-in of the same name. A quoted token is no match, which keeps "pi" in quotes as plain text.
QdParseStatus QdScriptPoint::parseConstant(QdExpression *&r_literal) {
  if (tokenClass_ == kQdTokenClassQuote) return kQdParseStatusNoMatch;
  if (handler_ != nullptr && handler_->findConstant(getTokenName(), r_literal))
    return kQdParseStatusNormal;
  uint32_t index;
  if (!lookupConstant(index)) return kQdParseStatusNoMatch;
  QdValueRef value;
  if (!MakeConstantValue(kQdScriptConstants[index], &value)) return kQdParseStatusError;
  r_literal = new QdLiteral(value);
  // The literal took its own reference in its constructor; this drops the one MakeConstantValue
  // returned.
  QdValueRelease(value);
  r_literal->initPoint(*this);
  return kQdParseStatusNormal;
}

// True when the word, exactly as written, equals the text of the constant it names, so reading it
// as a constant or as plain text gives the same characters. "up" qualifies; "tab" does not, since
// its value is a tab character; number words such as "two" do not either. The lookup ignores case
// but this comparison is exact.
bool QdScriptPoint::isConstantValueToken() {
  uint32_t index;
  if (!lookupConstant(index)) return false;
  const QdScriptConstant &constant = kQdScriptConstants[index];
  const char *text;
  switch (constant.kind) {
    case kQdScriptConstantString:
      text = constant.text;
      break;
    case kQdScriptConstantTrue:
    case kQdScriptConstantFalse:
    case kQdScriptConstantInfinity:
      text = constant.name;
      break;
    default:
      return false;
  }
  return QdStringIsEqualToCString(getTokenString(), text, kQdStringOptionCompareExact);
}

// Without a handler there is nowhere to look, which is reported as Error rather than NoMatch.
// findOrCreateVariableWithValue relies on that: it goes on to use handler_ only after NoMatch.
QdParseStatus QdScriptPoint::findVariable(QdNameRef name, QdVarRef *&r_reference) {
  if (handler_ == nullptr) return kQdParseStatusError;
  return handler_->findVariable(name, r_reference);
}

QdParseStatus QdScriptPoint::findOrCreateVariableWithValue(QdNameRef name, QdValueRef initial,
                                                           QdVarRef *&r_reference) {
  QdParseStatus status = findVariable(name, r_reference);
  // Both a found variable and an error are passed back as they are; only a clean miss declares a
  // new local.
  if (status != kQdParseStatusNoMatch) return status;
  return handler_->newLocal(name, initial, r_reference);
}

QdParseStatus QdScriptPoint::findOrCreateVariable(QdNameRef name, QdVarRef *&r_reference) {
  return findOrCreateVariableWithValue(name, nullptr, r_reference);
}

namespace {

// The state of one expression's parse.
class ExpressionBuilder {
 public:
  ExpressionBuilder(QdScriptPoint &point, bool single_factor, bool allow_comma)
      : point_(point),
        singleFactor_(single_factor),
        allowComma_(allow_comma),
        commaJoins_(allow_comma) {}

  QdParseStatus run(QdExpression *&r_root);

 private:
  // kContinue asks run for the next token, kDone ends a complete expression, and kFailed ends the
  // parse.
  enum Step { kContinue, kDone, kFailed };

  Step fail(uint16_t code) {
    gParseErrors->addAtPoint(code, point_);
    return kFailed;
  }
  void attachOperand(QdExpression *node);
  Step attachAtOperandPosition(QdExpression *node);
  Step parseAndAttach(QdExpression *node, bool the_form, uint16_t code);
  Step endHere();
  Step keyword(QdTokenClass token_class);
  Step row(const QdKeywordEntry &entry);
  Step word(QdTokenClass token_class);
  Step variableOperand(QdNameRef name);
  Step trialProperty(bool consumed);
  // A new operator node, parsed; null after a failure (a missing class is error 117).
  QdExpression *makeOperator(uint16_t which, QdParseStatus &r_status);

  QdScriptPoint &point_;
  // Stop after the first complete operand outside parentheses, leaving the tokens after it unread.
  bool singleFactor_;
  bool allowComma_;
  // Whether a comma joins two operands at this point. It starts as allowComma_, is true inside any
  // open group, and goes back to allowComma_ when the outermost group closes. So with commas not
  // allowed, "(a,b)" still joins, while a comma outside ends the expression.
  bool commaJoins_;
  uint16_t depth_ = 0;
  // The operators made so far: each may stand above the one before it in the tree.
  uint32_t operators_ = 0;
  // True while the next token must start an operand: at the beginning and after an operator that
  // still lacks its right side. It decides whether a comma is an operator or a missing parameter,
  // and whether the end of the tokens is a success.
  bool expectOperand_ = true;
  // Set by "the" and cleared once an operand or operator has used it.
  bool theSeen_ = false;
  // Where the next operand attaches and the next operator starts its climb. It is an operator or
  // group once there is one, or the sole first operand before that.
  QdExpression *current_ = nullptr;
  QdExpression *root_ = nullptr;
};

// Hangs a finished operand under the current node without making it current, so the next operator
// finds it at current_->right and can take it over. The right side must be empty, because it is
// overwritten unchecked.
void ExpressionBuilder::attachOperand(QdExpression *node) {
  if (current_ == nullptr) {
    root_ = current_ = node;
  } else {
    node->parent = current_;
    current_->right = node;
  }
  expectOperand_ = false;
}

// For nodes that still need an operand below them, such as prefix operators and opening
// parentheses. Unlike attachOperand it makes the node current, so what follows goes underneath. If
// the place is taken, the node is deleted here and callers must not use it.
ExpressionBuilder::Step ExpressionBuilder::attachAtOperandPosition(QdExpression *node) {
  if (current_ == nullptr) {
    root_ = node;
  } else if (current_->right != nullptr) {
    delete node;
    return fail(kQdParseErrorOperandPresent);
  } else {
    node->parent = current_;
    current_->right = node;
  }
  current_ = node;
  return kContinue;
}

// Takes ownership of the node: it ends up in the tree or is deleted. A null node, from a missing
// maker for example, fails with the same code as a failed parse.
ExpressionBuilder::Step ExpressionBuilder::parseAndAttach(QdExpression *node, bool the_form,
                                                          uint16_t code) {
  if (node == nullptr) return fail(code);
  if (node->parse(point_, the_form) != kQdParseStatusNormal) {
    delete node;
    return fail(code);
  }
  attachOperand(node);
  theSeen_ = false;
  return kContinue;
}

// The token cannot extend the expression. It is put back for whoever asked for the expression,
// unless a parenthesis is still open, which makes it an error.
ExpressionBuilder::Step ExpressionBuilder::endHere() {
  if (depth_ > 0) return fail(kQdParseErrorCannotContinue);
  point_.backup();
  return kDone;
}

// A property tried from the word, its errors held back; the word becomes an unquoted
// literal when the trial fails and neither "the" nor explicit variables forbid it. When the
// failure stands, the property's own error is the one reported, 297 only when it gave none.
ExpressionBuilder::Step ExpressionBuilder::trialProperty(bool consumed) {
  QdScriptPoint saved;
  // The copy is taken before the word is put back, so restoring it leaves the point just after the
  // word, ready for the literal reading. The word itself is retained separately because the parse
  // moves the token on.
  saved.initCopy(point_);
  QdAutoRef<QdNameRef> word = QdAutoRef<QdNameRef>::Retained(point_.getTokenName());
  point_.backup();
  QdExpression *property = gPropertyMaker != nullptr ? gPropertyMaker(word) : nullptr;
  QdScriptErrorList trial_errors;
  QdScriptErrorList *errors = gParseErrors;
  // Errors of the trial go to a local list. The shared list must be back in place before any later
  // fail call, or the report would go into a list that dies with this method.
  gParseErrors = &trial_errors;
  bool parsed = property != nullptr && property->parse(point_, theSeen_) == kQdParseStatusNormal;
  gParseErrors = errors;
  if (parsed) {
    attachOperand(property);
    theSeen_ = false;
    return kContinue;
  }
  delete property;
  point_.assign(saved);
  if (!consumed) return fail(kQdParseErrorBadWord);
  if (theSeen_ || gExplicitVariables) {
    if (trial_errors.getCount() == 0) return fail(kQdParseErrorBadProperty);
    gParseErrors->appendEntries(trial_errors);
    return kFailed;
  }
  QdLiteral *literal = new QdLiteral(word);
  literal->initPoint(point_);
  attachOperand(literal);
  return kContinue;
}

// When this returns null the caller must not read r_status, which is left unset if the operator
// could not be made. An operator whose own parse fails is deleted here without a further error
// being added.
QdExpression *ExpressionBuilder::makeOperator(uint16_t which, QdParseStatus &r_status) {
  QdExpression *op = QdNewOperator(which);
  if (op == nullptr) {
    fail(kQdParseErrorBadWord);
    return nullptr;
  }
  ++operators_;
  r_status = op->parse(point_, theSeen_);
  if (r_status == kQdParseStatusError) {
    delete op;
    return nullptr;
  }
  theSeen_ = false;
  return op;
}

// Acts on a word or sign found in the factor table, by its symbol type. Some cases depend on the
// state as well: "the" before a word can turn it into a property, and "+" or "-" may be a sign or
// a binary operator.
ExpressionBuilder::Step ExpressionBuilder::row(const QdKeywordEntry &entry) {
  QdSymbolType type = entry.type;
  if (theSeen_ && type == kQdSymbolTypeChunk && entry.which == kChunkUrl) {
    // "the url" is the property of that name (id 662), not the chunk word.
    type = kQdSymbolTypeProperty;
  }
  if (theSeen_ && type == kQdSymbolTypePluralChunk && entry.which == kChunkMarked) {
    // "the marked of card 2" is the mark property, which the property parse reads from this word.
    type = kQdSymbolTypeProperty;
  }
  switch (type) {
    case kQdSymbolTypeThe:
      theSeen_ = true;
      return kContinue;
    case kQdSymbolTypeChunk: {
      QdAutoRef<QdNameRef> word = QdAutoRef<QdNameRef>::Retained(point_.getTokenName());
      // The word is put back because the chunk's own parse reads it again.
      point_.backup();
      QdExpression *chunk = gChunkMaker != nullptr ? gChunkMaker(word) : nullptr;
      return parseAndAttach(chunk, theSeen_, kQdParseErrorBadChunk);
    }
    case kQdSymbolTypeFunction: {
      QdExpression *function = QdNewFunction(entry.which);
      if (function == nullptr) return fail(kQdParseErrorBadFunction);
      QdScriptPoint after;
      after.initCopy(point_);
      QdAutoRef<QdNameRef> word = QdAutoRef<QdNameRef>::Retained(point_.getTokenName());
      // The error count before the parse tells a quiet failure from a reported one. Only a quiet
      // one, without "the" and with no error lock held, is retried as a plain word.
      uint16_t errors = gParseErrors->getCount();
      if (function->parse(point_, theSeen_) == kQdParseStatusNormal) {
        attachOperand(function);
        theSeen_ = false;
        return kContinue;
      }
      delete function;
      if (theSeen_ || gParseErrors->getCount() != errors || gErrorLock > 0)
        return fail(kQdParseErrorBadFunction);
      // A function word whose parse failed quietly is read as a plain word from just after it.
      point_.assign(after);
      return variableOperand(word);
    }
    case kQdSymbolTypeUnaryOperator:
    case kQdSymbolTypeBeginGroup: {
      if (type == kQdSymbolTypeBeginGroup) {
        ++depth_;
        commaJoins_ = true;
      }
      QdParseStatus status;
      QdExpression *op = makeOperator(entry.which, status);
      if (op == nullptr || attachAtOperandPosition(op) == kFailed) return kFailed;
      expectOperand_ = status != kQdParseStatusOperatorComplete;
      return kContinue;
    }
    case kQdSymbolTypeSignOperator: {
      // A sign is read at the very start, right after an opening parenthesis, and where an
      // operator has its left side but no right one. In "3 - -2" the first "-" finds the lone
      // operand 3 and is binary; the second finds that operator waiting for its right side and is
      // a sign.
      bool sign = current_ == nullptr ||
                  (current_->rank == kRankOpenGroup && current_->right == nullptr) ||
                  (current_->left != nullptr && current_->right == nullptr);
      if (sign) {
        QdParseStatus status;
        QdExpression *op = makeOperator(entry.which, status);
        if (op == nullptr) return kFailed;
        op->rank = kRankSign;
        if (attachAtOperandPosition(op) == kFailed) return kFailed;
        expectOperand_ = true;
        return kContinue;
      }
      [[fallthrough]];
    }
    case kQdSymbolTypeBinaryOperator: {
      // Two binary operators in a row, as in "1 * * 2", stop here, before the second one is made.
      if (expectOperand_) return fail(kQdParseErrorOperandExpected);
      QdParseStatus status;
      QdExpression *op = makeOperator(entry.which, status);
      if (op == nullptr || QdExpressionTreeInsertOperator(point_, op, current_, root_) == nullptr)
        return kFailed;
      expectOperand_ = true;
      if (status == kQdParseStatusOperatorComplete) {
        // The operator read its own right-hand side, which its parse left on the left.
        op->right = op->left;
        op->left = nullptr;
        expectOperand_ = false;
      }
      return kContinue;
    }
    case kQdSymbolTypeEndGroup: {
      // A closing parenthesis with no group open here belongs to the caller, for example to the
      // end of an argument list. It is put back and the expression ends, provided its last
      // operator has its operand.
      if (depth_ == 0) {
        if (expectOperand_) return fail(kQdParseErrorMissingOperand);
        point_.backup();
        return kDone;
      }
      if (current_ == nullptr || current_->right == nullptr)
        return fail(kQdParseErrorMissingOperand);
      // Climbs to the nearest group still open. In "(1+2)" the current node is the "+", whose
      // parent is the group.
      QdExpression *group = current_;
      while (group != nullptr && group->rank != kRankOpenGroup) group = group->parent;
      if (group == nullptr) return fail(kQdParseErrorMissingOperand);
      if (--depth_ == 0) commaJoins_ = allowComma_;
      // A closed group counts as an operand, so later operators climb over it instead of stopping
      // inside. Its parent becomes current with the group as its right side: in "2*(3+4)" that is
      // the "*". A group without a parent stays current itself.
      group->rank = kQdRankOperand;
      current_ = group->parent != nullptr ? group->parent : group;
      expectOperand_ = false;
      return kContinue;
    }
    case kQdSymbolTypeProperty:
      return trialProperty(true);
    default:
      // Put back first, so the error is recorded at the word rather than after it.
      point_.backup();
      return fail(kQdParseErrorBadWord);
  }
}

// A word that names a variable (found, or declared by first use) or a call of a script
// function.
ExpressionBuilder::Step ExpressionBuilder::variableOperand(QdNameRef name) {
  // Looks one token ahead and then returns to just after the name. If nothing can be read, as at
  // the end of the script, the name is treated as standing alone.
  QdScriptPoint before;
  before.initCopy(point_);
  QdTokenClass following = kQdTokenClassOther;
  bool read = point_.next(following) == kQdParseStatusNormal;
  point_.assign(before);
  if (!read) following = kQdTokenClassOther;

  QdVarRef *reference = nullptr;
  QdParseStatus status = kQdParseStatusNoMatch;
  // A name followed by "(" is not looked up as a variable, so it is read as a call even if a
  // variable has that name.
  if (following != kQdTokenClassOpenParen) status = point_.findVariable(name, reference);
  if (status == kQdParseStatusNormal) {
    if (reference->parseIndexes(point_) != kQdParseStatusNormal) {
      delete reference;
      return kFailed;
    }
    return parseAndAttach(reference, false, kQdParseErrorBadWord);
  }
  // An unknown name followed by "[" is declared with the empty name as its initial value, and then
  // its indexes are parsed as for a known variable.
  if (following == kQdTokenClassOpenBracket) {
    if (gExplicitVariables) return fail(kQdParseErrorBadNumber);
    if (point_.findOrCreateVariableWithValue(name, kQdEmptyName, reference) != kQdParseStatusNormal)
      return fail(kQdParseErrorBadWord);
    if (reference->parseIndexes(point_) != kQdParseStatusNormal) {
      delete reference;
      return kFailed;
    }
    return parseAndAttach(reference, false, kQdParseErrorBadWord);
  }
  if (following == kQdTokenClassOpenParen) {
    QdExpression *call = gFunctionCallMaker != nullptr ? gFunctionCallMaker(name) : nullptr;
    return parseAndAttach(call, false, kQdParseErrorBadWord);
  }
  if (gExplicitVariables) return fail(kQdParseErrorBadNumber);
  if (point_.findOrCreateVariable(name, reference) != kQdParseStatusNormal)
    return fail(kQdParseErrorBadWord);
  return parseAndAttach(reference, false, kQdParseErrorBadWord);
}

// Settles a word in a fixed order: factor table, property after "the", constant, then variable or
// call. A word that is a constant therefore never reaches the variable lookup here.
ExpressionBuilder::Step ExpressionBuilder::word(QdTokenClass token_class) {
  const QdKeywordEntry *entry;
  if (point_.lookup(kQdKeywordTableFactors, entry) == kQdParseStatusNormal) return row(*entry);
  if (theSeen_) return trialProperty(false);
  if (token_class != kQdTokenClassIdentifier) return fail(kQdParseErrorBadWord);
  QdExpression *constant = nullptr;
  QdParseStatus status = point_.parseConstant(constant);
  if (status == kQdParseStatusNormal) {
    attachOperand(constant);
    return kContinue;
  }
  if (status == kQdParseStatusError) return fail(kQdParseErrorBadWord);
  QdAutoRef<QdNameRef> name = QdAutoRef<QdNameRef>::Retained(point_.getTokenName());
  return variableOperand(name);
}

ExpressionBuilder::Step ExpressionBuilder::keyword(QdTokenClass token_class) {
  // After a complete operand, only operators, a minus and a closing parenthesis go on to the
  // general path. A comma and operators spelled as words are handled in this branch; any other
  // token ends the expression.
  if (!expectOperand_ && token_class != kQdTokenClassOperator &&
      token_class != kQdTokenClassMinus && token_class != kQdTokenClassCloseParen) {
    if (token_class == kQdTokenClassComma) {
      // Here the comma separates the caller's parameters, so it is put back and this expression
      // ends before it.
      if (!commaJoins_) return endHere();
      QdExpression *comma = new QdCommaOperator;
      ++operators_;
      comma->parse(point_, false);
      if (QdExpressionTreeInsertOperator(point_, comma, current_, root_) == nullptr) return kFailed;
      expectOperand_ = true;
      return kContinue;
    }
    const QdKeywordEntry *entry;
    if (token_class == kQdTokenClassIdentifier &&
        point_.lookup(kQdKeywordTableFactors, entry) == kQdParseStatusNormal &&
        (entry->type == kQdSymbolTypeUnaryOperator || entry->type == kQdSymbolTypeBinaryOperator))
      return row(*entry);
    return endHere();
  }
  switch (token_class) {
    case kQdTokenClassNumeric: {
      QdNameRef name = point_.getTokenName();
      double value;
      if (!QdTypeConvertStringToReal(QdNameGetString(name), &value, false))
        return fail(kQdParseErrorBadNumber);
      // The literal keeps the text as written, with its value cached for arithmetic.
      QdStringSetNumericValue(QdNameGetString(name), value);
      QdLiteral *literal = new QdLiteral(name);
      literal->parse(point_, false);
      attachOperand(literal);
      return kContinue;
    }
    case kQdTokenClassComma: {
      if (commaJoins_) return fail(kQdParseErrorOperandExpected);
      // A missing parameter between commas: an empty literal, the comma left to the caller.
      QdLiteral *empty = new QdLiteral(kQdEmptyName);
      empty->parse(point_, false);
      attachOperand(empty);
      point_.backup();
      return kDone;
    }
    case kQdTokenClassQuote: {
      // The token's string is used rather than its name, and no keyword or constant lookup takes
      // place, so quoted text stays text.
      QdLiteral *literal = new QdLiteral(point_.getTokenString());
      literal->parse(point_, false);
      attachOperand(literal);
      return kContinue;
    }
    default:
      return word(token_class);
  }
}

// Reads tokens until a step ends the expression. r_root receives whatever was built even on
// failure, so the caller owns and must free a partial tree; it is null if nothing was attached.
QdParseStatus ExpressionBuilder::run(QdExpression *&r_root) {
  r_root = nullptr;
  QdParseNesting nesting(kQdParseNestingExpression);
  if (!nesting.allowed(point_)) return kQdParseStatusError;
  // The tree's depth is at most its operators above the deepest of its own level and the
  // expressions parsed inside it.
  const uint32_t outer_reach = QdParseNesting::reach;
  // Reset so that it measures only what is parsed inside this expression. With 3 operators,
  // nesting level 2 and an inner reach of 6, this expression reaches 3 + max(2, 6) = 9. On the way
  // out the larger of that and the outer value is stored, so the enclosing expression counts it
  // too.
  QdParseNesting::reach = 0;
  auto reach = [&] { return operators_ + std::max(nesting.level(), QdParseNesting::reach); };
  QdTokenClass token_class;
  QdParseStatus status = point_.next(token_class);
  Step step = kContinue;
  if (status != kQdParseStatusNormal) {
    if (status != kQdParseStatusError)
      gParseErrors->addAtPoint(kQdParseErrorMissingOperand, point_);
    step = kFailed;
  }
  while (step == kContinue) {
    step = keyword(token_class);
    if (step == kContinue && reach() > kQdExpressionDepthLimit)
      step = fail(kQdParseErrorNestingTooDeep);
    if (step != kContinue) break;
    // In "2+3" a single factor ends after the 2. In "(2+3)" depth_ is 1 until the closing
    // parenthesis, so the whole group is read.
    if (singleFactor_ && !expectOperand_ && depth_ == 0) {
      step = kDone;
      break;
    }
    status = point_.next(token_class);
    if (status != kQdParseStatusNormal) {
      // Running out of tokens is a normal end if the last operand is complete and no group is
      // open. Otherwise the error tells which is lacking, an operand or the closing parenthesis.
      if (!expectOperand_ && depth_ == 0) {
        step = kDone;
      } else if (status != kQdParseStatusError) {
        step = fail(expectOperand_ ? kQdParseErrorMissingOperand : kQdParseErrorOpenParenthesis);
      } else {
        step = kFailed;
      }
    }
  }
  r_root = root_;
  QdParseNesting::reach = std::max(outer_reach, reach());
  return step == kDone ? kQdParseStatusNormal : kQdParseStatusError;
}

}  // namespace

// Each call has its own builder, so an expression parsed inside another, such as an argument,
// starts with its own group depth, comma rule and tree.
QdParseStatus QdScriptPoint::parseExpression(bool single_factor, bool allow_comma,
                                             QdExpression *&r_root) {
  ExpressionBuilder builder(*this, single_factor, allow_comma);
  return builder.run(r_root);
}
