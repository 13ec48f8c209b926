// Reading and writing URLs for scripts: the engine itself serves "file:", "binfile:" and
// "resfile:"; every other URL goes to the scripts as the messages "getURL" and "putURL".
// Outcomes go to "the result" and to the URL response that handlers set.
#pragma once

#include "engine/script/exec_context.h"
#include "foundation/foundation.h"

// What a "getURL" handler answers with (the "urlresponse" property); null when none.
extern QdValueRef gUrlResponse;
void QdUrlResponseSet(QdValueRef value);

// The value read (never null on return: empty when nothing was read).
void QdExecNetworkGetUrl(QdExecContext &ctx, QdStringRef url, QdValueRef *r_value);
void QdExecNetworkPutUrl(QdExecContext &ctx, QdStringRef url, QdValueRef value);

// The local readers and writers; on failure "the result" says why.
bool QdOsLoadTextFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsLoadBinaryFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsLoadResourceFileUrl(QdStringRef path, QdValueRef *r_value);
bool QdOsSaveTextFileUrl(QdStringRef path, QdStringRef text);
bool QdOsSaveBinaryFileUrl(QdStringRef path, QdDataRef data);
bool QdOsSaveResourceFileUrl(QdStringRef path, QdDataRef data);
