// Parse and evaluation of mouse, topStack, controlAtLoc and intersect.
#include "engine/syntax/interface_functions.h"

#include <vector>

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/function_results.h"

namespace {

// Answers script questions about the mouse, the open stacks, the control under a point and the
// overlap of two objects. For each function id a factory makes a fresh expression node, whose
// parse stores the operand nodes that its destructor deletes and whose eval computes them and
// fills r_value. When an operand fails to evaluate, eval returns without storing a result. The
// screen and the stack globals are read at evaluation time, so the same node can answer
// differently from one run to the next.
enum : uint16_t {
  kParseErrorIntersect = 202,
  kParseErrorMouse = 246,
  kParseErrorTopStack = 421,
  kParseErrorControlAtLoc = 522,
  kExecErrorIntersectObject = 267,
  kExecErrorMouseButton = 323,
  kExecErrorTopStack = 598,
  kExecErrorIntersectThreshold = 747,
  kExecErrorIntersectThresholdWord = 748,
  kExecErrorControlAtLoc = 777,
};

void StoreEmpty(QdExecValue &r_value) {
  QdFunctionStoreEmpty(r_value);
}

bool SkipSymbol(QdScriptPoint &point, QdSymbolType type) {
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

// Adds the class's code at the word when its parameter rule failed.
QdParseStatus WithCode(QdExpression &node, QdParseStatus status, uint16_t code) {
  // Uses the node's own line and column, not the place in the parameters where the point stopped.
  if (status != kQdParseStatusNormal) gParseErrors->addAt(code, node.line, node.column);
  return status;
}

// The long name of the stack, or empty for none.
void StoreStackName(QdExecContext &ctx, QdStack *stack, QdExecValue &r_value) {
  QdFunctionStoreObjectName(ctx, stack, kQdPropertyIdLongName, r_value);
}

// mouse([button]): "down" while the button (0 any) is held, else "up".
class QdMouseFunction : public QdExpression {
 public:
  ~QdMouseFunction() override { delete button_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // "the mouse" takes no button, so button_ stays null and eval falls back to 0.
    if (the_form) return QdFunctionParseNoParameters(*this, point, true);
    return WithCode(*this, parseOptionalParameter(point, false, button_), kParseErrorMouse);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    uint32_t button = 0;
    if (!ctx.evalOptionalExprAsUInt(button_, 0, kExecErrorMouseButton, &button)) return;
    // Without a screen the test stops early and the answer is "up".
    const bool down = gScreen != nullptr && gScreen->getMouseButtonState(button);
    // The result holds its own reference to the name, hence the retain.
    r_value.payload.valueRef = QdValueRetain(QdNAME(down ? "down" : "up"));
    r_value.type = kQdExecValueTypeNameRef;
  }

 private:
  QdExpression *button_ = nullptr;
};

// topStack, topStack(n): the long name of the top stack, or of the n-th open stack.
class QdTopStackFunction : public QdExpression {
 public:
  ~QdTopStackFunction() override { delete number_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return WithCode(*this, parseOptionalParameter(point, the_form, number_), kParseErrorTopStack);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    if (number_ == nullptr) {
      // A missing top stack, or one that is no QdStack, casts to null, and StoreStackName turns
      // that into the empty string.
      StoreStackName(ctx, dynamic_cast<QdStack *>(gTopStack.get()), r_value);
      return;
    }
    uint32_t number = 0;
    if (!ctx.evalExprAsUInt(number_, kExecErrorTopStack, &number)) return;
    StoreStackName(ctx, gOpenStacks.getNthStack(number), r_value);
  }

 private:
  QdExpression *number_ = nullptr;
};

// The open stack whose window holds the screen point, frontmost first, with the point in that
// stack's own coordinates; null where no window is.
QdStack *StackAtScreenPoint(QdPoint point, QdPoint *r_local) {
  // The list runs back to front, so it is walked in reverse and the first hit wins where windows
  // overlap.
  const std::vector<QdStack *> stacks = gOpenStacks.getStacksBackToFront();
  for (auto at = stacks.rbegin(); at != stacks.rend(); ++at) {
    const QdRectangle &rect = (*at)->rect;
    // The left and top edges belong to the window, the right and bottom ones do not. With x 100
    // and width 50, 149 is inside and 150 is outside, so two windows side by side do not both
    // claim a point.
    if (point.x < rect.x || point.y < rect.y || point.x >= rect.x + rect.width ||
        point.y >= rect.y + rect.height)
      continue;
    // For a window at x 100, screen x 130 becomes local x 30. r_local is written just on a hit, so
    // it must not be read after a null result.
    r_local->x = static_cast<int16_t>(point.x - rect.x);
    r_local->y = static_cast<int16_t>(point.y - rect.y);
    return *at;
  }
  return nullptr;
}

// controlAtLoc(point): "control" and the layer of the topmost control at the point on the
// default stack's current card; empty where none is. controlAtScreenLoc(point): the long id of
// the control at a screen point, or of the card where no control is; empty where no stack is.
class QdControlAtLocFunction : public QdExpression {
 public:
  explicit QdControlAtLocFunction(bool screen) : screen_(screen) {}
  ~QdControlAtLocFunction() override { delete point_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return WithCode(*this, parseOneParameter(point, the_form, point_), kParseErrorControlAtLoc);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdPoint at;
    if (!ctx.evalExprAsPoint(point_, kExecErrorControlAtLoc, &at)) return;
    if (screen_) {
      QdPoint local;
      QdStack *stack = StackAtScreenPoint(at, &local);
      QdCard *card = stack != nullptr ? stack->currentCard : nullptr;
      // local is read only when there is a card, which implies that StackAtScreenPoint found a
      // stack and set it.
      QdObject *hit = card != nullptr ? card->findControlAtPoint(local.x, local.y) : nullptr;
      // Without a control the card is named instead. Without a stack or a card the pointer is
      // null, for which the store function answers empty.
      QdFunctionStoreObjectName(ctx, hit != nullptr ? hit : card, kQdPropertyIdLongId, r_value);
      return;
    }
    QdStack *stack = dynamic_cast<QdStack *>(gDefaultStack.get());
    QdCard *card = stack != nullptr ? stack->currentCard : nullptr;
    // The card answers for itself where no control is.
    QdObject *control = card != nullptr ? card->findControlAtPoint(at.x, at.y) : nullptr;
    // Null covers a missing stack or card as well as a point where nothing was found. Unlike the
    // screen form, this one does not report the card.
    if (control == nullptr || control == card) {
      StoreEmpty(r_value);
      return;
    }
    QdFunctionStoreNumbered(ctx, control, "control %d", kQdPropertyIdLayer, r_value);
  }

 private:
  bool screen_;
  QdExpression *point_ = nullptr;
};

// intersect(object, object [, threshold]): whether the two overlap.
class QdIntersectFunction : public QdExpression {
 public:
  ~QdIntersectFunction() override {
    delete first_;
    delete second_;
    delete threshold_;
  }

  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    if (!SkipSymbol(point, kQdSymbolTypeBeginGroup))
      return QdParseFail(point, kQdParseErrorNoOpenParen);
    // Both chunks are held by members before parsing, so the destructor frees them when a later
    // step fails.
    first_ = new QdChunk(false);
    second_ = new QdChunk(false);
    if (first_->parse(point, false) != kQdParseStatusNormal || !SkipComma(point) ||
        second_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorIntersect);
    QdTokenClass token_class;
    // A comma announces the threshold, which then has to parse. Another token is given back so
    // that the closing parenthesis can be checked below.
    if (point.next(token_class) == kQdParseStatusNormal && token_class == kQdTokenClassComma) {
      if (point.parseExpression(false, false, threshold_) != kQdParseStatusNormal)
        return QdParseFail(point, kParseErrorIntersect);
    } else {
      point.backup();
    }
    // Both objects and the optional threshold are read by now, so anything but the closing
    // parenthesis counts as a surplus parameter.
    if (!SkipSymbol(point, kQdSymbolTypeEndGroup))
      return QdParseFail(point, kQdParseErrorTooManyParameters);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdObjectPtr first, second;
    // Failing to resolve and resolving to nothing raise the same error. The second object is not
    // looked up when the first is missing.
    if (!first_->getObject(ctx, first) || first.object == nullptr ||
        !second_->getObject(ctx, second) || second.object == nullptr) {
      ctx.throwError(kExecErrorIntersectObject);
      return;
    }
    // The default of 0 is the same value that the word "bounds" stands for.
    uint32_t threshold = 0;
    if (threshold_ != nullptr && !evalThreshold(ctx, &threshold)) return;
    // Clears the payload first, so that no bits of an earlier value remain beside the bool.
    r_value.payload.bits = 0;
    r_value.payload.boolValue = QdObjectsIntersect(first.object, second.object, threshold);
    r_value.type = kQdExecValueTypeBool;
  }

 private:
  static bool SkipComma(QdScriptPoint &point) {
    QdTokenClass token_class;
    return point.next(token_class) == kQdParseStatusNormal && token_class == kQdTokenClassComma;
  }

  // A whole number is the alpha threshold itself; "bounds", "pixels" and "opaque pixels"
  // name 0, 1 and 255.
  bool evalThreshold(QdExecContext &ctx, uint32_t *r_threshold) {
    // The operand is read as text so that numbers and words can share one parameter.
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(threshold_, kExecErrorIntersectThreshold, &text)) return false;
    int32_t number = 0;
    // Numbers are tried before words: "12" gives 12. "-3" is negative, so it goes on to the word
    // table, matches nothing there and raises error 748.
    if (QdTypeConvertStringToLongInteger(text, &number) && number >= 0) {
      *r_threshold = static_cast<uint32_t>(number);
      return true;
    }
    static const struct {
      const char *word;
      uint32_t threshold;
    } kWords[] = {{"bounds", 0}, {"pixels", 1}, {"opaque pixels", 255}};
    for (const auto &row : kWords) {
      // Case is ignored, so "Opaque Pixels" gives 255.
      if (QdStringIsEqualToCString(text, row.word, kQdStringOptionCompareCaseless)) {
        *r_threshold = row.threshold;
        return true;
      }
    }
    ctx.throwError(kExecErrorIntersectThresholdWord, text);
    return false;
  }


  QdChunk *first_ = nullptr;
  QdChunk *second_ = nullptr;
  QdExpression *threshold_ = nullptr;
};

}  // namespace

void QdSyntaxRegisterInterfaceFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdMouse,
                           [](QdFunctionId) -> QdExpression * { return new QdMouseFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdCurrentwindow,
                           [](QdFunctionId) -> QdExpression * { return new QdTopStackFunction; });
  // One class serves this id and the next. The flag decides whether the point is taken on the
  // default stack's card (false) or on the screen (true).
  QdSyntaxRegisterFunction(kQdFunctionIdControlatloc, [](QdFunctionId) -> QdExpression * {
    return new QdControlAtLocFunction(false);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdControlatscreenloc, [](QdFunctionId) -> QdExpression * {
    return new QdControlAtLocFunction(true);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdIntersect,
                           [](QdFunctionId) -> QdExpression * { return new QdIntersectFunction; });
}
