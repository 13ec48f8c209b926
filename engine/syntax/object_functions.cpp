// The object and interface function classes: exists, owner, keys, within, textHeightSum, the
// modifier-key states, and the constant answers of stackSpace, screenType, screenVendor, menus
// and menuButton, with isNumber.
#include "engine/syntax/object_functions.h"

#include "engine/app/app.h"
#include "engine/exec/exec.h"
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/pasteboard_keys.h"
#include "engine/syntax/function_parse.h"

namespace {

// Codes for two stages: the parse ones go to QdParseFail, the execution ones are raised while a
// value is being worked out. The owner function has no execution code of its own, so its failures
// only set the error status.
enum : uint16_t {
  kParseErrorOf = 123,
  kParseErrorNoOpen = 124,
  kParseErrorClose = 125,
  kParseErrorObject = 142,
  kParseErrorKeys = 209,
  kParseErrorWithinChunk = 451,
  kParseErrorWithinPoint = 452,
  kExecErrorKeys = 277,
  kExecErrorTextHeightSum = 590,
  kExecErrorWithinObject = 627,
  kExecErrorWithinPoint = 628,
};

// The caps lock bit in gEventModifiers, apart from the 1, 2 and 4 that modifierBit returns for the
// other keys.
constexpr uint32_t kModifierCapsLock = 0x80;

// The whole payload is zeroed first, so that no stale bits remain beside the bool.
void StoreBool(QdExecValue &r_value, bool value) {
  r_value.payload.bits = 0;
  r_value.payload.boolValue = value;
  r_value.type = kQdExecValueTypeBool;
}

// Hands the caller's reference over without retaining it, so a shared constant such as
// kQdEmptyString has to be retained before the call.
void StoreString(QdExecValue &r_value, QdStringRef text) {
  r_value.payload.valueRef = text;
  r_value.type = kQdExecValueTypeStringRef;
}

// Callers try one symbol after another at the same place, so they count on a failed skip leaving
// the point where it was.
bool SkipSymbol(QdScriptPoint &point, QdSymbolType type) {
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

// exists, owner, textHeightSum: "the F of chunk" or "F(chunk)".
class QdObjectFunction : public QdExpression {
 public:
  explicit QdObjectFunction(QdFunctionId id) : id_(id) {}
  ~QdObjectFunction() override { delete object_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // Which symbol opened the operand decides how it ends: after "of" nothing closes it, after a
    // parenthesis the closing one is required. the_form does not restrict the choice, it only
    // picks the error code when neither symbol is there.
    const bool of = SkipSymbol(point, kQdSymbolTypeOf);
    if (!of && !SkipSymbol(point, kQdSymbolTypeBeginGroup))
      return QdParseFail(point, the_form ? kParseErrorOf : kParseErrorNoOpen);
    // Stored in the member before parsing, so the destructor frees the chunk when the parse fails
    // half way.
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorObject);
    if (!of && !SkipSymbol(point, kQdSymbolTypeEndGroup))
      return QdParseFail(point, kParseErrorClose);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // Answered before the object is resolved below, because for exists a missing object is the
    // answer false and not an error.
    if (id_ == kQdFunctionIdExistence) {
      bool exists = false;
      QdExecInterfaceEvalThereIsAnObject(ctx, object_, exists);
      StoreBool(r_value, exists);
      return;
    }
    QdObjectPtr found;
    if (!object_->getObject(ctx, found) || found.object == nullptr) {
      // The function's own code is thrown only when resolving the chunk left no error, so a more
      // exact error is not covered by a general one.
      if (id_ == kQdFunctionIdTextheightsum && !ctx.hasError())
        ctx.throwError(kExecErrorTextHeightSum);
      if (!ctx.hasError()) ctx.setStatus(kQdExecStatusError);
      return;
    }
    // The height is one property read from the one object found; nothing is added up here.
    if (id_ == kQdFunctionIdTextheightsum) {
      int32_t height = 0;
      if (!found.object->getPropertyAsInt(&ctx, found.partId, kQdPropertyIdFormattedheight, false,
                                          &height)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      r_value.payload.bits = 0;
      r_value.payload.intValue = height;
      r_value.type = kQdExecValueTypeInt;
      return;
    }
    // owner: the object's owner property, the name of what holds it (empty for a main stack,
    // which the dispatcher holds).
    QdStringRef name = nullptr;
    if (!found.object->getPropertyAsString(&ctx, found.partId, kQdPropertyIdOwner, false, &name)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    // A null name would not be a usable string value, so it becomes the empty string, retained
    // because StoreString gives the reference away.
    StoreString(r_value,
                name != nullptr ? name : static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)));
  }

 private:
  QdFunctionId id_;
  QdChunk *object_ = nullptr;
};

// keys(array), the keys of array: one key a line.
class QdKeysFunction : public QdExpression {
 public:
  ~QdKeysFunction() override { delete array_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // The parenthesis is tried only outside the "the" form. "keys(a)" sets open; "the keys of a"
    // and "keys of a" leave it false and must then have "of".
    const bool open = !the_form && SkipSymbol(point, kQdSymbolTypeBeginGroup);
    if (!open && !SkipSymbol(point, kQdSymbolTypeOf)) return QdParseFail(point, kParseErrorOf);
    if (point.parseExpression(true, false, array_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorKeys);
    if (open) SkipSymbol(point, kQdSymbolTypeEndGroup);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef keys = nullptr;
    QdPasteboardFamily family;
    bool drag;
    // The operand is looked at as an expression before it is evaluated: when it names a
    // pasteboard, the keys come from there and array_ is never evaluated as an array. family and
    // drag are read only when this returns true.
    if (QdSyntaxPasteboardKeysSource(array_, &family, &drag)) {
      QdExecPasteboardEvalKeys(ctx, family, drag, &keys);
    } else {
      QdAutoRef<QdArrayRef> array;
      ctx.evalExprAsArrayOrEmpty(array_, &array);
      if (ctx.hasError()) return;
      QdExecArraysEvalKeys(ctx, array, keys);
    }
    // Neither branch reports failure through a return value, so the context is asked. On an error
    // r_value never takes the keys, and they are released here.
    if (ctx.hasError()) {
      QdValueRelease(keys);
      return;
    }
    StoreString(r_value, keys);
  }

 private:
  QdExpression *array_ = nullptr;
};

// within(object, point): whether the point lies in the object's rectangle.
class QdWithinFunction : public QdExpression {
 public:
  ~QdWithinFunction() override {
    delete object_;
    delete point_;
  }

