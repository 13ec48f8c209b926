// Parse and evaluation of the selection functions: the selected text, chunk, lines and place
// of the active field (or of a field or button named), empty when nothing is selected; the
// field with the text selection and the image being painted on; selectedObject lists the
// selected objects; selectedButton names the hilited button of a family.
#include "engine/syntax/selection_functions.h"

#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/function_results.h"
#include "engine/text/text.h"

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

// What a field's selection gives for the function.
QdStringRef DescribeFieldSelection(QdField *field, QdFunctionId id) {
  switch (id) {
    case kQdFunctionIdSelectedchunk:
      return field->getSelectedChunk();
    case kQdFunctionIdSelectedlines:
      return field->getSelectedLine();
    case kQdFunctionIdSelectedloc:
      return field->getSelectedLoc();
    default:
      return field->getSelectedText();
  }
}

// A button's menu has a selected line and no place; false when it cannot be described.
bool DescribeButtonSelection(QdButton *button, QdFunctionId id, QdStringRef *r_text) {
  switch (id) {
    case kQdFunctionIdSelectedchunk:
      return button->getSelectedChunk(r_text);
    case kQdFunctionIdSelectedlines:
      return button->getSelectedLine(r_text);
    case kQdFunctionIdSelectedloc:
      *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
    default:
      return button->getSelectedText(r_text);
  }
}

