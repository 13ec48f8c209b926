// "the keys of" and "is among the keys of" the clipboard and drag data properties: those keys
// are the forms the clipboard offers, not the keys of the property's value.
#pragma once

#include "engine/commands/commands.h"
#include "engine/script/script.h"

// True, with the family and board, when the expression is one of the six data properties of
// the engine (not of an object).
bool QdSyntaxPasteboardKeysSource(QdExpression *expression, QdPasteboardFamily *r_family,
                                  bool *r_drag);
