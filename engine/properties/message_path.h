// The message path of an object as the development tools see it: front scripts, the object and
// its owners, back scripts and library stacks, each followed by its behaviour chain; and the
// introspection properties read over it.
#pragma once

#include <vector>

#include "engine/properties/property_table.h"

class QdObject;

// The path without duplicates; every object added has its script compiled (without reports).
bool QdObjectCollectMessagePath(QdObject *object, std::vector<QdObject *> *r_path);

// Row workers of "quvavailablehandlers", "quvavailablevariables", "quvscriptdescription" and
// "quvbehavioruses".
void QdObjectGetAvailableHandlers(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetEffectiveAvailableHandlers(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetAvailableVariables(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetScriptDescription(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetEffectiveScriptDescription(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectGetBehaviorUses(QdExecContext *ctx, void *reference, void *r_value);
