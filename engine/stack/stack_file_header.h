// The headers that open stack files and object blobs: the 8-byte "QUAV" header of version 2700
// and later, the older 255-byte text header, the version rules between them, and the
// byte-order marks of script-only stack files.
#pragma once

#include <cstdint>

#include "engine/stream/stream.h"

// The text header's size in the file, and the length of its text before the zero padding.
constexpr uint32_t kQdStackFileTextHeaderSize = 255;
extern const char kQdStackFileTextHeader[];

// The version of an 8-byte "QUAV" header; false when the header is not one.
bool QdStackFileParseVersionTag(const uint8_t *bytes, uint32_t *r_version);
// The format version whose header and top-level rules serve a requested version.
uint32_t QdStackFileNormalizeVersion(uint32_t version);
// The header for a version: 8 bytes, or the 255-byte text header below version 2700. The bytes
// are static; r_size gets their count.
const uint8_t *QdStackFileMakeHeader(uint32_t version, uint32_t *r_size);
// Reads either header. Error when the stream does not begin with one; a text header whose
// marker line was turned into carriage-return line ends also gives r_message (may be null) the
// text to report.
QdIoStatus QdStackFileReadHeader(QdFileHandle *stream, uint32_t *r_version, QdStringRef *r_message);

// The text of a script-only stack file: what encoding its byte-order mark names and how many
// bytes the mark takes. Without a mark the text is UTF-8 (native 8-bit where its bytes are not
// well-formed UTF-8).
void QdScriptOnlyDetectEncoding(const uint8_t *bytes, uint64_t length, QdStringEncoding *r_encoding,
                                uint32_t *r_mark_size);
// Decodes the bytes after their mark and makes every line ending a line feed, noting the style
// the file used. False when the bytes are not text in the encoding their mark names.
bool QdScriptOnlyDecodeText(const uint8_t *bytes, uint64_t length, QdStringRef *r_text,
                            uint32_t *r_line_ending);
