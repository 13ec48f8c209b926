// Name matching, the tool and font-language tables, and range lists.
#include "engine/object/engine_utilities.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

namespace {

// Translates between names and small numeric codes, matches object names written by users, and
// keeps sorted lists of inclusive ranges. The table lookups scan from the top and take the first
// hit, so row order is part of their result. Range insertion builds a fresh block and swaps it in,
// and the order it keeps is what the binary search relies on. In this first table the position is
// the tool number, so a name added anywhere but last renumbers those after it.
const char *const kToolNames[] = {"undefined",
                                  "browse",
                                  "brush",
                                  "bucket",
                                  "button",
                                  "curve",
                                  "dropper",
                                  "eraser",
                                  "field",
                                  "graphic",
                                  "help",
                                  "image",
                                  "lasso",
                                  "line",
                                  "oval",
                                  "pencil",
                                  "pointer",
                                  "polygon",
                                  "rectangle",
                                  "regular polygon",
                                  "rounded rectangle",
                                  "scrollbar",
                                  "player",
                                  "browser",
                                  "select",
                                  "spray",
                                  "text"};
const uint32_t kToolCount = sizeof kToolNames / sizeof kToolNames[0];

struct FontLanguage {
  const char *name;
  uint8_t code;
};
// Several names may share a code. The reverse lookup returns the earliest row, so 0 reads back as
// "ansi" and 17 as "unicode", not "w".
const FontLanguage kQdFontLanguages[] = {
    {"ansi", 0},    {"arabic", 5},     {"bulgarian", 9}, {"chinese", 3},        {"english", 0},
    {"greek", 12},  {"hebrew", 6},     {"japanese", 2},  {"korean", 4},         {"lithuanian", 16},
    {"polish", 11}, {"roman", 1},      {"russian", 7},   {"simpleChinese", 13}, {"thai", 14},
    {"turkish", 8}, {"ukrainian", 10}, {"unicode", 17},  {"utf8", 18},          {"vietnamese", 15},
    {"w", 17},      {"*", 0}};

// Each pair is the language code, then the character set. A language may repeat, as 5 does, but a
// character set appears once.
const uint8_t kQdLanguageCharsets[][2] = {{0, 0},   {0, 1},    {2, 128}, {3, 136}, {5, 178},
                                          {5, 179}, {5, 180},  {6, 177}, {6, 181}, {12, 161},
                                          {4, 129}, {14, 222}, {7, 204}, {13, 134}};

bool Substring(QdStringRef string, uint32_t start, uint32_t length, QdStringRef *r_part) {
  return QdStringCopySubstring(string, QdRangeMake(start, length), r_part);
}

}  // namespace

// Tries the whole text first, then the quoted form. For button "OK" the opening quote is at 7 and
// the name has 2 characters, so the closing quote must be at 10. Placing it by length instead of
// searching lets a name contain quotes itself.
bool QdObjectNameMatches(QdStringRef searched, QdChunkType type, QdStringRef objectName) {
  if (QdStringIsEmpty(objectName) || QdStringIsEmpty(searched)) return false;
  if (QdStringIsEqualTo(searched, objectName, kQdStringOptionCompareCaseless)) return true;
  uint32_t quote = 0;
  if (!QdStringFirstIndexOfChar(searched, '"', 0, kQdStringOptionCompareExact, &quote))
    return false;
  const uint32_t length = QdStringGetLength(objectName);
  // Summed in 64 bits so that the index cannot wrap and slip past the bounds test below.
  const uint64_t closing = uint64_t(quote) + length + 1;
  if (closing >= QdStringGetLength(searched) ||
      QdStringGetCharAtIndex(searched, uint32_t(closing)) != '"')
    return false;
  QdAutoRef<QdStringRef> quoted, before;
  if (!Substring(searched, quote + 1, length, &quoted) || !Substring(searched, 0, quote, &before)) {
    // A failed copy counts as no match, so its error must not stay pending.
    QdErrorReset();
    return false;
  }
  if (!QdStringIsEqualTo(quoted, objectName, kQdStringOptionCompareCaseless)) return false;
  const char *typeName = QdChunkTypeGetName(type);
  // The type name must fit before the quote; what stands between the two is not compared.
  return quote >= strlen(typeName) &&
         QdStringBeginsWithCString(before, typeName, kQdStringOptionCompareCaseless);
}

