// The routines behind create, clone, copy and cut to a destination, and delete: new objects are
// copies of their kind's template, copies take new ids in the stack they land in, and deletion
// goes through each object's own deletion checks. Each successful create, clone or copy puts
// the long id of what it made into "it".
#pragma once

#include <cstdint>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

// A new main stack from the template stack; with a main stack it becomes that stack's substack.
void QdExecInterfaceCreateStack(QdExecContext &ctx, QdObject *mainStack, QdStringRef name,
                                bool invisible);
// A new stack holding a copy of the group, with the group's stack's rectangle.
void QdExecInterfaceCreateStackWithGroup(QdExecContext &ctx, QdObject *group, QdStringRef name,
                                         bool invisible);
void QdExecInterfaceCreateScriptOnlyStack(QdExecContext &ctx, QdStringRef name);
// Ends the edit of a background in place on the card's stack and on the target stack (may be
// null): a card made while a stack shows its temporary card would go with that card, and a
// card copied then would lack the background's children. The temporary card stands for the
// stack's current card, which is the card answered then.
QdCard *QdExecInterfaceCardWithEditingEnded(QdCard *card, QdStack *target);
// The card joins the stack (else the default stack) after its current card and is gone to.
void QdExecInterfaceCreateCard(QdExecContext &ctx, QdStringRef name, QdObject *stack,
                               bool invisible);
// A control of the chunk type in the container (a card or group; else the default stack's
// current card). Kinds whose class this build lacks fail with an error naming the kind.
void QdExecInterfaceCreateControl(QdExecContext &ctx, QdStringRef name, uint32_t type,
                                  QdObject *container, bool invisible);
// The same for a kind a library registered, handing back the new control (null when none was
// made, the command having failed).
QdControl *QdExecInterfaceCreateRegisteredControl(QdExecContext &ctx, uint32_t type,
                                                  QdObject *container);
void QdExecInterfaceCreateWidget(QdExecContext &ctx, QdStringRef name, QdNameRef kind,
                                 QdObject *container, bool invisible);
// A stack copy named "Copy of <name>" unless named; a card copy goes into the default stack; a
// control copy lands beside its source, moved right and down by the duplicate offset.
void QdExecInterfaceClone(QdExecContext &ctx, QdObject *object, QdStringRef name,
                          bool invisible);
// Copies (or moves, for cut) the objects into the destination: cards into a stack, controls
// onto a card or into a group (a stack stands for its current card).
void QdExecInterfaceCopyObjectsTo(QdExecContext &ctx, const QdObjectPtr *objects,
                                  uint32_t count, QdObject *destination);
void QdExecInterfaceCutObjectsTo(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count,
                                 QdObject *destination);
// Deletes the selected objects.
void QdExecInterfaceDelete(QdExecContext &ctx);
// Deletes each object in order; the first that refuses stops the command with error 76. The
// controls deleted can be brought back by undo, at the layers they had.
void QdExecInterfaceDeleteObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                  uint32_t count);
// The long id of the object goes into "it".
void QdExecInterfacePutLongIdIntoIt(QdExecContext &ctx, QdObject *object);
// Reverses the last editing operation that recorded undo (a deletion, a move or a resize).
void QdExecInterfaceUndo(QdExecContext &ctx);
// Reverses an undo when nothing was recorded since: the undo list, once undone, redoes.
void QdExecInterfaceRedo(QdExecContext &ctx);
// Puts a new template object with its kind's defaults in place of the current one (targets 4
// to 15 of the reset command). Kinds without a class in this build fail naming the kind.
void QdExecInterfaceResetTemplate(QdExecContext &ctx, uint32_t target);
