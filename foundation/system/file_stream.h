// Streams over C runtime files: file streams and the cached standard streams. Start-up clears
// the cache and makes the stream error types; shutdown releases both.
#pragma once

bool QdSStandardStreamsInitialize(void);
void QdSStandardStreamsFinalize(void);
