// Arrays as bytes and integers between number bases. arrayEncode writes the current form (a
// leading 6 and one tagged value) or the legacy form (a leading 5 and the object-stream form);
// arrayDecode reads either back from bytes it must not trust.
#pragma once

#include <string>

#include "engine/script/script.h"

enum : uint16_t {
  kQdExecErrorBadDestinationBase = 39,
  kQdExecErrorBadSourceBase = 41,
  kQdExecErrorBadBaseDigits = 42,
  kQdExecErrorBadStackFileVersion = 632,
};

// Nesting beyond this depth is refused on reading, so crafted bytes cannot exhaust the stack.
constexpr uint32_t kQdArrayDecodeMaxDepth = 256;

// `version` may be null (the current form); a text outside the accepted versions raises 632.
void QdExecArraysEvalArrayencode(QdExecContext &ctx, QdArrayRef array, QdStringRef version,
                                 QdDataRef &r_data);
// Fails (status Error, no code) for empty, truncated or malformed bytes and for a value that is
// not an array.
void QdExecArraysEvalArraydecode(QdExecContext &ctx, QdDataRef data, QdArrayRef &r_array);
void QdExecArraysEvalBaseconvert(QdExecContext &ctx, QdStringRef text, uint32_t source_base,
                                 uint32_t destination_base, QdStringRef &r_text);

// "major.minor[.patch]" as major * 1000 + minor * 100 + patch * 10, within 2400 to 8100;
// false (nothing raised) otherwise.
bool QdStackFileVersionParseText(QdStringRef text, uint32_t &r_version);

// The string's text as UTF-8 bytes, for the byte forms and path checks.
bool QdExecCopyUtf8(QdStringRef string, std::string &r_text);
