// The workers of the "behavior" property's row.
#pragma once

class QdExecContext;

void QdObjectGetBehavior(QdExecContext *ctx, void *reference, void *r_value);
void QdObjectSetBehavior(QdExecContext *ctx, void *reference, const void *value);
