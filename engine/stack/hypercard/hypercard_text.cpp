// The import log ("hcimportstat") and the text conversions of HyperCard files: Mac OS Roman text
// to the native character set, the script symbols spelled out, and the text style bits.
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "engine/stack/hypercard/hypercard_import.h"
#include "engine/stack/hypercard/hypercard_records.h"

namespace {

// Native characters, lines separated by line feeds.
std::string gLog;

}  // namespace

bool QdHyperCardCopyImportLog(QdStringRef *r_text) {
  return QdStringCreateWithNativeChars(gLog.data(), static_cast<uint32_t>(gLog.size()), r_text);
}

// Clearing first means that a null text, or one that cannot be converted, leaves an empty log and
// not the old one.
void QdHyperCardSetImportLog(QdStringRef text) {
  gLog.clear();
  char *chars = nullptr;
  uint32_t count = 0;
  if (text == nullptr) return;
  if (!QdStringConvertToNative(text, &chars, &count)) {
    QdErrorReset();
    return;
  }
  gLog.assign(chars, count);
  // The log holds its own copy by now, so the converted buffer is freed here.
  QdMemoryDeallocate(chars);
}

void QdHcLog(const char *format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring uses up an argument list, so it runs on a copy and the real write below still has
  // args unread.
  va_list copy;
  va_copy(copy, args);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size > 0) {
    // One byte more than the text, for the terminator vsnprintf writes; the resize cuts it off.
    // "card 7" measures 6, is written into 7 bytes and kept as 6.
    std::string line(static_cast<size_t>(size) + 1, '\0');
    vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<size_t>(size));
    if (!gLog.empty()) gLog.push_back('\n');
    gLog += line;
  }
  va_end(args);
}

std::string QdHcConvertText(const uint8_t *bytes, size_t length) {
  std::string text;
  text.reserve(length);
  for (size_t i = 0; i < length; i++)
    text.push_back(static_cast<char>(bytes[i] == 13 ? 10 : kQdCharsetToNative[bytes[i]]));
  return text;
}

std::string QdHcConvertScript(const uint8_t *bytes, size_t length) {
  std::string text;
  text.reserve(length);
  for (size_t i = 0; i < length; i++) {
    switch (bytes[i]) {
      case 13:
        text.push_back('\n');
        break;
      case 173:
        // Mac OS Roman 173, 178 and 179 are the single-character signs for not equal, less or
        // equal and greater or equal; each grows to two characters, so the result can be longer
        // than the input.
        text += "<>";
        break;
      case 178:
        text += "<=";
        break;
      case 179:
        text += ">=";
        break;
      case 194:
        text.push_back('\\');
        break;
      default:
        text.push_back(static_cast<char>(kQdCharsetToNative[bytes[i]]));
    }
  }
  return text;
}

uint16_t QdHcConvertTextStyle(uint16_t hcStyle) {
  constexpr uint16_t kPlain = 0x55;
  // Tested before the bits, since 0xFFFF would match every one of them.
  if (hcStyle == 0xFFFF) return kPlain;
  uint16_t style = kPlain;
  // This one assigns while the later ones add bits, so it has to come first: 0x300 gives 0x57,
  // then 0x157.
  if ((hcStyle & 0x100) != 0) style = 0x57;
  if ((hcStyle & 0x200) != 0) style |= 0x100;
  if ((hcStyle & 0x400) != 0) style |= 0x1000;
  if ((hcStyle & 0x8000) != 0) style |= 0x4000;
  return style;
}
