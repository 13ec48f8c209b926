// The bytes a representation travels as between programs on this desktop, which exchanges MIME
// types: UTF-16 text goes as UTF-8, the "HTML Format" block as the HTML document inside it, the
// file-drop list as a text/uri-list, the version-5 DIB as a BMP file; every other format as it
// is. Import is the reverse, for another program's offer; it takes outside bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Whether a representation of ours travels as its bytes are, with nothing to convert.
bool QdClipboardExportsUnchanged(const std::string &type);
// The bytes of a representation of ours under its MIME type; false when they cannot be made.
bool QdClipboardExportForDesktop(const std::string &type, const uint8_t *bytes, size_t count,
                                 std::string *r_bytes);
// The bytes of a representation read from another program's MIME offer (the type is what the
// MIME type maps to); false when they cannot be made or exceed the foreign-data limit.
bool QdClipboardImportFromDesktop(const std::string &type, const uint8_t *bytes, size_t count,
                                  std::string *r_bytes);
