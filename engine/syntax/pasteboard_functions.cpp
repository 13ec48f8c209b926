// The clipboard and drag function classes and their registration (see pasteboard_functions.h).
#include "engine/syntax/pasteboard_functions.h"

#include <stdio.h>

#include "engine/commands/commands.h"
#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/pasteboard_keys.h"

namespace {

// The number the caller passes is ignored here and in the three evaluators below, since none of
// these functions takes a parameter. It stays in the signature because all four are handed to
// QdNewDateTextFunction.
void EvalClipboard(QdExecContext &ctx, uint32_t, QdStringRef *r_kind) {
  QdExecPasteboardEvalClipboard(ctx, r_kind);
}

// Writes a string on every path. No object gives empty and leaves the status alone; an object
// whose long id can't be made also gives empty but sets the error status. The empty string is
// retained because the caller receives a reference of its own.
void EvalLongIdOf(QdExecContext &ctx, QdObject *object, QdStringRef *r_id) {
  if (object != nullptr && object->getLongId(0, r_id)) return;
  if (object != nullptr) ctx.setStatus(kQdExecStatusError);
  *r_id = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// A handle that yields no object makes the answer empty, not an error.
void EvalDragSource(QdExecContext &ctx, uint32_t, QdStringRef *r_id) {
  EvalLongIdOf(ctx, gDragSource.get(), r_id);
}

void EvalDragDestination(QdExecContext &ctx, uint32_t, QdStringRef *r_id) {
  EvalLongIdOf(ctx, gDragDestination.get(), r_id);
}

// The insertion point a drop left in its field: "char n+1 to n of field m", with "card field"
// for a field straight on a card of a stack that addresses as the old stacks did.
void EvalDropChunk(QdExecContext &ctx, uint32_t, QdStringRef *r_chunk) {
  *r_chunk = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  // From here an early return is valid, because the result already holds a reference to the empty
  // string.
  QdObject *field = gDropField.get();
  if (field == nullptr) return;
  const QdObject *owner = field->getOwner();
  QdObjectHandle stack = field->getStack();
  const bool onCard = owner != nullptr && owner->getChunkType() == kQdChunkTypeCard;
  // The handle is tested before the cast, so getHcAddressing is not asked of a stack that is gone.
  const bool cardForm = onCard && stack.isValid() &&
                        static_cast<QdStack *>(stack.get())->getHcAddressing();
  // The longest text, with three ten-digit numbers and "card field", is 54 characters, so it is
  // not cut off and the returned length can be used as it is.
  char text[96];
  // The start is one past the end, which marks a gap and not a character: index 4 in field 2 gives
  // "char 5 to 4 of field 2", and index 0 gives "char 1 to 0".
  const int length = snprintf(text, sizeof text, "char %u to %u of %s %u", gDropCharIndex + 1,
                              gDropCharIndex, cardForm ? "card field" : "field",
                              field->getNumber(0));
  QdStringRef made;
  if (length < 0 || !QdStringCreateWithNativeChars(text, uint32_t(length), &made)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The empty string is released only once its replacement exists, so a failure above leaves the
  // result valid.
  QdValueRelease(*r_chunk);
  *r_chunk = made;
}

}  // namespace

// The two results are written only when the answer is true. A null expression is answered false,
// as the cast then gives null.
bool QdSyntaxPasteboardKeysSource(QdExpression *expression, QdPasteboardFamily *r_family,
                                  bool *r_drag) {
  const QdProperty *property = dynamic_cast<const QdProperty *>(expression);
  if (property == nullptr || property->hasTarget() || property->standsForVariable()) return false;
  struct Row {
    uint32_t property;
    QdPasteboardFamily family;
    bool drag;
  };
  // Each family has two rows, one for the clipboard and one for the drag board.
  static const Row kRows[] = {
      {kQdPropertyIdClipboarddata, kQdPasteboardFamilyLegacy, false},
      {kQdPropertyIdDragdata, kQdPasteboardFamilyLegacy, true},
      {kQdPropertyIdFullclipboarddata, kQdPasteboardFamilyFull, false},
      {kQdPropertyIdFulldragdata, kQdPasteboardFamilyFull, true},
      {kQdPropertyIdRawclipboarddata, kQdPasteboardFamilyRaw, false},
      {kQdPropertyIdRawdragdata, kQdPasteboardFamilyRaw, true},
  };
  for (const Row &row : kRows) {
    if (row.property != property->getProperty()) continue;
    *r_family = row.family;
    *r_drag = row.drag;
    return true;
  }
  return false;
}

// The four functions share the node that QdNewDateTextFunction builds and differ only in the
// evaluator given to it.
void QdSyntaxRegisterPasteboardFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdClipboard, [](QdFunctionId) -> QdExpression * {
    return QdNewDateTextFunction(EvalClipboard);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdDragsource, [](QdFunctionId) -> QdExpression * {
    return QdNewDateTextFunction(EvalDragSource);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdDragdestination, [](QdFunctionId) -> QdExpression * {
    return QdNewDateTextFunction(EvalDragDestination);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdDropchunk, [](QdFunctionId) -> QdExpression * {
    return QdNewDateTextFunction(EvalDropChunk);
  });
}
