// Character-set numbers to language ids to code pages, and conversion between code pages
// with ICU converters.
#include "platform/linux-system/system_text.h"

#include <unicode/ucnv.h>

#include <cstdio>
#include <vector>

namespace {

struct CharsetRow {
  uint32_t charset;
  uint32_t lang_id;
  uint32_t code_page;
};

// The engine's native text is Windows-1252, so the user's default (1024) is that code page.
const CharsetRow kCharsets[] = {
    {0, 1033, 1252},  {1, 1033, 1252},  {2, 1041, 932},   {3, 1028, 950},
    {5, 1025, 1256},  {7, 1049, 1251},  {8, 1055, 1254},  {9, 1026, 1251},
    {11, 1045, 1250}, {10, 1058, 1251}, {6, 1037, 1255},  {12, 1032, 1253},
    {4, 1042, 949},   {14, 1054, 874},  {13, 2052, 936},  {17, 1024, 1252},
};

UConverter *OpenConverter(uint32_t code_page) {
  UErrorCode status = U_ZERO_ERROR;
  char name[32];
  switch (code_page) {
    case 65001: return ucnv_open("UTF-8", &status);
    case 1200: return ucnv_open("UTF-16LE", &status);
    case 10000: return ucnv_open("macintosh", &status);
    default: break;
  }
  const char *forms[] = {"windows-%u", "cp%u", "ibm-%u"};
  for (const char *form : forms) {
    status = U_ZERO_ERROR;
    snprintf(name, sizeof name, form, code_page);
    UConverter *converter = ucnv_open(name, &status);
    if (U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING) return converter;
    if (converter != nullptr) ucnv_close(converter);
  }
  return nullptr;
}

}  // namespace

uint32_t QdOsCodePageForCharset(uint32_t charset) {
  for (const CharsetRow &row : kCharsets)
    if (row.charset == charset) return row.code_page;
  return 1252;  // locale 0: the user's default
}

uint32_t QdLanguageFromLangId(uint32_t lang_id) {
  for (const CharsetRow &row : kCharsets)
    if (row.lang_id == (lang_id & 0xFFFF)) return row.charset;
  return 0;
}

bool QdOsConvertCodePage(uint32_t from, uint32_t to, const void *input, uint32_t input_bytes,
                         void *output, uint32_t capacity, uint32_t *r_bytes) {
  *r_bytes = 0;
  UConverter *source = OpenConverter(from), *target = OpenConverter(to);
  bool ok = source != nullptr && target != nullptr;
  if (ok) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = ucnv_convert(ucnv_getName(target, &status), ucnv_getName(source, &status),
                                   static_cast<char *>(output), int32_t(capacity),
                                   static_cast<const char *>(input), int32_t(input_bytes),
                                   &status);
    // ucnv_convert ends its output with a terminator when there is room; that is not counted.
    *r_bytes = uint32_t(written < 0 ? 0 : written);
    ok = U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
  }
  if (source != nullptr) ucnv_close(source);
  if (target != nullptr) ucnv_close(target);
  return ok;
}
