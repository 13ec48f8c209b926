// The transfer forms other programs exchange file lists, HTML and bitmaps in: the file-drop
// list (a 20-byte header before NUL-separated paths), the "HTML Format" block (a header of byte
// offsets around the document) and the BMP file around a DIB. Pure functions over bytes, so
// they serve the raw clipboard, the fuzz targets and the tests alike. Every decoder treats its
// input as outside bytes: offsets are checked against the length before use.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "foundation/api/base.h"

// Foreign clipboard data above this size reads as no data, so a program that offers a huge
// stream cannot make the engine allocate without bound.
constexpr uint32_t kQdClipboardForeignDataLimit = 256u << 20;

// The file-drop list of paths given one per line (line feeds), as UTF-16 after the header
// {offset 20, x 0, y 0, non-client 0, wide 1}. False only when memory runs out.
bool QdClipboardEncodeFileList(QdStringRef paths, QdDataRef *r_data);
// The paths of a file-drop list joined by line feeds. The list starts at the header's offset,
// which must lie inside the data, and ends at two NUL characters or at the end of the data.
// False for data shorter than the header or an offset beyond it.
bool QdClipboardDecodeFileList(const uint8_t *bytes, size_t count, QdStringRef *r_paths);

// The "HTML Format" block around HTML bytes: a 105-byte header of offsets, then the document
// "<html><body><!--StartFragment -->" html "<!--EndFragment --></body></html>". False when the
// offsets would not fit ten digits.
bool QdClipboardEncodeHtmlBlock(const uint8_t *html, size_t count, std::string *r_block);
// The document between StartHTML and EndHTML, both clamped to [0, end of block]; empty when
// the header lacks either.
std::string QdClipboardDecodeHtmlBlock(const uint8_t *block, size_t count);

// The DIB inside the bytes of a BMP file (everything after its 14-byte file header).
std::string QdClipboardDecodeBmpFile(const uint8_t *bmp, size_t count);
// The BMP file of a DIB: the file header with the size and the offset of the pixels computed
// from the DIB's own header, its masks and its colour table, then the DIB. False when the file
// size would not fit 32 bits.
bool QdClipboardEncodeBmpFile(const uint8_t *dib, size_t count, std::string *r_bmp);
// The offset of the pixels of a DIB from the start of its BMP file.
uint32_t QdClipboardBmpPixelOffset(const uint8_t *dib, size_t count);
