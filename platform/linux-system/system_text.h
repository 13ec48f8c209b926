// Text conversion between the engine's character sets and code pages, through ICU.
#pragma once

#include <cstdint>

// The code page of a character-set number (the table of the engine's script fonts).
uint32_t QdOsCodePageForCharset(uint32_t charset);
// The character set of a keyboard layout's language id; 0 when the table has none.
uint32_t QdLanguageFromLangId(uint32_t lang_id);
// Converts input bytes in one code page (65001 UTF-8, 1200 UTF-16LE) into another; false
// when a code page is unknown or the output does not fit (r_bytes then says what is needed).
bool QdOsConvertCodePage(uint32_t from, uint32_t to, const void *input, uint32_t input_bytes,
                         void *output, uint32_t capacity, uint32_t *r_bytes);
