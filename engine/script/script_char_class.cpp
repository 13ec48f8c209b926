// The character class tables, built at compile time from the ranges each class holds.
#include "engine/script/script_char_class.h"

#include <array>

namespace {

// Tells which class a Unicode code point belongs to, using two constant tables and one lookup. The
// inclusive byte ranges are expanded at compile time into a 256-entry array indexed by the
// character, while wider characters sit in a list sorted by code point. QdScriptCharClassOf reads
// the array first and searches the list only when the array has no class for the character.
// Nothing here changes at run time, so the lookup needs no set-up call.
struct ClassRange {
  uint8_t first;
  uint8_t last;
  QdTokenClass charClass;
};

// The ranges do not overlap; if two did, the later one would win, since the table is filled in
// this order. Line feed and carriage return both end a line, '.' shares the class of the digits,
// and U+00A8 and U+00AC are continuation characters like the backslash.
constexpr ClassRange kByteRanges[] = {
    {0x00, 0x00, kQdTokenClassEndOfScript},  {0x01, 0x08, kQdTokenClassIdentifier},
    {0x09, 0x09, kQdTokenClassSpace},        {0x0A, 0x0A, kQdTokenClassEndOfLine},
    {0x0B, 0x0C, kQdTokenClassIdentifier},   {0x0D, 0x0D, kQdTokenClassEndOfLine},
    {0x0E, 0x1F, kQdTokenClassIdentifier},   {' ', ' ', kQdTokenClassSpace},
    {'!', '!', kQdTokenClassOperator},       {'"', '"', kQdTokenClassQuote},
    {'#', '#', kQdTokenClassHash},           {'$', '$', kQdTokenClassIdentifier},
    {'%', '&', kQdTokenClassOperator},       {'\'', '\'', kQdTokenClassIdentifier},
    {'(', '(', kQdTokenClassOpenParen},      {')', ')', kQdTokenClassCloseParen},
    {'*', '+', kQdTokenClassOperator},       {',', ',', kQdTokenClassComma},
    {'-', '-', kQdTokenClassMinus},          {'.', '.', kQdTokenClassNumeric},
    {'/', '/', kQdTokenClassOperator},       {'0', '9', kQdTokenClassNumeric},
    {':', ':', kQdTokenClassOperator},       {';', ';', kQdTokenClassSemicolon},
    {'<', '>', kQdTokenClassOperator},       {'?', '?', kQdTokenClassQuestion},
    {'@', 'Z', kQdTokenClassIdentifier},     {'[', '[', kQdTokenClassOpenBracket},
    {'\\', '\\', kQdTokenClassContinuation}, {']', ']', kQdTokenClassCloseBracket},
    {'^', '^', kQdTokenClassOperator},       {'_', '_', kQdTokenClassIdentifier},
    {'a', 'z', kQdTokenClassIdentifier},     {'{', '{', kQdTokenClassOpenBrace},
    {'|', '|', kQdTokenClassOperator},       {'}', '}', kQdTokenClassCloseBrace},
    {'~', '~', kQdTokenClassOperator},       {0x7F, 0x7F, kQdTokenClassIdentifier},
    {0xA0, 0xA0, kQdTokenClassSpace},        {0xA1, 0xA3, kQdTokenClassIdentifier},
    {0xA5, 0xA5, kQdTokenClassIdentifier},   {0xA7, 0xA7, kQdTokenClassIdentifier},
    {0xA8, 0xA8, kQdTokenClassContinuation}, {0xA9, 0xAB, kQdTokenClassIdentifier},
    {0xAC, 0xAC, kQdTokenClassContinuation}, {0xAE, 0xB1, kQdTokenClassIdentifier},
    {0xB4, 0xB8, kQdTokenClassIdentifier},   {0xBA, 0xBB, kQdTokenClassIdentifier},
    {0xBF, 0xCF, kQdTokenClassIdentifier},   {0xD1, 0xD6, kQdTokenClassIdentifier},
    {0xD8, 0xDC, kQdTokenClassIdentifier},   {0xDF, 0xEF, kQdTokenClassIdentifier},
    {0xF1, 0xFC, kQdTokenClassIdentifier},   {0xFF, 0xFF, kQdTokenClassIdentifier},
};

// Bytes no range names (U+0080-U+009F, U+00A4, U+00AD, U+00B2 ...) stay 0.
constexpr std::array<uint8_t, 256> BuildByteTable() {
  // The braces zero the whole array, so a byte outside the ranges reads as 0, which is also the
  // value of kQdTokenClassOther. A byte per entry is enough because the highest class is 21.
  std::array<uint8_t, 256> table{};
  // The inner counter has to be wider than a byte: the last range ends at 0xFF, and a uint8_t
  // would wrap to 0 without ever passing it.
  for (const ClassRange &range : kByteRanges)
    for (unsigned c = range.first; c <= range.last; ++c)
      table[c] = static_cast<uint8_t>(range.charClass);
  return table;
}

}  // namespace

