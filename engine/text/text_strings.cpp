// Interned copies, number and list parsing, and the stored sizes of strings.
#include "engine/text/text_strings.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/text/paragraph_attributes.h"

namespace {

// Leaves the conversion to strtod and then insists that only spaces and tabs follow it: " 12 "
// gives 12, while "12 px" fails at the p. On failure *r_number is untouched.
bool ParseNumber(const std::string &text, double *r_number) {
  const char *start = text.c_str();
  while (*start == ' ' || *start == '\t') start++;
  // Blank text has to be refused here: strtod would convert nothing and leave end on the
  // terminating zero, so the check below would accept it as 0.
  if (*start == 0) return false;
  char *end = nullptr;
  const double number = strtod(start, &end);
  while (*end == ' ' || *end == '\t') end++;
  // A NaN, which strtod can read from text, is the one value unequal to itself.
  if (*end != 0 || number != number) return false;
  *r_number = number;
  return true;
}

// The comma-separated items of a text.
std::vector<std::string> Items(QdStringRef text) {
  std::vector<std::string> items;
  std::string all = QdTextCopyUtf8(text), item;
  for (char c : all) {
    if (c == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // The piece after the last comma is added even when empty: "10,20," gives three items and an
  // empty text gives one.
  items.push_back(item);
  return items;
}

std::string Trimmed(const std::string &text) {
  size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// A name's position is its style number, so the order matters, and both lookups below count on
// exactly ten entries.
const char *const kListStyles[] = {"",
                                   "disc",
                                   "circle",
                                   "square",
                                   "decimal",
                                   "lower latin",
                                   "upper latin",
                                   "lower roman",
                                   "upper roman",
                                   "skip"};

}  // namespace

// A failed conversion reads as empty text, just as null does. The converted buffer belongs to this
// function and is freed once copied.
std::string QdTextCopyUtf8(QdStringRef text) {
  std::string utf8;
  char *bytes = nullptr;
  if (text != nullptr && QdStringConvertToUTF8String(text, &bytes)) {
    utf8 = bytes;
    QdMemoryDeallocate(bytes);
  }
  return utf8;
}

// *r_interned is written only on success.
bool QdTextCopyInterned(QdStringRef string, QdStringRef *r_interned) {
  QdValueRef unique = nullptr;
  if (!QdValueInter(string, &unique)) return false;
  *r_interned = static_cast<QdStringRef>(unique);
  return true;
}

bool QdTextParseNumber(QdStringRef text, double *r_number) {
  return ParseNumber(QdTextCopyUtf8(text), r_number);
}

// For example red 0xFFFF, green 0x8000 and blue 0 pack to 0xFFFF8000.
uint32_t QdTextPackColor(const QdColor &color) {
  return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
         uint32_t(color.blue >> 8);
}

// Converts the string just to learn its byte count and frees the result at once. Null, or a string
// that fails to convert, is counted as empty: the length overhead alone.
uint32_t QdStringEstimateStoredSize(QdStringRef string, uint32_t version) {
  if (string == nullptr) string = kQdEmptyString;
  if (version < 7000) {
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!QdStringConvertToNative(string, &bytes, &count)) return 3;
    QdMemoryDeallocate(bytes);
    return count + 3;
  }
  char *bytes = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(string, &bytes, &count)) return 2;
  QdMemoryDeallocate(bytes);
  // The length field grows from two bytes to four at 0x4000: 16383 bytes take 16385, 16384 take
  // 16388.
  return count + (count < 0x4000 ? 2 : 4);
}

uint32_t QdNameEstimateStoredSize(QdNameRef name, uint32_t version) {
  return QdStringEstimateStoredSize(name != nullptr ? QdNameGetString(name) : nullptr, version);
}

// Builds the list aside, so a bad item leaves *r_stops as it was. "100,50,200" gives 100, 150,
// 200: 50 is below 100 and is added to it, while 200 is not below 150 and stands as written.
bool QdTextParseTabStops(QdStringRef text, std::vector<uint16_t> *r_stops) {
  std::vector<uint16_t> stops;
  int64_t previous = 0;
  // Empty text needs its own branch, since Items would return one empty item and ParseNumber would
  // refuse it.
  if (QdStringIsEmpty(text)) {
    r_stops->clear();
    return true;
  }
  for (const std::string &item : Items(text)) {
    double number = 0;
    if (!ParseNumber(item, &number) || number < 0) return false;
    int64_t stop = int64_t(number + 0.5);
    // A stop smaller than the one before it is an offset from it.
    if (!stops.empty() && stop < previous) stop += previous;
    // Clamped before it is stored and remembered, so the value fits 16 bits and later offsets
    // count from the clamped stop.
    if (stop > 65535) stop = 65535;
    stops.push_back(uint16_t(stop));
    previous = stop;
  }
  *r_stops = std::move(stops);
  return true;
}

// Empty text gives an empty list, but an empty item between commas matches no name and fails the
// whole parse, leaving *r_alignments unchanged.
bool QdTextParseTabAlignments(QdStringRef text, std::vector<uint32_t> *r_alignments) {
  std::vector<uint32_t> alignments;
  if (!QdStringIsEmpty(text)) {
    for (const std::string &raw : Items(text)) {
      const std::string item = Trimmed(raw);
      if (strcasecmp(item.c_str(), "left") == 0)
        alignments.push_back(kQdTabAlignLeft);
      else if (strcasecmp(item.c_str(), "center") == 0)
        alignments.push_back(kQdTabAlignCenter);
      else if (strcasecmp(item.c_str(), "right") == 0)
        alignments.push_back(kQdTabAlignRight);
      else
        return false;
    }
  }
  *r_alignments = std::move(alignments);
  return true;
}

// The result is the index into kAligns, so an empty name reads the same as "left".
bool QdTextParseTextAlign(QdStringRef name, uint8_t *r_align) {
  const char *const kAligns[] = {"left", "center", "right", "justify"};
  if (QdStringIsEmpty(name)) {
    *r_align = 0;
    return true;
  }
  for (uint8_t i = 0; i < 4; i++) {
    if (QdStringIsEqualToCString(name, kAligns[i], kQdStringOptionCompareCaseless)) {
      *r_align = i;
      return true;
    }
  }
  return false;
}

bool QdTextParseListStyle(QdStringRef name, uint8_t *r_style) {
  for (uint8_t i = 0; i < 10; i++) {
    if (QdStringIsEqualToCString(name, kListStyles[i], kQdStringOptionCompareCaseless)) {
      *r_style = i;
      return true;
    }
  }
  return false;
}

// The reverse of QdTextParseListStyle; the range check keeps a style of 10 or more from reading
// past the table.
const char *QdTextGetListStyleName(uint8_t style) {
  return style < 10 ? kListStyles[style] : "";
}
