// Lexing of module descriptions into statements: one per non-empty line, handler bodies nested
// under the handler line that opens them.
#include "tools/module_source.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

std::string QdModuleLineError(int line, const std::string &message) {
  return "line " + std::to_string(line) + ": " + message;
}

bool QdModuleParseNumber(const std::string &text, uint32_t *r_value) {
  if (text.empty() || strspn(text.c_str(), "0123456789") != text.size()) return false;
  unsigned long long value = strtoull(text.c_str(), nullptr, 10);
  if (value > UINT32_MAX) return false;
  *r_value = static_cast<uint32_t>(value);
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string from just after its opening quote; escapes \" \\ \n \t and \xHH.
bool LexString(const std::string &text, size_t *x_at, std::string *r_value) {
  size_t at = *x_at;
  r_value->clear();
  while (at < text.size() && text[at] != '"') {
    char c = text[at++];
    if (c != '\\') {
      r_value->push_back(c);
      continue;
    }
    if (at >= text.size()) return false;
    char escape = text[at++];
    if (escape == 'n') {
      r_value->push_back('\n');
    } else if (escape == 't') {
      r_value->push_back('\t');
    } else if (escape == 'x') {
      if (at + 1 >= text.size() || HexDigit(text[at]) < 0 || HexDigit(text[at + 1]) < 0)
        return false;
      r_value->push_back(static_cast<char>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1])));
      at += 2;
    } else {
      r_value->push_back(escape);
    }
  }
  if (at >= text.size()) return false;
  *x_at = at + 1;
  return true;
}

bool LexLine(const std::string &text, std::vector<QdModuleToken> *r_tokens) {
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (isspace(static_cast<unsigned char>(c))) {
      at++;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string value;
      at++;
      if (!LexString(text, &at, &value)) return false;
      r_tokens->push_back({QdModuleToken::kString, value});
    } else if (c == '(' || c == ')' || c == ',' || c == ':') {
      r_tokens->push_back({QdModuleToken::kPunctuation, std::string(1, c)});
      at++;
    } else {
      size_t start = at;
      while (at < text.size() && !isspace(static_cast<unsigned char>(text[at])) &&
             std::string("\"(),:#").find(text[at]) == std::string::npos)
        at++;
      r_tokens->push_back({QdModuleToken::kWord, text.substr(start, at - start)});
    }
  }
  return true;
}

}  // namespace

bool QdModuleSourceParse(const std::string &text, std::vector<QdModuleStatement> *r_statements,
                         std::string *r_error) {
  r_statements->clear();
  QdModuleStatement *handler = nullptr;
  size_t start = 0;
  for (int line = 1; start <= text.size(); line++) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    QdModuleStatement statement;
    statement.line = line;
    if (!LexLine(text.substr(start, stop - start), &statement.tokens)) {
      *r_error = QdModuleLineError(line, "unterminated or malformed string");
      return false;
    }
    start = stop + 1;
    if (statement.tokens.empty()) continue;
    if (handler != nullptr) {
      if (statement.is(0, "end") && statement.tokens.size() == 1)
        handler = nullptr;
      else
        handler->body.push_back(std::move(statement));
      continue;
    }
    r_statements->push_back(std::move(statement));
    if (r_statements->back().is(0, "handler")) handler = &r_statements->back();
  }
  if (handler != nullptr) {
    *r_error = QdModuleLineError(handler->line, "handler without end");
    return false;
  }
  return true;
}
