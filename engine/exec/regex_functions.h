// matchText, matchChunk and replaceText over the regular-expression layer. Out values are new
// references the caller releases.
#pragma once

#include "foundation/foundation.h"

// The text of each capture group into r_values (group 1 first; the 50th value is the whole
// match); false with error 301 when the pattern does not compile.
bool QdExecStringsEvalMatchtext(QdStringRef source, QdStringRef pattern, QdValueRef *r_values,
                                uint32_t count, bool *r_matched, uint32_t *r_error);
// The 1-based character start and end of each group, in pairs of values.
bool QdExecStringsEvalMatchchunk(QdStringRef source, QdStringRef pattern, QdValueRef *r_values,
                                 uint32_t count, bool *r_matched, uint32_t *r_error);
// Every match replaced by the replacement text (no group references); error 501 when the
// pattern does not compile.
bool QdExecStringsEvalReplacetext(QdStringRef source, QdStringRef pattern, QdStringRef replacement,
                                  QdStringRef *r_text, uint32_t *r_error);