void StoreSelectionOf(QdExecContext &ctx, QdObject *object, QdFunctionId id,
                      QdExecValue &r_value) {
  QdStringRef text = nullptr;
  if (object->getChunkType() == kQdChunkTypeButton) {
    if (!DescribeButtonSelection(static_cast<QdButton *>(object), id, &text)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  } else {
    text = DescribeFieldSelection(static_cast<QdField *>(object), id);
  }
  QdFunctionStoreString(r_value, text);
}

// selectedText and its kin: "the F", "the F of chunk", "F()" or "F(chunk)".
class QdSelectionOfFunction : public QdExpression {
 public:
  explicit QdSelectionOfFunction(QdFunctionId id) : id_(id) {}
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
      StoreSelectionOf(ctx, found.object, id_, r_value);
      return;
    }
    QdObject *active = gActiveField.get();
    if (active == nullptr) {
      StoreEmpty(r_value);
      return;
    }
    // The field of a button's menu answers with the button's selected chunk.
    QdObject *owner = active->getOwner();
    if (id_ == kQdFunctionIdSelectedchunk && owner != nullptr &&
        owner->getChunkType() == kQdChunkTypeButton) {
      StoreSelectionOf(ctx, owner, id_, r_value);
      return;
    }
    StoreSelectionOf(ctx, active, id_, r_value);
  }

 private:
  QdParseStatus parseChunk(QdScriptPoint &point) {
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorObject);
    return kQdParseStatusNormal;
  }

  QdFunctionId id_;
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
      evalNumbered(ctx, gActivePaintImage.get(), "image", r_value);
      return;
    }
    if (id_ == kQdFunctionIdSelectedfield) {
      evalNumbered(ctx, gActiveField.get(), "field", r_value);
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
  // "image N" with the number of the image being painted on, "field N" with the number of the
  // field holding the text selection; empty when there is none.
  static void evalNumbered(QdExecContext &ctx, QdObject *object, const char *kind,
                           QdExecValue &r_value) {
    uint32_t number = 0;
    if (object == nullptr) {
      StoreEmpty(r_value);
      return;
    }
    if (!object->getPropertyAsUInt(&ctx, 0, kQdPropertyIdNumber, false, &number)) return;
    QdStringRef text = nullptr;
    if (!QdStringFormat(&text, "%s %u", kind, number)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    r_value.payload.valueRef = text;
    r_value.type = kQdExecValueTypeStringRef;
  }

  QdFunctionId id_;
};

// Calls visit(button, number) on the buttons of one layer of a card in numbering order, with
// their running number: the background layer is the card's background groups, the card layer
// every other control it shows.
template <typename Visit>
bool VisitLayerButtons(QdCard *card, bool background, Visit visit) {
  uint32_t number = 0;
  return QdControlFirstInLayer(card, background ? kQdChunkTypeBackground : kQdChunkTypeCard,
                               [&](QdObject *control) {
                                 return control->getChunkType() == kQdChunkTypeButton &&
                                        visit(static_cast<QdButton *>(control), ++number);
                               }) != nullptr;
}

// "card button N" or "bkgnd button N" for the first button of the family hilited on the card,
// numbered among the buttons of its layer as the stack's current card counts them (the walk's
// own number when the card is not the current one and the current one does not show it);
// empty when none is.
bool DescribeHilitedButtonOfFamily(QdCard *card, int32_t family, bool background,
                                   QdStringRef *r_text) {
  QdButton *hilited = nullptr;
  uint32_t number = 0;
  VisitLayerButtons(card, background, [&](QdButton *button, uint32_t n) {
    if (button->family != family || !button->getCardHiliteValue(card->id)) return false;
    hilited = button;
    number = n;
    return true;
  });
  if (hilited == nullptr) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  QdStack *stack = card->getStackObject();
  if (stack != nullptr && stack->currentCard != nullptr && stack->currentCard != card)
    VisitLayerButtons(stack->currentCard, background, [&](QdButton *button, uint32_t n) {
      if (button != hilited) return false;
      number = n;
      return true;
    });
  return QdStringFormat(r_text, "%s button %u", background ? "bkgnd" : "card", number);
}

// The card a stack shows now.
QdCard *ThisCardOf(QdStack *stack) {
  QdCard *card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
  stack->setMarkedOnly(false);
  return card;
}

// selectedButton of [card | background] family N [of object]: the hilited button of a family
// of buttons on the current card of the default stack, or on the card (or a stack's current
// card) named.
class QdSelectedButtonFunction : public QdExpression {
 public:
  ~QdSelectedButtonFunction() override {
    delete family_;
    delete object_;
  }

  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    if (!SkipSymbol(point, kQdSymbolTypeOf)) return QdParseFail(point, kParseErrorNoOf);
    background_ = QdParseSkipAnyWord(point, {"background", "bg", "bkgnd"});
    if (!background_) QdParseSkipAnyWord(point, {"card", "cards", "cd", "cds"});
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
    QdCard *card = nullptr;
    if (object_ != nullptr) {
      // Only a card, or a stack by its current card, has buttons of its own to ask.
      QdObjectPtr found;
      QdChunkType type = kQdChunkTypeNone;
      if (object_->getObject(ctx, found) && found.object != nullptr)
        type = found.object->getChunkType();
      if (type == kQdChunkTypeCard) {
        card = static_cast<QdCard *>(found.object);
      } else if (type == kQdChunkTypeStack) {
        card = ThisCardOf(static_cast<QdStack *>(found.object));
      } else {
        ctx.throwError(kExecErrorFamilyObject);
        return;
      }
    } else if (QdObject *stack = gDefaultStack.get();
               stack != nullptr && stack->getChunkType() == kQdChunkTypeStack) {
      card = ThisCardOf(static_cast<QdStack *>(stack));
    }
    if (card == nullptr) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdStringRef text = nullptr;
    if (!DescribeHilitedButtonOfFamily(card, family, background_, &text)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdFunctionStoreString(r_value, text);
  }

 private:
  QdExpression *family_ = nullptr;
  QdChunk *object_ = nullptr;
  bool background_ = false;
};

}  // namespace

void QdSyntaxRegisterSelectionFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdSelectedbutton, [](QdFunctionId) -> QdExpression * {
    return new QdSelectedButtonFunction;
  });
  for (QdFunctionId id : {kQdFunctionIdSelectedchunk, kQdFunctionIdSelectedlines,
                          kQdFunctionIdSelectedloc, kQdFunctionIdSelectedtext})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdSelectionOfFunction(which); });
  for (QdFunctionId id :
       {kQdFunctionIdSelectedfield, kQdFunctionIdSelectedimage, kQdFunctionIdSelectedgraphic})
    QdSyntaxRegisterFunction(
        id, [](QdFunctionId which) -> QdExpression * { return new QdSelectedFunction(which); });
}
