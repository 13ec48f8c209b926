// Wildcard matching of native 8-bit text: "*" any run, "?" any byte, "[...]" a set of bytes
// and ranges ("!" first negates), other bytes literally, A-Z folded when caseless.
#pragma once

#include <stdint.h>

bool QdWildcardMatchNative(const char *text, uint32_t text_length, const char *pattern,
                           uint32_t pattern_length, bool case_sensitive);
