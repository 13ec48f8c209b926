// Parse and evaluation of the functions that read where the pointer is and was clicked, what
// the last find found, the keys and the screen: each reads one piece of engine state. No field
// exists in this build, so the text under the pointer or the click, and what was found in a
// field, answer empty, as over anything that is not a field.
#include "engine/syntax/pointer_functions.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/function_results.h"
#include "engine/text/text.h"

namespace {

// The parse codes go to gParseErrors through WithCode; the execution codes go to the context when
// a parameter is evaluated, so that a failure there is reported under the function's own number.
enum : uint16_t {
  kParseErrorFlushEvents = 135,
  kParseErrorGlobalLoc = 149,
  kParseErrorLocalLoc = 221,
  kExecErrorFlushEvents = 212,
  kExecErrorGlobalLoc = 225,
  kExecErrorLocalLoc = 290,
};

using Answer = void (*)(QdExecContext &ctx, QdExecValue &r_value);

// Payload and type are set together, because the type decides which payload member a reader takes.
void StoreInteger(QdExecValue &r_value, int32_t number) {
  r_value.payload.intValue = number;
  r_value.type = kQdExecValueTypeInt;
}

// The form must contain exactly two integer places, matching the two arguments. When formatting
// fails the status is set and the result is left unwritten.
void StoreFormatted(QdExecContext &ctx, QdExecValue &r_value, const char *form, int32_t first,
                    int32_t second) {
  QdStringRef text = nullptr;
  if (!QdStringFormat(&text, form, first, second)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdFunctionStoreString(r_value, text);
}

// The copy a display routine makes, or a failed evaluation.
void StoreCopied(QdExecContext &ctx, QdExecValue &r_value, bool copied, QdStringRef text) {
  if (!copied || text == nullptr) {
    // A routine may report failure after it has already set the text, so that reference is
    // released here. Success with a null text counts as failure too.
    if (text != nullptr) QdValueRelease(text);
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdFunctionStoreString(r_value, text);
}

// The click functions report the stored click coordinates unchanged, whereas mouseH and mouseV
// query and convert the pointer's position at each evaluation.
void ClickH(QdExecContext &, QdExecValue &r_value) {
  StoreInteger(r_value, gClickX);
}
void ClickV(QdExecContext &, QdExecValue &r_value) {
  StoreInteger(r_value, gClickY);
}
void ClickLoc(QdExecContext &ctx, QdExecValue &r_value) {
  StoreFormatted(ctx, r_value, "%d,%d", gClickX, gClickY);
}
// Answers the long name, unlike mouseStack, which gives the short one.
void ClickStack(QdExecContext &ctx, QdExecValue &r_value) {
  QdFunctionStoreObjectName(ctx, gClickStack.get(), kQdPropertyIdLongName, r_value);
}

// The pointer on the screen, in the default stack's coordinates.
QdPoint PointerInDefaultStack() {
  int16_t x = 0, y = 0;
  QdScreenQueryMouse(&x, &y);
  int32_t local_x = x, local_y = y;
  // The steps must keep this order: taking off the stack's origin turns screen coordinates into
  // window ones, which QdInputWindowToStack then converts in place. With the pointer at 500,300
  // and the stack at 120,80, the conversion starts from 380,220. Without a default stack the
  // screen coordinates are returned as they are.
  if (QdObject *stack = gDefaultStack.get()) {
    local_x -= stack->rect.x;
    local_y -= stack->rect.y;
    QdInputWindowToStack(stack, &local_x, &local_y);
  }
  return {static_cast<int16_t>(local_x), static_cast<int16_t>(local_y)};
}
// mouseH and mouseV each query the pointer anew, so a script that reads one after the other may
// combine two positions if the pointer moves between them.
void MouseH(QdExecContext &, QdExecValue &r_value) {
  StoreInteger(r_value, PointerInDefaultStack().x);
}
void MouseV(QdExecContext &, QdExecValue &r_value) {
  StoreInteger(r_value, PointerInDefaultStack().y);
}
void MouseLoc(QdExecContext &ctx, QdExecValue &r_value) {
  // One query supplies both numbers, so they belong to the same position.
  const QdPoint at = PointerInDefaultStack();
  StoreFormatted(ctx, r_value, "%d,%d", at.x, at.y);
}
void MouseStack(QdExecContext &ctx, QdExecValue &r_value) {
  QdFunctionStoreObjectName(ctx, gMouseStack.get(), kQdPropertyIdShortName, r_value);
}
// The topmost control under the pointer on the mouse stack's current card.
void MouseControl(QdExecContext &ctx, QdExecValue &r_value) {
  // The cast gives null both for an empty handle and for an object that is not a stack; each null
  // then carries through the next two lines to the empty answer.
  QdStack *stack = dynamic_cast<QdStack *>(gMouseStack.get());
  QdCard *card = stack != nullptr ? stack->currentCard : nullptr;
  QdObject *control = card != nullptr ? card->findControlAtPoint(gMouseX, gMouseY) : nullptr;
  // The search can return the card itself, which is not a control and so counts as nothing found.
  if (control == nullptr || control == card) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  // The number in "control N" is the layer property, whereas the field functions use the number
  // property.
  QdFunctionStoreNumbered(ctx, control, "control %d", kQdPropertyIdLayer, r_value);
}
void MouseColor(QdExecContext &ctx, QdExecValue &r_value) {
  int16_t x = 0, y = 0;
  // The position stays in screen coordinates, because the pixel is read from the screen and not
  // from a stack.
  QdScreenQueryMouse(&x, &y);
  QdColor color = {0, 0, 0};
  if (gScreen != nullptr) gScreen->getPixelColorAt(x, y, &color);
  QdStringRef text = nullptr;
  // The shift keeps the high byte of a 16-bit component: 65535 becomes 255 and 32768 becomes 128.
  // Without a screen the colour stays black, "0,0,0".
  if (!QdStringFormat(&text, "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdFunctionStoreString(r_value, text);
}
void MouseClick(QdExecContext &, QdExecValue &r_value) {
  int16_t x = 0, y = 0;
  // The whole payload is cleared first, as the boolean may fill only part of it and would leave
  // old bits beside it.
  r_value.payload.bits = 0;
  // The click's position is fetched only because the call asks for it; the answer is just whether
  // there was a click, and false without a screen.
  r_value.payload.boolValue = gScreen != nullptr && gScreen->getMouseClick(0, &x, &y);
  r_value.type = kQdExecValueTypeBool;
}

// The field a handle holds (the last find's, the last click's), as "field N".
template <QdObjectHandle *kField>
void NumberedField(QdExecContext &ctx, QdExecValue &r_value) {
  // The template parameter is the address of the global handle, so the object is looked up at each
  // evaluation and not when the table is built.
  QdObject *field = kField->get();
  if (field == nullptr) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  QdFunctionStoreNumbered(ctx, field, "field %d", kQdPropertyIdNumber, r_value);
}

// What lies under the last click in the click field.
template <QdField::PointerForm kForm>
void AtClick(QdExecContext &, QdExecValue &r_value) {
  auto *field = dynamic_cast<QdField *>(gClickField.get());
  if (field == nullptr) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  // The second argument tells the field which place to describe: true for the last click, false in
  // AtMouse for the pointer.
  QdExecValueSetValueRef(r_value, field->describePointer(kForm, true));
}

// What lies under the pointer in the field under it on the mouse stack's current card.
template <QdField::PointerForm kForm>
void AtMouse(QdExecContext &, QdExecValue &r_value) {
  QdStack *stack = dynamic_cast<QdStack *>(gMouseStack.get());
  QdCard *card = stack != nullptr ? stack->currentCard : nullptr;
  // This asks the card for its mouse control instead of searching at gMouseX and gMouseY as
  // MouseControl does. A control that is not a field fails the cast below and answers empty.
  QdObject *control = card != nullptr ? card->getMouseControl() : nullptr;
  auto *field = dynamic_cast<QdField *>(control);
  if (field == nullptr) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  QdExecValueSetValueRef(r_value, field->describePointer(kForm, false));
}

// The found text and its chunk, line and location, from the field holding it.
template <QdStringRef (QdField::*kDescribe)()>
void Found(QdExecContext &, QdExecValue &r_value) {
  auto *field = dynamic_cast<QdField *>(gFoundField.get());
  if (field == nullptr) {
    QdFunctionStoreEmpty(r_value);
    return;
  }
  // The member pointer picks which of the field's describing methods runs, so one template serves
  // four functions.
  QdExecValueSetValueRef(r_value, (field->*kDescribe)());
}

// The control that has the keyboard focus, else the card of the stack with the focus.
void FocusedObject(QdExecContext &ctx, QdExecValue &r_value) {
  QdFunctionStoreObjectName(ctx, QdExecInterfaceGetFocusedObject(), kQdPropertyIdLongId, r_value);
}

// With no screen, this and the other functions that end in StoreCopied fail with the error status,
// while screenDepth and screenLoc still answer with zeros.
void KeysDown(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef keys = nullptr;
  const bool copied = gScreen != nullptr && gScreen->copyKeysDown(&keys);
  StoreCopied(ctx, r_value, copied, keys);
}
void MovingControls(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef list = nullptr;
  const bool copied = gScreen != nullptr && gScreen->listMovingObjects(&list);
  StoreCopied(ctx, r_value, copied, list);
}
void ColorNames(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef names = nullptr;
  const bool copied = gScreen != nullptr && gScreen->listColorNames(&names);
  StoreCopied(ctx, r_value, copied, names);
}

// Only the low 16 bits of the depth are used; without a screen it is 0.
uint32_t ScreenDepth() {
  return gScreen != nullptr ? gScreen->getDepth() & 0xFFFF : 0;
}
void ScreenDepthAnswer(QdExecContext &, QdExecValue &r_value) {
  StoreInteger(r_value, int32_t(ScreenDepth()));
}
void ScreenColors(QdExecContext &, QdExecValue &r_value) {
  // The count is a double because it can exceed a 32-bit integer: depth 24 gives 16777216, but
  // depth 32 gives 4294967296. Depth 0 gives 1.
  r_value.payload.doubleValue = std::pow(2.0, double(ScreenDepth()));
  r_value.type = kQdExecValueTypeDouble;
}
void ScreenName(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef name = nullptr;
  const bool copied = gScreen != nullptr && gScreen->copyDisplayName(&name);
  StoreCopied(ctx, r_value, copied, name);
}
// The centre of the first display's viewport.
void ScreenLoc(QdExecContext &ctx, QdExecValue &r_value) {
  int32_t x = 0, y = 0;
  if (gScreen != nullptr) {
    const std::vector<QdDisplayInfo> &displays = gScreen->getDisplays(false);
    if (!displays.empty()) {
      const QdRectangle &view = displays.front().viewport;
      // The viewport's origin is added because it need not be 0,0: a view at 1920,0 of 1280 by
      // 1024 gives 2560,512. Halves are cut to whole numbers. With no screen or no displays the
      // answer stays "0,0".
      x = view.x + view.width / 2;
      y = view.y + view.height / 2;
    }
  }
  StoreFormatted(ctx, r_value, "%d,%d", x, y);
}

// A function without parameters that answers from engine state.
class QdStateFunction : public QdExpression {
 public:
  // The answer routine is the only thing that differs between these functions, so one class serves
  // every row of kStateRows.
  explicit QdStateFunction(Answer answer) : answer_(answer) {}

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return QdFunctionParseNoParameters(*this, point, the_form);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override { answer_(ctx, r_value); }

 private:
  Answer answer_;
};

// Adds the class's code at the word when its parameter rule failed.
QdParseStatus WithCode(QdExpression &node, QdParseStatus status, uint16_t code) {
  // The status is handed on unchanged, so a caller can return this result directly. The node's
  // line and column must be set by then, which is why the parse methods call initPoint first.
  if (status != kQdParseStatusNormal) gParseErrors->addAt(code, node.line, node.column);
  return status;
}

// flushEvents(kind): drops the queued events of the kind; always empty.
class QdFlushEventsFunction : public QdExpression {
 public:
  // The node owns its parameter. The pointer is null until a parse fills it, so a node that was
  // never parsed can be deleted as well.
  ~QdFlushEventsFunction() override { delete kind_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return WithCode(*this, parseOneParameter(point, the_form, kind_), kParseErrorFlushEvents);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> kind;
    // On failure the evaluation ends without writing a result, and nothing is flushed.
    if (!ctx.evalExprAsString(kind_, kExecErrorFlushEvents, &kind)) return;
    // A word's place in this table is the number given to flushEvents, so the order must not
    // change: "all" is 0, "mouseUp" is 2 and "system" is 9.
    static const char *const kKinds[] = {"all",     "mouseDown", "mouseUp",  "keyDown",   "keyUp",
                                         "autokey", "disk",      "activate", "highlevel", "system"};
    for (uint32_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
      // Case is ignored, but the whole word must match. An unknown kind matches no entry, so it
      // flushes nothing and still answers empty without an error.
      if (!QdStringIsEqualToCString(kind, kKinds[i], kQdStringOptionCompareCaseless)) continue;
      if (gScreen != nullptr) gScreen->flushEvents(i);
      break;
    }
    QdFunctionStoreEmpty(r_value);
  }

 private:
  QdExpression *kind_ = nullptr;
};

// globalLoc(point) and localLoc(point): the point between the default stack's coordinates and
// its window's.
class QdLocationFunction : public QdExpression {
 public:
  // The flag selects the direction of the conversion and both error codes: true goes from stack to
  // window, false from window to stack.
  explicit QdLocationFunction(bool global) : global_(global) {}
  ~QdLocationFunction() override { delete point_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return WithCode(*this, parseOneParameter(point, the_form, point_),
                    global_ ? kParseErrorGlobalLoc : kParseErrorLocalLoc);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // Left unset on purpose, as it is read only after the evaluation has succeeded.
    QdPoint at;
    if (!ctx.evalExprAsPoint(point_, global_ ? kExecErrorGlobalLoc : kExecErrorLocalLoc, &at))
      return;
    // The coordinates are widened to 32 bits so that the conversion can go past the 16-bit range
    // before the result is clamped. Without a default stack the point comes back unchanged.
    int32_t x = at.x, y = at.y;
    if (QdObject *stack = gDefaultStack.get()) {
      if (global_)
        QdInputStackToWindow(stack, &x, &y);
      else
        QdInputWindowToStack(stack, &x, &y);
    }
    r_value.payload.pointValue = {Clamp16(x), Clamp16(y)};
    r_value.type = kQdExecValueTypePoint;
  }

 private:
  // Holds a coordinate at the nearest limit instead of letting it wrap: 40000 becomes 32767, where
  // a plain cast would give -25536.
  static int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(value < INT16_MIN   ? INT16_MIN
                                : value > INT16_MAX ? INT16_MAX
                                                    : value);
  }

  bool global_;
  QdExpression *point_ = nullptr;
};

struct StateRow {
  QdFunctionId id;
  Answer answer;
};

// This table drives both registration and creation, so a new function without parameters needs
// only its answer routine and a row here. An id should appear once, since the search stops at the
// first match.
const StateRow kStateRows[] = {
    {kQdFunctionIdClickh, ClickH},
    {kQdFunctionIdClickv, ClickV},
    {kQdFunctionIdClickloc, ClickLoc},
    {kQdFunctionIdClickstack, ClickStack},
    {kQdFunctionIdClickchar, AtClick<QdField::kPointerCharText>},
    {kQdFunctionIdClickcharchunk, AtClick<QdField::kPointerCharChunk>},
    {kQdFunctionIdClickchunk, AtClick<QdField::kPointerWordChunk>},
    {kQdFunctionIdClickline, AtClick<QdField::kPointerLineChunk>},
    {kQdFunctionIdClicktext, AtClick<QdField::kPointerWordText>},
    {kQdFunctionIdClickfield, NumberedField<&gClickField>},
    {kQdFunctionIdMouseh, MouseH},
    {kQdFunctionIdMousev, MouseV},
    {kQdFunctionIdMouseloc, MouseLoc},
    {kQdFunctionIdMousestack, MouseStack},
    {kQdFunctionIdMousecontrol, MouseControl},
    {kQdFunctionIdMousecolor, MouseColor},
    {kQdFunctionIdMouseclick, MouseClick},
    {kQdFunctionIdMousechar, AtMouse<QdField::kPointerCharText>},
    {kQdFunctionIdMousecharchunk, AtMouse<QdField::kPointerCharChunk>},
    {kQdFunctionIdMousechunk, AtMouse<QdField::kPointerWordChunk>},
    {kQdFunctionIdMouseline, AtMouse<QdField::kPointerLineChunk>},
    {kQdFunctionIdMousetext, AtMouse<QdField::kPointerWordText>},
    {kQdFunctionIdFoundfield, NumberedField<&gFoundField>},
    {kQdFunctionIdFoundtext, Found<&QdField::getFoundText>},
    {kQdFunctionIdFoundchunk, Found<&QdField::getFoundChunk>},
    {kQdFunctionIdFoundline, Found<&QdField::getFoundLine>},
    {kQdFunctionIdFoundloc, Found<&QdField::getFoundLoc>},
    {kQdFunctionIdFocusedobject, FocusedObject},
    {kQdFunctionIdKeysdown, KeysDown},
    {kQdFunctionIdMovingcontrols, MovingControls},
    {kQdFunctionIdColornames, ColorNames},
    {kQdFunctionIdScreendepth, ScreenDepthAnswer},
    {kQdFunctionIdScreencolors, ScreenColors},
    {kQdFunctionIdScreenname, ScreenName},
    {kQdFunctionIdScreenloc, ScreenLoc},
};

// The factory is given only the id, so it finds the answer routine again by searching the table.
// The null at the end is for an id that has no row.
QdExpression *MakeStateFunction(QdFunctionId id) {
  for (const StateRow &row : kStateRows)
    if (row.id == id) return new QdStateFunction(row.answer);
  return nullptr;
}

}  // namespace

void QdSyntaxRegisterPointerFunctions() {
  // All the rows share one factory function, which tells them apart by the id. The three functions
  // that take a parameter have classes of their own and are registered separately below.
  for (const StateRow &row : kStateRows) QdSyntaxRegisterFunction(row.id, MakeStateFunction);
  QdSyntaxRegisterFunction(kQdFunctionIdFlushevents, [](QdFunctionId) -> QdExpression * {
    return new QdFlushEventsFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdGloballoc, [](QdFunctionId) -> QdExpression * {
    return new QdLocationFunction(true);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdLocalloc, [](QdFunctionId) -> QdExpression * {
    return new QdLocationFunction(false);
  });
}