// The declaration in the header keeps this definition visible to other files.
constexpr std::array<uint8_t, 256> kQdScriptCharClasses = BuildByteTable();

// Entries must stay in ascending code point order for the binary search. Their number must match
// kQdScriptWideCharClassCount: with too few, the remaining places would be zeros at the end and
// break that order.
const QdScriptWideCharClass kQdScriptWideCharClasses[kQdScriptWideCharClassCount] = {
    {0x0131, kQdTokenClassIdentifier}, {0x0152, kQdTokenClassIdentifier},
    {0x0153, kQdTokenClassIdentifier}, {0x0178, kQdTokenClassIdentifier},
    {0x0192, kQdTokenClassIdentifier}, {0x02C6, kQdTokenClassIdentifier},
    {0x02C7, kQdTokenClassIdentifier}, {0x02D8, kQdTokenClassIdentifier},
    {0x02D9, kQdTokenClassIdentifier}, {0x02DA, kQdTokenClassIdentifier},
    {0x02DB, kQdTokenClassIdentifier}, {0x02DC, kQdTokenClassIdentifier},
    {0x02DD, kQdTokenClassIdentifier}, {0x03A9, kQdTokenClassIdentifier},
    {0x03C0, kQdTokenClassIdentifier}, {0x2013, kQdTokenClassIdentifier},
    {0x2014, kQdTokenClassIdentifier}, {0x2018, kQdTokenClassIdentifier},
    {0x2019, kQdTokenClassIdentifier}, {0x201A, kQdTokenClassIdentifier},
    {0x201C, kQdTokenClassIdentifier}, {0x201D, kQdTokenClassIdentifier},
    {0x201E, kQdTokenClassIdentifier}, {0x2020, kQdTokenClassIdentifier},
    {0x2021, kQdTokenClassIdentifier}, {0x2022, kQdTokenClassIdentifier},
    {0x2026, kQdTokenClassIdentifier}, {0x2030, kQdTokenClassIdentifier},
    {0x2039, kQdTokenClassIdentifier}, {0x203A, kQdTokenClassIdentifier},
    {0x2044, kQdTokenClassIdentifier}, {0x20AC, kQdTokenClassIdentifier},
    {0x2122, kQdTokenClassIdentifier}, {0x2202, kQdTokenClassIdentifier},
    {0x2206, kQdTokenClassIdentifier}, {0x220F, kQdTokenClassIdentifier},
    {0x2211, kQdTokenClassIdentifier}, {0x221A, kQdTokenClassIdentifier},
    {0x221E, kQdTokenClassIdentifier}, {0x222B, kQdTokenClassIdentifier},
    {0x2248, kQdTokenClassIdentifier}, {0x2260, kQdTokenClassOperator},
    {0x2264, kQdTokenClassOperator},   {0x2265, kQdTokenClassOperator},
    {0x25CA, kQdTokenClassIdentifier}, {0xF8FF, kQdTokenClassIdentifier},
    {0xFB01, kQdTokenClassIdentifier}, {0xFB02, kQdTokenClassIdentifier},
};

QdTokenClass QdScriptCharClassOf(uint32_t codepoint) {
  // The bound also guards the array index. NUL has the nonzero class EndOfScript and is answered
  // here, whereas U+00A4 reads 0, goes on to the search, matches nothing and ends as Other.
  if (codepoint <= 0xFF && kQdScriptCharClasses[codepoint] != 0)
    return static_cast<QdTokenClass>(kQdScriptCharClasses[codepoint]);
  // A match, if there is one, lies in [lo, hi). For U+2260 the probes are entries 24 (U+2021), 36
  // (U+2211), 42 (U+2264), 39 (U+222B) and 41, the match.
  uint32_t lo = 0, hi = kQdScriptWideCharClassCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t found = kQdScriptWideCharClasses[mid].codepoint;
    if (found == codepoint)
      return static_cast<QdTokenClass>(kQdScriptWideCharClasses[mid].charClass);
    if (codepoint < found) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return kQdTokenClassOther;
}
