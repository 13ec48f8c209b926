// Parse and evaluation of the selection functions. No field holds an editing selection and no
// image is painted in this build, so the text and image forms answer empty, as when nothing is
// selected; selectedObject lists the selected objects.
#include "engine/syntax/selection_functions.h"

#include "engine/image/image.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/syntax/clock_functions.h"

namespace {

enum : uint16_t {
  kParseErrorObject = 142,
  kParseErrorFamily = 122,
  kParseErrorNoOf = 123,
  kParseErrorNoFamily = 367,
  kParseErrorFamilyObject = 368,
  kExecErrorFamily = 526,
  kExecErrorFamilyObject = 527,
  kExecErrorSelectionObject = 525,
};

void StoreEmpty(QdExecValue &r_value) {
  r_value.payload.valueRef = QdValueRetain(kQdEmptyString);
  r_value.type = kQdExecValueTypeStringRef;
}

bool SkipSymbol(QdScriptPoint &point, QdSymbolType type) {
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

// selectedText and its kin: "the F", "the F of chunk", "F()" or "F(chunk)".
class QdSelectionOfFunction : public QdExpression {
 public:
  ~QdSelectionOfFunction() override { delete object_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    if (SkipSymbol(point, kQdSymbolTypeOf)) return parseChunk(point);
    if (the_form) return kQdParseStatusNormal;
    if (!SkipSymbol(point, kQdSymbolTypeBeginGroup))
      return QdParseFail(point, kQdParseErrorNoOpenParen);
    if (SkipSymbol(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
    if (parseChunk(point) != kQdParseStatusNormal) return kQdParseStatusError;
    if (!SkipSymbol(point, kQdSymbolTypeEndGroup))
      return QdParseFail(point, kQdParseErrorTooManyParameters);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    if (object_ != nullptr) {
      // Only fields and buttons (their menus) hold a text selection.
      QdObjectPtr found;
      if (!object_->getObject(ctx, found) || found.object == nullptr ||
          (found.object->getChunkType() != kQdChunkTypeField &&
           found.object->getChunkType() != kQdChunkTypeButton)) {
        ctx.throwError(kExecErrorSelectionObject);
        return;
      }
    }
    StoreEmpty(r_value);
  }

 private:
  QdParseStatus parseChunk(QdScriptPoint &point) {
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorObject);
    return kQdParseStatusNormal;
  }

  QdChunk *object_ = nullptr;
};

// selectedField, selectedImage and selectedObject take no parameter.
class QdSelectedFunction : public QdExpression {
 public:
  explicit QdSelectedFunction(QdFunctionId id) : id_(id) {}

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    if (id_ == kQdFunctionIdSelectedimage) {
      evalSelectedImage(ctx, r_value);
      return;
    }
    if (id_ != kQdFunctionIdSelectedgraphic) {
      StoreEmpty(r_value);
      return;
    }
    QdStringRef ids = nullptr;
    if (!gSelection.getLongIds(&ids)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    r_value.payload.valueRef = ids;
    r_value.type = kQdExecValueTypeStringRef;
  }

 private:
  // "image N" with the number of the image being painted on; empty when none is.
  static void evalSelectedImage(QdExecContext &ctx, QdExecValue &r_value) {
    QdObject *image = gActivePaintImage.get();
    uint32_t number = 0;
    if (image == nullptr) {
      StoreEmpty(r_value);
      return;
    }
    if (!image->getPropertyAsUInt(&ctx, 0, kQdPropertyIdNumber, false, &number)) return;
    QdStringRef text = nullptr;
    if (!QdStringFormat(&text, "image %u", number)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    r_value.payload.valueRef = text;
    r_value.type = kQdExecValueTypeStringRef;
  }

  QdFunctionId id_;
};

// selectedButton of [card | background] family N [of object]: the hilited button of a family
// of radio buttons. No button exists in this build, so no family has one hilited.
class QdSelectedButtonFunction : public QdExpression {
 public:
  ~QdSelectedButtonFunction() override {
    delete family_;
    delete object_;
  }

  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    if (!SkipSymbol(point, kQdSymbolTypeOf)) return QdParseFail(point, kParseErrorNoOf);
    if (!QdParseSkipAnyWord(point, {"background", "bg", "bkgnd"}))
      QdParseSkipAnyWord(point, {"card", "cards", "cd", "cds"});
    if (!QdParseSkipWord(point, "family")) return QdParseFail(point, kParseErrorNoFamily);
    if (point.parseExpression(true, false, family_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorFamily);
    if (!SkipSymbol(point, kQdSymbolTypeOf)) return kQdParseStatusNormal;
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorFamilyObject);
    return kQdParseStatusNormal;
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    int32_t family = 0;
    if (!ctx.evalExprAsInt(family_, kExecErrorFamily, &family)) return;
    if (object_ != nullptr) {
      QdObjectPtr found;
      if (!object_->getObject(ctx, found) || found.object == nullptr) {
        ctx.throwError(kExecErrorFamilyObject);
        return;
      }
    }
    StoreEmpty(r_value);
  }

 private:
  QdExpression *family_ = nullptr;
  QdChunk *object_ = nullptr;
};

}  // namespace

void QdSyntaxRegisterSelectionFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdSelectedbutton, [](QdFunctionId) -> QdExpression * {
    return new QdSelectedButtonFunction;
  });
  for (QdFunctionId id : {kQdFunctionIdSelectedchunk, kQdFunctionIdSelectedlines,
                          kQdFunctionIdSelectedloc, kQdFunctionIdSelectedtext})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId) -> QdExpression * { return new QdSelectionOfFunction; });
  for (QdFunctionId id :
       {kQdFunctionIdSelectedfield, kQdFunctionIdSelectedimage, kQdFunctionIdSelectedgraphic})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdSelectedFunction(which); });
}
