// Filters between data and text: base64, gzip members over zlib, and URL encoding. Each makes
// a new value and hands it out through its last argument.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Base64 text with a line feed after every 72 characters.
QD_EXPORT bool QdFilterEncodeBase64(QdDataRef data, QdStringRef *r_string);
// Never rejects text: characters outside the alphabet are skipped; "=" or a zero character ends.
QD_EXPORT bool QdFilterDecodeBase64(QdStringRef string, QdDataRef *r_data);

// A gzip member. zlib failures return false with no pending error.
QD_EXPORT bool QdFilterCompress(QdDataRef data, QdDataRef *r_data);
// Whether the data starts like a gzip member that QdFilterDecompress reads.
QD_EXPORT bool QdFilterIsCompressed(QdDataRef data);
// The bytes of a gzip member. A malformed, truncated or corrupt member (wrong CRC-32 or length)
// returns false with no pending error.
QD_EXPORT bool QdFilterDecompress(QdDataRef data, QdDataRef *r_data);

// The UTF-8 (else the native) bytes of the text, URL-encoded: letters, digits and "*-._" stay,
// a space becomes "+", a line feed "%0D%0A", any other byte "%" and two upper-case hex digits.
QD_EXPORT bool QdFilterUrlEncode(QdStringRef string, bool utf8, QdStringRef *r_string);
// Never rejects text; the decoded bytes are read as UTF-8 (else as native text), and a
// carriage return, alone or before a line feed, becomes a line feed.
QD_EXPORT bool QdFilterUrlDecode(QdStringRef string, bool utf8, QdStringRef *r_string);
// The UTF-8 forms of the two.
QD_EXPORT bool QdFilterEncodeURL(QdStringRef string, QdStringRef *r_string);
QD_EXPORT bool QdFilterDecodeURL(QdStringRef string, QdStringRef *r_string);

QD_EXTERN_C_END
