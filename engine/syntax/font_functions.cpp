// Parse and evaluation of fontNames, fontStyles, fontSizes, fontLanguage and measureText
// (measureUnicodeText) through the graphics library's fonts.
#include "engine/syntax/font_functions.h"

#include <type_traits>

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"

namespace {

// Implements the font query functions as expression nodes: parse stores the operand expressions,
// and eval turns them into strings, asks the platform or text routines for an answer and places
// that in the result value. The operand nodes are raw pointers that start null and are deleted by
// the node's destructor, so a parse that fails halfway leaves nothing uninitialised. fontSizes and
// fontLanguage share one template, and the two measuring functions share one class with a flag.
enum : uint16_t {
  kParseErrorFontNames = 137,
  kParseErrorFontSizes = 138,
  kParseErrorFontStyles = 139,
  kParseErrorMeasureTextMode = 533,
  kParseErrorMeasureTextObject = 531,
  kParseErrorMeasureTextText = 532,
  kParseErrorFontLanguage = 583,
  kExecErrorFontSizes = 215,
  kExecErrorFontNamesKind = 214,
  kExecErrorFontStylesName = 216,
  kExecErrorFontStylesSize = 217,
  kExecErrorMeasureTextOperand = 73,
  kExecErrorMeasureTextObject = 797,
  kExecErrorFontLanguage = 908,
};

// The names that stand for the theme's fonts come before the installed ones.
const char kThemeFontNames[] =
    "(Default)\n(Styled Text)\n(Menu)\n(Text)\n(Message)\n(Tooltip)\n(System)";
// The theme names, then the installed families one a line.
bool CreateFontNames(QdStringRef *r_names) {
  QdAutoRef<QdStringRef> names, families;
  // The list is built in a mutable string. Subtracting one from sizeof leaves out the literal's
  // terminating zero, which would otherwise become part of the text.
  if (!QdStringCreateMutable(0, &names) ||
      !QdStringAppendNativeChars(names, kThemeFontNames, sizeof kThemeFontNames - 1) ||
      !QdPlatformFontListNames(&families))
    return false;
  // The separating newline is added only when families follow, so a system that reports none gets
  // the seven theme names without an empty last line.
  if (!QdStringIsEmpty(families) &&
      (!QdStringAppendNativeChar(names, '\n') || !QdStringAppend(names, families)))
    return false;
  // take() makes the QdAutoRef give up the string, because the call releases it; keeping it would
  // release it twice.
  return QdStringCopyAndRelease(names.take(), r_names);
}

// No reference is added here: the value takes over the one the caller holds. Callers therefore
// pass a raw pointer, not one that a QdAutoRef will release on return.
void StoreString(QdExecValue &r_value, QdStringRef text) {
  r_value.payload.valueRef = text;
  r_value.type = kQdExecValueTypeStringRef;
}

class QdFontNamesFunction : public QdExpression {
 public:
  ~QdFontNamesFunction() override { delete kind_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // The "the" form takes no parameter, so kind_ stays null and eval falls back to the empty
    // string.
    if (the_form) return QdFunctionParseNoParameters(*this, point, true);
    if (parseOptionalParameter(point, false, kind_) == kQdParseStatusNormal)
      return kQdParseStatusNormal;
    gParseErrors->addAt(kParseErrorFontNames, line, column);
    return kQdParseStatusError;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // The kind (printer or screen fonts) names the same list on this system.
    QdAutoRef<QdStringRef> kind;
    // The operand is still evaluated although its text is not used, so an error inside the
    // expression stops the function as it would anywhere else.
    if (!ctx.evalOptionalExprAsString(kind_, kQdEmptyString, kExecErrorFontNamesKind, &kind))
      return;
    QdStringRef names = nullptr;
    if (!CreateFontNames(&names)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    StoreString(r_value, names);
  }

 private:
  QdExpression *kind_ = nullptr;
};

class QdFontStylesFunction : public QdExpression {
 public:
  ~QdFontStylesFunction() override { QdExpressionDeleteAll(params_, 7); }

  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    // Exactly two parameters are asked for: the font name goes to params_[0] and the size to
    // params_[1]. The other slots stay null.
    if (parseCountedParameters(point, 2, 2, params_) == kQdParseStatusNormal)
      return kQdParseStatusNormal;
    gParseErrors->addAt(kParseErrorFontStyles, line, column);
    return kQdParseStatusError;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> name;
    uint32_t size = 0;
    if (!ctx.evalExprAsString(params_[0], kExecErrorFontStylesName, &name) ||
        !ctx.evalNonEmptyExprAsUInt(params_[1], kExecErrorFontStylesSize, &size))
      return;
    QdStringRef styles = nullptr;
    // A failed listing sets the error status without adding a code of its own, and r_value is left
    // unset.
    if (!QdPlatformFontListStyles(name, uint16_t(size), &styles)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    StoreString(r_value, styles);
  }

