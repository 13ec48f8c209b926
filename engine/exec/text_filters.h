// The data filters of the script language: base64, gzip, the Windows-1252 and Mac OS Roman
// byte tables, URL encoding of native text, and UTF-16 text encoding.
#pragma once

#include "foundation/foundation.h"

bool QdExecFiltersEvalBase64encode(QdDataRef data, QdStringRef *r_text, uint32_t *r_error);
bool QdExecFiltersEvalBase64decode(QdStringRef text, QdDataRef *r_data, uint32_t *r_error);
// Errors 115 (compress failed), 141 (not gzip) and 142 (damaged data).
bool QdExecFiltersEvalCompress(QdDataRef data, QdDataRef *r_data, uint32_t *r_error);
bool QdExecFiltersEvalDecompress(QdDataRef data, QdDataRef *r_data, uint32_t *r_error);
bool QdExecFiltersEvalIsotomac(QdDataRef data, QdDataRef *r_data, uint32_t *r_error);
bool QdExecFiltersEvalMactoiso(QdDataRef data, QdDataRef *r_data, uint32_t *r_error);
// URL encoding over the text's native bytes.
bool QdExecFiltersEvalUrlencode(QdStringRef text, QdStringRef *r_text, uint32_t *r_error);
bool QdExecFiltersEvalUrldecode(QdStringRef text, QdStringRef *r_text, uint32_t *r_error);
bool QdExecFiltersEvalUniencode(QdStringRef text, QdDataRef *r_data, uint32_t *r_error);
bool QdExecFiltersEvalUnidecode(QdDataRef data, QdStringRef *r_text, uint32_t *r_error);
