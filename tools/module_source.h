// The readable description the module builder assembles: lines of tokens (words, quoted
// strings, "(", ")", "," and a trailing ":"), with "#" starting a comment. A handler's lines up
// to its "end" are kept as the handler statement's body.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct QdModuleToken {
  enum Kind { kWord, kString, kPunctuation } kind;
  std::string text;
};

struct QdModuleStatement {
  int line = 0;
  std::vector<QdModuleToken> tokens;
  std::vector<QdModuleStatement> body;  // a handler's instructions

  bool is(size_t index, const char *word) const {
    return index < tokens.size() && tokens[index].kind == QdModuleToken::kWord &&
           tokens[index].text == word;
  }
};

// "line N: message".
std::string QdModuleLineError(int line, const std::string &message);
// A decimal number that fits 32 bits, digits only.
bool QdModuleParseNumber(const std::string &text, uint32_t *r_value);

// Splits the description into statements; false with a message naming the line.
bool QdModuleSourceParse(const std::string &text, std::vector<QdModuleStatement> *r_statements,
                         std::string *r_error);