  // The "the" flag is ignored, as two operands need the parenthesised form.
  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    if (!SkipSymbol(point, kQdSymbolTypeBeginGroup)) return QdParseFail(point, kParseErrorNoOpen);
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorWithinChunk);
    QdTokenClass token_class;
    // The tests run in order: a token must be read before token_class has a value, and the point
    // is parsed only after a comma. A missing comma and a bad point share one code.
    if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassComma ||
        point.parseExpression(true, false, point_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorWithinPoint);
    if (!SkipSymbol(point, kQdSymbolTypeEndGroup)) return QdParseFail(point, kParseErrorClose);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdObjectPtr found;
    if (!object_->getObject(ctx, found) || found.object == nullptr) {
      if (!ctx.hasError()) ctx.throwError(kExecErrorWithinObject);
      return;
    }
    QdPoint at;
    if (!ctx.evalExprAsPoint(point_, kExecErrorWithinPoint, &at)) return;
    bool within = false;
    // The point is tested against the object's rect as both stand, with no conversion between
    // coordinate systems in this function.
    QdExecInterfaceEvalIsWithin(ctx, at, found.object->rect, within);
    if (!ctx.hasError()) StoreBool(r_value, within);
  }

 private:
  QdChunk *object_ = nullptr;
  QdExpression *point_ = nullptr;
};

// isNumber(text): whether the text reads as a number.
class QdIsNumberFunction : public QdExpression {
 public:
  ~QdIsNumberFunction() override { delete text_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseOneParameter(*this, point, the_form, 0, text_);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(text_, kQdExecErrorParameter, &text)) return;
    double number = 0;
    // Only the success of the conversion counts and the number itself is dropped, so text that is
    // not a number gives false and raises no error.
    StoreBool(r_value, QdTypeConvertStringToReal(text, &number, false));
  }

 private:
  QdExpression *text_ = nullptr;
};

