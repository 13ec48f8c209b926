// The cursor every parser of the script language reads through: a private UTF-16 copy of one
// script, the position reached, the current token with its line and column, and the steps that
// skip spaces, comments and continued lines, read tokens, back up and look tokens up in the
// keyword tables.
#pragma once

#include <stdint.h>

#include "engine/script/keyword_table.h"
#include "engine/script/script_char_class.h"
#include "foundation/foundation.h"

class QdObject;
class QdHandlerList;
class QdHandler;
class QdExecContext;
class QdExpression;
class QdVarRef;

// The result of every parse step.
enum QdParseStatus : uint32_t {
  kQdParseStatusError = 0,
  kQdParseStatusNormal = 1,
  kQdParseStatusEndOfLine = 2,
  kQdParseStatusEndOfFile = 3,
  kQdParseStatusNoMatch = 4,
  kQdParseStatusOperatorComplete = 5,
};

// Parse errors the tokenizer adds.
enum : uint32_t {
  kQdParseErrorUnterminatedComment = 267,
  kQdParseErrorUnterminatedString = 268,
};

class QdScriptPoint {
 public:
  // An empty script with no object, handler list or handler, at line 0, column 0.
  QdScriptPoint();
  // The script's text; line 1, column 1.
  QdScriptPoint(QdObject *object, QdHandlerList *handler_list, QdStringRef script);
  QdScriptPoint(const QdScriptPoint &) = delete;
  QdScriptPoint &operator=(const QdScriptPoint &) = delete;
  ~QdScriptPoint() = default;

  // Empty text in the context's object, handler list and handler; line 0, column 0.
  void initFromContext(const QdExecContext &context);
  // The string's text in the context's object, handler list and handler; line 0, column 0.
  void initFromContextAndString(const QdExecContext &context, QdStringRef string);
  // The string's text with no object, handler list or handler; line 0, column 0.
  void initFromString(QdStringRef string);
  // A full copy, except that the token's name and class are forgotten.
  void initCopy(const QdScriptPoint &other);
  // Continues from where the other point stands (its flags are not taken).
  void assign(const QdScriptPoint &other);

  // Reads the next token; its class goes to `r_class` and `tokenClass`.
  QdParseStatus next(QdTokenClass &r_class);
  QdParseStatus skipSpace();
  QdParseStatus skipToEndOfLine();
  QdParseStatus nextSkippingLineEnds();
  void backup();
  // Reads a token and keeps it when it is the expected keyword; backs up otherwise.
  QdParseStatus skipToken(QdKeywordTableId table, QdSymbolType type, uint16_t which);
  QdParseStatus lookup(QdKeywordTableId table, const QdKeywordEntry *&r_row) const;

  // One expression into a tree whose root the caller owns (also after Error). A single
  // factor stops after the first complete operand; with `allow_comma` a "," between operands
  // joins them, else it ends the expression.
  QdParseStatus parseExpression(bool single_factor, bool allow_comma, QdExpression *&r_root);

  // The built-in constants: the row of the token, its literal (the handler's constants
  // first), and whether the token is itself the text of a string, true, false or infinity
  // constant.
  bool lookupConstant(uint32_t &r_index);
  QdParseStatus parseConstant(QdExpression *&r_literal);
  bool isConstantValueToken();

  // The name as a variable of the handler being parsed; the create forms declare a local
  // when there is none. Error without a handler.
  QdParseStatus findVariable(QdNameRef name, QdVarRef *&r_reference);
  QdParseStatus findOrCreateVariable(QdNameRef name, QdVarRef *&r_reference);
  QdParseStatus findOrCreateVariableWithValue(QdNameRef name, QdValueRef initial,
                                              QdVarRef *&r_reference);

  // The token's text as an interned name, made on first request; borrowed.
  QdNameRef getTokenName();
  QdStringRef getTokenString();
  bool tokenIs(const char *text);

  void advance(uint32_t count);
  void setPosition(const char16_t *position);
  uint32_t peekNextChar() const;
  uint32_t peekChar(uint32_t count) const;

  // Where nodes and errors made now are placed: the line, and the column of the token before
  // the current one (at least 1).
  uint16_t getErrorLine() const { return line_; }
  uint16_t getErrorColumn() const;
  // The column where the current token starts (the position itself once it is forgotten):
  // where a parse error naming that token points.
  uint16_t getTokenColumn() const;

  QdObject *getObject() const { return object_; }
  QdHandlerList *getHandlerList() const { return handlerList_; }
  QdHandler *getHandler() const { return handler_; }
  void setHandler(QdHandler *handler) { handler_ = handler; }
  void setLine(uint16_t line) { line_ = line; }
  uint16_t getLine() const { return line_; }
  // True when the point was given text that could not be taken (memory ran out): it then
  // reads as an empty script, which must not count as one that was read whole.
  bool lostText() const { return lostText_; }
  uint16_t getColumn() const { return column_; }
  const char16_t *getPosition() const { return position_; }
  const char16_t *getToken() const { return token_; }
  uint32_t getTokenLength() const { return tokenLength_; }
  QdTokenClass getTokenClass() const { return tokenClass_; }
  uint32_t getCharacter() const { return character_; }
  bool getAllowEscapes() const { return allowEscapes_; }
  void setAllowEscapes(bool allow) { allowEscapes_ = allow; }

 private:
  void setText(QdStringRef script);
  void reload();
  void step();
  void forgetToken();
  // Consumes the line end at the position (CR LF as one) and starts the next line.
  void consumeLineEnd();
  // Moves to the next line end or the end of the script without consuming it.
  void skipToLineEnd();
  QdParseStatus skipBlockComment();
  bool readString();
  void readOperator();
  void readNumber();
  void readIdentifier();

  QdAutoRef<QdDataRef> text_;
  uint32_t length_ = 0;
  bool lostText_ = false;
  QdObject *object_ = nullptr;
  QdHandlerList *handlerList_ = nullptr;
  QdHandler *handler_ = nullptr;
  const char16_t *position_;
  const char16_t *tokenStart_;
  const char16_t *previousTokenStart_;
  const char16_t *end_;
  const char16_t *token_;
  uint32_t tokenLength_ = 0;
  QdAutoRef<QdNameRef> tokenName_;
  uint16_t line_ = 0;
  uint16_t column_ = 0;
  bool allowEscapes_ = false;
  QdTokenClass tokenClass_ = kQdTokenClassOther;
  uint32_t character_ = 0;
  uint8_t characterWidth_ = 1;
};

// The character lowered when it is an upper-case letter of the C locale.
inline char QdNativeCharToLower(char c) {
  return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + 32) : c;
}
