// The classes of script characters and of the tokens they begin: a byte table for U+0000 to
// U+00FF, a short sorted table for the wider characters the language knows, and the test that
// combines them.
#pragma once

#include <stdint.h>

#include <array>

enum QdTokenClass : uint32_t {
  kQdTokenClassOther = 0,
  kQdTokenClassEndOfScript = 2,
  kQdTokenClassEndOfLine = 3,
  kQdTokenClassSpace = 4,
  kQdTokenClassHash = 5,
  kQdTokenClassOperator = 6,
  kQdTokenClassMinus = 7,
  kQdTokenClassNumeric = 8,
  kQdTokenClassOpenParen = 9,
  kQdTokenClassCloseParen = 10,
  kQdTokenClassOpenBracket = 11,
  kQdTokenClassCloseBracket = 12,
  kQdTokenClassComma = 13,
  kQdTokenClassSemicolon = 14,
  kQdTokenClassIdentifier = 15,
  kQdTokenClassContinuation = 16,
  kQdTokenClassQuote = 17,
  kQdTokenClassOpenBrace = 18,
  kQdTokenClassCloseBrace = 19,
  kQdTokenClassText = 20,
  kQdTokenClassQuestion = 21,
};

struct QdScriptWideCharClass {
  uint32_t codepoint;
  uint32_t charClass;
};

// Entry 0 sends the character on to the wide table.
extern const std::array<uint8_t, 256> kQdScriptCharClasses;
constexpr uint32_t kQdScriptWideCharClassCount = 48;
extern const QdScriptWideCharClass kQdScriptWideCharClasses[kQdScriptWideCharClassCount];

// The byte table's class, else the wide table's, else Other.
QdTokenClass QdScriptCharClassOf(uint32_t codepoint);
