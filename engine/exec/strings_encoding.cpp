// The encoding-name table and the reduction of a name before its look-up: letters lower-cased,
// digits kept (a 0 only inside a number), everything else dropped.
#include "engine/exec/strings_encoding.h"

#include <cstring>
#include <string>

namespace {

struct EncodingRow {
  const char *name;
  QdStringEncoding encoding;
};

const EncodingRow kEncodings[] = {
    {"ascii", kQdStringEncodingASCII},       {"iso88591", kQdStringEncodingISO8859_1},
    {"macroman", kQdStringEncodingMacRoman}, {"native", kQdStringEncodingNative},
    {"utf16", kQdStringEncodingUTF16},       {"utf16be", kQdStringEncodingUTF16BE},
    {"utf16le", kQdStringEncodingUTF16LE},   {"utf32", kQdStringEncodingUTF32},
    {"utf32be", kQdStringEncodingUTF32BE},   {"utf32le", kQdStringEncodingUTF32LE},
    {"utf8", kQdStringEncodingUTF8},         {"cp1252", kQdStringEncodingNative},
};

}  // namespace

bool QdExecStringsParseEncodingName(QdStringRef name, QdStringEncoding *r_encoding) {
  std::string reduced;
  bool in_number = false;
  uint32_t length = QdStringGetLength(name);
  for (uint32_t i = 0; i < length; i++) {
    char16_t c = QdStringGetCharAtIndex(name, i);
    if (c > 128) {
      in_number = false;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      reduced.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      in_number = false;
    } else if (c >= '1' && c <= '9') {
      reduced.push_back(static_cast<char>(c));
      in_number = true;
    } else if (c == '0' && in_number) {
      reduced.push_back('0');
    }
  }
  for (const EncodingRow &row : kEncodings) {
    if (reduced == row.name) {
      *r_encoding = row.encoding;
      return true;
    }
  }
  return false;
}