// Scroll bars and players take their own type names like the other controls.
const char *QdChunkTypeGetName(QdChunkType type) {
  switch (type) {
    case kQdChunkTypeStack:
      return "stack";
    case kQdChunkTypeAudioClip:
      return "audioclip";
    case kQdChunkTypeVideoClip:
      return "videoclip";
    case kQdChunkTypeBackground:
      return "background";
    case kQdChunkTypeCard:
      return "card";
    case kQdChunkTypeGroup:
      return "group";
    case kQdChunkTypeButton:
      return "button";
    case kQdChunkTypeScrollbar:
      return "scrollbar";
    case kQdChunkTypePlayer:
      return "player";
    case kQdChunkTypeImage:
      return "image";
    case kQdChunkTypeGraphic:
      return "graphic";
    case kQdChunkTypeEps:
      return "eps";
    case kQdChunkTypeMagnifier:
      return "magnifier";
    case kQdChunkTypeColorPalette:
      return "colorpalette";
    case kQdChunkTypeWidget:
      return "widget";
    case kQdChunkTypeField:
      return "field";
    // Empty and not null, because QdObjectNameMatches passes the result to strlen.
    default:
      return "";
  }
}

bool QdToolNumberFromName(QdStringRef name, uint32_t *r_tool) {
  if (QdStringGetLength(name) <= 2) return false;
  char prefix[3];
  QdStringGetNativeChars(name, QdRangeMake(0, 3), prefix);
  for (uint32_t tool = 0; tool < kToolCount; ++tool) {
    // The prefix has no terminator, hence the bounded compare. "rectangular" is cut to "rec" and
    // gives tool 18.
    if (strncmp(kToolNames[tool], prefix, 3) == 0) {
      *r_tool = tool;
      return true;
    }
  }
  return false;
}

const char *QdToolName(uint32_t tool) {
  return tool < kToolCount ? kToolNames[tool] : nullptr;
}

uint8_t QdFontLanguageFromString(QdStringRef name) {
  for (const FontLanguage &row : kQdFontLanguages) {
    QdAutoRef<QdStringRef> rowName;
    if (QdStringCreateWithCString(row.name, &rowName) &&
        QdStringIsEqualTo(name, rowName, kQdStringOptionCompareCaseless))
      return row.code;
  }
  return 0;
}

const char *QdFontLanguageToName(uint8_t language) {
  for (const FontLanguage &row : kQdFontLanguages) {
    if (row.code == language) return row.name;
  }
  return "";
}

// The 0 for an unknown set is also the code of sets 0 and 1, so callers cannot tell these apart.
uint8_t QdLanguageFromCharset(uint8_t charset) {
  for (const uint8_t *pair : kQdLanguageCharsets) {
    if (pair[1] == charset) return pair[0];
  }
  return 0;
}

// Needs from no greater than to. Adding 4 to 6 to the list 1 to 3, 7 to 9 lowers the start to 1,
// swallows both pairs and raises the end to 9, which leaves the single pair 1 to 9.
bool QdRangeListInsert(QdRangePair **x_array, uint32_t *x_count, int32_t from, int32_t to) {
  const uint32_t count = *x_count;
  const QdRangePair *old = *x_array;
  // The extra slot covers the worst case, where the new range touches nothing.
  auto *merged = static_cast<QdRangePair *>(malloc((size_t(count) + 1) * sizeof(QdRangePair)));
  if (merged == nullptr) return false;
  uint32_t in = 0, out = 0;
  // Pairs ending more than one below the new range stay before it.
  while (in < count && int64_t(old[in].to) + 1 < from) merged[out++] = old[in++];
  if (in < count && old[in].from < from) from = old[in].from;
  // Pairs starting at most one past the range are swallowed.
  while (in < count && int64_t(old[in].from) - 1 <= to) {
    if (old[in].to > to) to = old[in].to;
    ++in;
  }
  merged[out++] = {from, to};
  while (in < count) merged[out++] = old[in++];
  // The old block goes only after its last pair is copied. A new list may start as null with count
  // 0.
  free(*x_array);
  *x_array = merged;
  *x_count = out;
  return true;
}

// The search window runs from low up to but not including high, so an empty list gives false
// without reading the array.
bool QdRangeListContains(const QdRangePair *array, uint32_t count, int32_t value) {
  uint32_t low = 0, high = count;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (value < array[middle].from)
      high = middle;
    else if (array[middle].to >= value)
      return true;
    else
      low = middle + 1;
  }
  return false;
}