 private:
  QdExpression *params_[7] = {};
};

// fontSizes(font) and fontLanguage(font): one text operand handed to the routine.
template <typename Out, bool (*kRoutine)(QdExecContext &, QdStringRef, Out *), uint16_t kParseCode,
          uint16_t kEvalCode>
class QdFontQueryFunction : public QdExpression {
 public:
  ~QdFontQueryFunction() override { delete font_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    if (parseOneParameter(point, the_form, font_) == kQdParseStatusNormal)
      return kQdParseStatusNormal;
    gParseErrors->addAt(kParseCode, line, column);
    return kQdParseStatusError;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> font;
    if (!ctx.evalExprAsString(font_, kEvalCode, &font)) return;
    // Out has to be a pointer type, since the answer starts as null and the routine fills it in.
    Out answer = nullptr;
    // On failure the function returns without throwing, so any report is left to the routine, and
    // r_value is not touched.
    if (!kRoutine(ctx, font, &answer)) return;
    r_value.payload.valueRef = answer;
    // The type tag is chosen at compile time and must agree with the reference stored above:
    // fontLanguage answers a name, fontSizes a string.
    r_value.type =
        std::is_same_v<Out, QdNameRef> ? kQdExecValueTypeNameRef : kQdExecValueTypeStringRef;
  }

 private:
  QdExpression *font_ = nullptr;
};

// measureText(text, object [, mode]): the text's width, size or bounds in the object's font.
class QdMeasureTextFunction : public QdExpression {
 public:
  explicit QdMeasureTextFunction(bool unicode) : unicode_(unicode) {}
  ~QdMeasureTextFunction() override {
    delete text_;
    delete object_;
    delete mode_;
  }

  // Parses the parentheses itself instead of using the shared parameter helpers, because the
  // second operand is an object chunk and not an ordinary expression.
  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBeginGroup, 0) != kQdParseStatusNormal)
      return QdParseFail(point, kQdParseErrorNoOpenParen);
    if (point.parseExpression(true, false, text_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorMeasureTextText);
    object_ = new QdChunk(false);
    // A missing comma and an unreadable object both give error 531.
    if (!SkipComma(point) || object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorMeasureTextObject);
    if (SkipComma(point)) {
      if (point.parseExpression(true, false, mode_) != kQdParseStatusNormal)
        return QdParseFail(point, kParseErrorMeasureTextMode);
    } else {
      // SkipComma has consumed a token that was not a comma, normally the closing parenthesis, so
      // it is put back for the check below.
      point.backup();
    }
    // Whatever stands here other than the closing parenthesis counts as an extra parameter: in
    // measureText(a, field 1, b, c) the comma after b triggers this error.
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeEndGroup, 0) != kQdParseStatusNormal)
      return QdParseFail(point, kQdParseErrorTooManyParameters);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdObjectPtr object;
    // The object is resolved before the text and mode are evaluated, so a bad object is reported
    // first and the other operands do not run.
    if (!object_->getObject(ctx, object) || object.object == nullptr) {
      ctx.throwError(kExecErrorMeasureTextObject);
      return;
    }
    QdAutoRef<QdStringRef> text, mode;
    // An omitted mode reaches the measuring routine as null, which keeps it distinct from an empty
    // string.
    if (!ctx.evalExprAsString(text_, kExecErrorMeasureTextOperand, &text) ||
        !ctx.evalOptionalExprAsStringOrNull(mode_, kExecErrorMeasureTextOperand, &mode))
      return;
    QdStringRef answer = nullptr;
    if (QdExecTextEvalMeasureText(ctx, object.object, text, mode, unicode_, &answer))
      StoreString(r_value, answer);
  }

 private:
  // Consumes the next token whatever it is. A caller that goes on after a false result must back
  // up first.
  static bool SkipComma(QdScriptPoint &point) {
    QdTokenClass token_class;
    // token_class is read only after next succeeds, as it has no initial value.
    return point.next(token_class) == kQdParseStatusNormal && token_class == kQdTokenClassComma;
  }

  // Fixed at registration: false for measureText, true for measureUnicodeText.
  bool unicode_;
  QdExpression *text_ = nullptr;
  QdChunk *object_ = nullptr;
  QdExpression *mode_ = nullptr;
};

using QdFontSizesFunction = QdFontQueryFunction<QdStringRef, QdExecTextEvalFontsizes,
                                                kParseErrorFontSizes, kExecErrorFontSizes>;
using QdFontLanguageFunction = QdFontQueryFunction<QdNameRef, QdExecTextEvalFontlanguage,
                                                   kParseErrorFontLanguage, kExecErrorFontLanguage>;

}  // namespace

// Each lambda makes a new node on every call, so no two uses in a script share operand pointers.
void QdSyntaxRegisterFontFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdFontsizes,
                           [](QdFunctionId) -> QdExpression * { return new QdFontSizesFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdFontlanguage, [](QdFunctionId) -> QdExpression * {
    return new QdFontLanguageFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdMeasuretext, [](QdFunctionId) -> QdExpression * {
    return new QdMeasureTextFunction(false);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdMeasureunicodetext, [](QdFunctionId) -> QdExpression * {
    return new QdMeasureTextFunction(true);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdFontnames,
                           [](QdFunctionId) -> QdExpression * { return new QdFontNamesFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdFontstyles,
                           [](QdFunctionId) -> QdExpression * { return new QdFontStylesFunction; });
}
