// URLs for scripts: the engine itself serves "file:", "binfile:" and "resfile:"; every other
// URL goes to the scripts as the messages "getURL", "putURL", "postURL", "deleteURL",
// "loadURL" and "unloadURL". Outcomes go to "the result", and what handlers fetch comes back
// through "Qdurlresult".
#pragma once

#include "engine/script/script.h"
#include "foundation/foundation.h"
#include "platform/linux-system/linux_system.h"

// Stores the value (null: empty) in "Qdurlresult".
void QdUrlResultSet(QdValueRef value);

// The value read (never null on return: empty when nothing was read).
void QdExecNetworkGetUrl(QdExecContext &ctx, QdStringRef url, QdValueRef *r_value);
void QdExecNetworkPutUrl(QdExecContext &ctx, QdStringRef url, QdValueRef value);

// Makes the chunk machinery read URLs ("put url u", "stack 1 of url u") through
// QdExecNetworkGetUrl and write them through QdExecNetworkPutIntoUrl; called once at
// start-up.
void QdUrlInstallChunkHooks();

// The URL verbs of scripts.
void QdExecNetworkDeleteUrl(QdExecContext &ctx, QdStringRef url);
void QdExecNetworkLoadUrl(QdExecContext &ctx, QdStringRef url, QdNameRef message);
void QdExecNetworkUnloadUrl(QdExecContext &ctx, QdStringRef url);
// "it" receives what the handler left in "Qdurlresult".
void QdExecNetworkPostUrl(QdExecContext &ctx, QdValueRef data, QdStringRef url);
// Puts the value into, before or after the URL's content (preposition as the put command
// gives it), or with a chunk into the range [start, end) of its current text.
void QdExecNetworkPutIntoUrl(QdExecContext &ctx, QdValueRef value, uint16_t preposition,
                             QdStringRef url, const QdChunkUrlRange *range);

