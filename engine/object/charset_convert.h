// The language names' character sets and conversions between UTF-16 data and bytes in one of
// those character sets: what uniEncode and uniDecode with a language use. The numbers are the
// Windows character-set numbers the engine has always stored; the platform's converters (ICU
// here) do the work for every set but UTF-16 and UTF-8.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

enum : uint8_t {
  kQdCharsetAnsi = 0,
  kQdCharsetUnicode = 17,
  kQdCharsetUtf8 = 18,
};

// The character set of the language name, caselessly; 0 (ANSI) for an unknown name.
uint8_t QdLanguageToCharset(QdStringRef language);
// Bytes in the character set to UTF-16 data in machine order; false when memory runs out.
bool QdDataConvertCharsetToUnicode(QdDataRef data, uint8_t charset, QdDataRef *r_data);
// UTF-16 data to bytes in the character set (characters it lacks become its substitute);
// false when memory runs out.
bool QdDataConvertUnicodeToCharset(QdDataRef data, uint8_t charset, QdDataRef *r_data);
