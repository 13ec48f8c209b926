// Parse and evaluation of fontNames and fontStyles through the graphics library's fonts.
#include "engine/syntax/font_functions.h"

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "graphics/graphics.h"

namespace {

enum : uint16_t {
  kParseErrorFontNames = 137,
  kParseErrorFontStyles = 139,
  kExecErrorFontNamesKind = 214,
  kExecErrorFontStylesName = 216,
  kExecErrorFontStylesSize = 217,
};

// The names that stand for the theme's fonts come before the installed ones.
const char kThemeFontNames[] =
    "(Default)\n(Styled Text)\n(Menu)\n(Text)\n(Message)\n(Tooltip)\n(System)";
// Scalable faces are drawn in every style, synthesised where the family has no such face.
const char kFontStyles[] = "plain\nbold\nitalic\nbold-italic";

int32_t CompareNames(void *, QdValueRef left, QdValueRef right) {
  return QdStringCompareTo(static_cast<QdStringRef>(left), static_cast<QdStringRef>(right),
                           kQdStringOptionCompareExact);
}

// The installed families, sorted, one a line after the theme names; none without a user
// interface.
bool CreateFontNames(QdStringRef *r_names) {
  QdAutoRef<QdStringRef> names;
  if (!QdStringCreateMutable(0, &names) ||
      !QdStringAppendNativeChars(names, kThemeFontNames, sizeof kThemeFontNames - 1))
    return false;
  QdAutoRef<QdProperListRef> families;
  if (!gNoUserInterface && QdGFontGetPlatformFontList(&families)) {
    if (!QdProperListStableSort(families, false, CompareNames, nullptr)) return false;
    uintptr_t at = 0;
    QdValueRef family = nullptr;
    while (QdProperListIterate(families, &at, &family))
      if (!QdStringAppendNativeChar(names, '\n') ||
          !QdStringAppend(names, static_cast<QdStringRef>(family)))
        return false;
  }
  return QdStringCopyAndRelease(names.take(), r_names);
}

void StoreString(QdExecValue &r_value, QdStringRef text) {
  r_value.payload.valueRef = text;
  r_value.type = kQdExecValueTypeStringRef;
}

class QdFontNamesFunction : public QdExpression {
 public:
  ~QdFontNamesFunction() override { delete kind_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    if (the_form) return QdFunctionParseNoParameters(*this, point, true);
    if (parseOptionalParameter(point, false, kind_) == kQdParseStatusNormal)
      return kQdParseStatusNormal;
    gParseErrors->addAt(kParseErrorFontNames, line, column);
    return kQdParseStatusError;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // The kind (printer or screen fonts) names the same list on this system.
    QdAutoRef<QdStringRef> kind;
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
    if (!QdStringCreateWithCString(kFontStyles, &styles)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    StoreString(r_value, styles);
  }

 private:
  QdExpression *params_[7] = {};
};

}  // namespace

void QdSyntaxRegisterFontFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdFontnames,
                           [](QdFunctionId) -> QdExpression * { return new QdFontNamesFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdFontstyles,
                           [](QdFunctionId) -> QdExpression * { return new QdFontStylesFunction; });
}
