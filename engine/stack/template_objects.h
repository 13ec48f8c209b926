// The template objects of stacks, cards and groups: one default object of each kind that new
// stacks, cards and groups copy. Start-up makes them and shutdown frees them.
#pragma once

#include "engine/object/object.h"

class QdCard;

// The card a stack's first card is copied from; null before start-up.
extern QdCard *gTemplateCard;

// Makes the template stack, group and card (in that order); an allocation that fails leaves
// its template null.
void QdStackTemplatesCreate();
// Frees the templates and empties their globals.
void QdStackTemplatesDestroy();

// The template object of a kind scripts name (templateButton ... templateStack), which new
// objects of that kind copy: the stack, card and group templates, the one a library registered
// for its kind, else a default object of the kind's record class made on first use. Null for a
// kind this build has no class of, and before start-up.
QdObject *QdTemplateObjectGet(QdChunkType type);
// A library that keeps its kind's template itself (the field) answers it here, and replaces it
// with a default object when asked to reset it.
void QdTemplateObjectRegister(QdChunkType type, QdObject *(*get)(), void (*reset)() = nullptr);
// Replaces the template of a control kind with a default object of its class (reset the
// templateButton ...); false for a kind this build has no class of.
bool QdTemplateObjectReset(QdChunkType type);
