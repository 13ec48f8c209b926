// format and merge: building text from templates, with escapes and %-conversions over the
// arguments (format), or with embedded expressions and statements evaluated (merge).
#pragma once

#include "foundation/foundation.h"

// False with error 218 when a conversion lacks or cannot convert its argument or is not
// supported, or 0 when the output cannot be made.
bool QdExecStringsEvalFormat(QdStringRef format, const QdValueRef *arguments,
                             uint32_t argument_count, QdStringRef *r_text, uint32_t *r_error);

// Evaluates the inner text of a merge construct: one expression ([[...]]) or statements
// (<?...?>), which give the result they leave. False when the evaluation fails; the construct
// then stays as it is.
using QdMergeEvaluator = bool (*)(void *context, QdStringRef source, bool statements,
                                  QdValueRef *r_value);

// Replaces each construct by the text of its value; false when a value has no text or the
// text cannot be edited.
bool QdExecStringsMergeText(QdMergeEvaluator evaluate, void *context, QdStringRef text,
                            QdStringRef *r_text);