// The parameterless answers: a modifier key's state ("down" or "up"), or a constant.
class QdStateFunction : public QdExpression {
 public:
  explicit QdStateFunction(QdFunctionId id) : id_(id) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  // The fixed answers and menuButton have their own cases; the remaining ids are taken for
  // modifier keys and fall to the default.
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    switch (id_) {
      case kQdFunctionIdStackspace:
        r_value.payload.bits = 0;
        r_value.payload.intValue = 1000000;
        r_value.type = kQdExecValueTypeInt;
        return;
      case kQdFunctionIdScreentype:
        // The display's visual class: true colour with direct colour maps.
        StoreName(r_value, "DirectColor");
        return;
      case kQdFunctionIdScreenvendor:
        StoreName(r_value, "Quaverline headless display");
        return;
      case kQdFunctionIdMenus:
        StoreString(r_value, static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)));
        return;
      case kQdFunctionIdMenubutton: {
        // The name of the button whose menu is open, while it lives.
        QdStringRef name = nullptr;
        QdObject *owner = gMenuObject.get();
        // No open menu and a name that cannot be formatted both answer with the empty string.
        if (owner == nullptr || !owner->formatNameProperty(kQdPropertyName, 0, &name))
          name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
        StoreString(r_value, name);
        return;
      }
      default:
        // With gEventModifiers at 3, shift (bit 1) and command (bit 2) answer "down" and option
        // (bit 4) answers "up". The event ids read this same mask, so eventShiftKey and shiftKey
        // agree.
        StoreName(r_value, (gEventModifiers & modifierBit()) != 0 ? "down" : "up");
        return;
    }
  }

 private:
  uint32_t modifierBit() const {
    switch (id_) {
      case kQdFunctionIdShiftkey:
      case kQdFunctionIdEventshiftkey:
        return 1;
      // Command and control share a bit, so the two functions cannot be told apart by their
      // answers.
      case kQdFunctionIdCommandkey:
      case kQdFunctionIdControlkey:
      case kQdFunctionIdEventcommandkey:
      case kQdFunctionIdEventcontrolkey:
        return 2;
      case kQdFunctionIdOptionkey:
      case kQdFunctionIdEventoptionkey:
        return 4;
      // Reached by both caps lock ids, and by any other id that has no case here or in eval.
      default:
        return kModifierCapsLock;
    }
  }
  // The result is typed as a name and not as a string, and gets a reference of its own through the
  // retain.
  static void StoreName(QdExecValue &r_value, const char *text) {
    r_value.payload.valueRef = QdValueRetain(QdNAME(text));
    r_value.type = kQdExecValueTypeNameRef;
  }

  QdFunctionId id_;
};

}  // namespace

// The factories capture nothing: the id arrives as an argument when a node is made, which lets one
// class serve several ids.
void QdSyntaxRegisterObjectFunctions() {
  for (QdFunctionId id : {kQdFunctionIdExistence, kQdFunctionIdOwner, kQdFunctionIdTextheightsum})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdObjectFunction(which); });
  QdSyntaxRegisterFunction(kQdFunctionIdKeys,
                           [](QdFunctionId) -> QdExpression * { return new QdKeysFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdWithin,
                           [](QdFunctionId) -> QdExpression * { return new QdWithinFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdIsnumber,
                           [](QdFunctionId) -> QdExpression * { return new QdIsNumberFunction; });
  // An id added to this list also needs a case in eval or in modifierBit, or it will answer with
  // the caps lock state.
  for (QdFunctionId id :
       {kQdFunctionIdCapslockkey, kQdFunctionIdCommandkey, kQdFunctionIdControlkey,
        kQdFunctionIdMenubutton, kQdFunctionIdMenus, kQdFunctionIdOptionkey,
        kQdFunctionIdScreentype, kQdFunctionIdScreenvendor, kQdFunctionIdShiftkey,
        kQdFunctionIdStackspace, kQdFunctionIdEventcapslockkey, kQdFunctionIdEventcommandkey,
        kQdFunctionIdEventcontrolkey, kQdFunctionIdEventoptionkey, kQdFunctionIdEventshiftkey})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdStateFunction(which); });
}
