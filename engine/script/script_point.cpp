// The script tokenizer: moving over the UTF-16 text one character (a surrogate pair counting
// as one) at a time, counting lines and columns, and cutting tokens by the class of their first
// character.
#include "engine/script/script_point.h"

#include "engine/script/eval_context.h"
#include "engine/script/script_error_list.h"

namespace {

// Stands in for the text when there is none, so position_ is never null and reading the current
// character gives 0 without a special case.
const char16_t kNoText[1] = {0};

inline bool IsHighSurrogate(uint32_t unit) {
  // One unsigned comparison tests both bounds: a unit below 0xD800 wraps round to a huge value and
  // fails as well.
  return unit - 0xD800 < 0x400;
}
inline bool IsLowSurrogate(uint32_t unit) {
  return unit - 0xDC00 < 0x400;
}

// The character at `at` and the code units it takes, pairing surrogates only before `end`.
inline uint32_t CharacterAt(const char16_t *at, const char16_t *end, uint8_t *r_width) {
  uint32_t unit = *at;
  if (IsHighSurrogate(unit) && at + 1 < end && IsLowSurrogate(at[1])) {
    *r_width = 2;
    // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate
    // falls through and is returned as it stands, with width 1.
    return 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00);
  }
  *r_width = 1;
  return unit;
}

inline QdTokenClass ClassOf(uint32_t character) {
  if (character <= 0xFF) {
    uint8_t entry = kQdScriptCharClasses[character];
    // A zero entry in the table means undecided, and the character goes on to the general
    // function, as characters above 0xFF do.
    if (entry != 0) return static_cast<QdTokenClass>(entry);
  }
  return QdScriptCharClassOf(character);
}

// The native byte by which a token character can match a keyword row, or 0 when no row can
// hold that character. Rows hold ASCII and the three Mac OS Roman bytes of the not-equal and
// ordering signs, which the Unicode signs reach too.
inline unsigned char KeywordByteOf(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<unsigned char>(unit);
  switch (unit) {
    case 0x2260:
      return 0xAD;
    case 0x2264:
      return 0xB2;
    case 0x2265:
      return 0xB3;
    default:
      return 0;
  }
}

}  // namespace

QdScriptPoint::QdScriptPoint() {
  setText(nullptr);
}

QdScriptPoint::QdScriptPoint(QdObject *object, QdHandlerList *handler_list, QdStringRef script)
    : object_(object), handlerList_(handler_list), line_(1), column_(1) {
  setText(script);
}

// Sets up what the scanning code relies on: the text is followed by a zero unit, end_ points at
// that unit, and the position pointers lie inside the buffer that text_ holds. Line and column are
// left to the caller.
void QdScriptPoint::setText(QdStringRef script) {
  text_.reset();
  length_ = 0;
  const char16_t *chars = kNoText;
  char16_t *units = nullptr;
  uint32_t count = 0;
  // The limit keeps the byte size (count + 1) * 2 within 32 bits: a count of 0x7FFFFFFF would make
  // it wrap to 0. On success text_ owns the units; otherwise they are freed here.
  if (script != nullptr && QdStringConvertToUnicode(script, &units, &count)) {
    // The buffer carries a zero unit after the count; it becomes the terminator.
    if (count < UINT32_MAX / 2 &&
        QdDataCreateWithBytesAndRelease(reinterpret_cast<uint8_t *>(units), (count + 1) * 2,
                                        &text_)) {
      chars = reinterpret_cast<const char16_t *>(QdDataGetBytePtr(text_));
      length_ = count;
    } else {
      QdMemoryDeallocate(units);
    }
  }
  // Records that a script with content yielded no text, so a failed conversion can be told from a
  // script that really is empty.
  lostText_ = length_ == 0 && script != nullptr && !QdStringIsEmpty(script);
  if (length_ == 0) {
    // An empty script needs no buffer of its own: the shared terminator serves.
    text_.reset();
    chars = kNoText;
  }
  position_ = tokenStart_ = previousTokenStart_ = token_ = chars;
  end_ = chars + length_;
  forgetToken();
  // Must come last, since it reads through position_ and compares with end_.
  reload();
}

void QdScriptPoint::initFromContext(const QdExecContext &context) {
  initFromContextAndString(context, nullptr);
}

void QdScriptPoint::initFromContextAndString(const QdExecContext &context, QdStringRef string) {
  setText(string);
  object_ = context.getObject();
  handlerList_ = context.getHandlerList();
  handler_ = context.getHandler();
  line_ = column_ = 0;
  allowEscapes_ = false;
}

void QdScriptPoint::initFromString(QdStringRef string) {
  setText(string);
  object_ = nullptr;
  handlerList_ = nullptr;
  handler_ = nullptr;
  line_ = column_ = 0;
  allowEscapes_ = false;
}

// Takes the context along with the position, then drops the token's name and class. assign alone
// moves the position and token but leaves this point's object, handler list, handler and escape
// setting as they were.
void QdScriptPoint::initCopy(const QdScriptPoint &other) {
  assign(other);
  object_ = other.object_;
  handlerList_ = other.handlerList_;
  handler_ = other.handler_;
  allowEscapes_ = other.allowEscapes_;
  tokenName_.reset();
  tokenClass_ = kQdTokenClassOther;
}

void QdScriptPoint::assign(const QdScriptPoint &other) {
  if (&other == this) return;
  // The pointers copied below point into this buffer, so text_ has to be taken over with them to
  // keep it alive.
  text_ = other.text_;
  length_ = other.length_;
  lostText_ = other.lostText_;
  position_ = other.position_;
  tokenStart_ = other.tokenStart_;
  previousTokenStart_ = other.previousTokenStart_;
  end_ = other.end_;
  token_ = other.token_;
  tokenLength_ = other.tokenLength_;
  tokenName_ = other.tokenName_;
  line_ = other.line_;
  column_ = other.column_;
  tokenClass_ = other.tokenClass_;
  character_ = other.character_;
  characterWidth_ = other.characterWidth_;
}

inline void QdScriptPoint::reload() {
  character_ = CharacterAt(position_, end_, &characterWidth_);
}

// The single-character move that the scanning loops make, kept inline for their speed.
inline void QdScriptPoint::step() {
  // Stopping here keeps position_ from passing the terminator, so scanning loops may step freely.
  // The column grows by code units, 2 for a surrogate pair, which lets getErrorColumn,
  // getTokenColumn and backup work out columns by subtracting pointers.
  if (position_ >= end_) return;
  position_ += characterWidth_;
  column_ = static_cast<uint16_t>(column_ + characterWidth_);
  reload();
}

// With length 0, lookup finds no keyword and getTokenName gives the empty name until next reads a
// token.
void QdScriptPoint::forgetToken() {
  tokenLength_ = 0;
  tokenName_.reset();
}

void QdScriptPoint::advance(uint32_t count) {
  while (count-- > 0) step();
}

// Changes neither line nor column: a caller that moves the point must put those right itself, as
// skipBlockComment and backup do.
void QdScriptPoint::setPosition(const char16_t *position) {
  position_ = position;
  reload();
}

uint32_t QdScriptPoint::peekNextChar() const {
  return peekChar(1);
}

// Counts characters, not units, and leaves the point where it is. A count of 0 gives the current
// character, and looking past the end gives 0.
uint32_t QdScriptPoint::peekChar(uint32_t count) const {
  const char16_t *at = position_;
  uint8_t width = characterWidth_;
  for (; count > 0; --count) {
    if (at >= end_) return 0;
    at += width;
    CharacterAt(at, end_, &width);
  }
  return at >= end_ ? 0 : CharacterAt(at, end_, &width);
}

uint16_t QdScriptPoint::getErrorColumn() const {
  // Counts back from the current column to the start of the token before the latest one. With
  // column 20 and that start 8 units behind, the result is 12. If a line end lies between, the
  // difference can drop to 0 or below, and 1 is given instead.
  int64_t column = int64_t{column_} - (position_ - previousTokenStart_);
  return column > 0 ? static_cast<uint16_t>(column) : 1;
}

uint16_t QdScriptPoint::getTokenColumn() const {
  int64_t column = int64_t{column_} - (position_ - tokenStart_);
  return column > 0 ? static_cast<uint16_t>(column) : 1;
}

void QdScriptPoint::consumeLineEnd() {
  bool carriage_return = character_ == '\r';
  step();
  // A carriage return followed by a line feed is one line end, so the line number rises by one,
  // not two.
  if (carriage_return && character_ == '\n') step();
  line_ = static_cast<uint16_t>(line_ + 1);
  column_ = 1;
}

void QdScriptPoint::skipToLineEnd() {
  // Stops on the line end without consuming it, so the caller still sees where the statement ends.
  for (;;) {
    QdTokenClass c = ClassOf(character_);
    if (c == kQdTokenClassEndOfLine || c == kQdTokenClassEndOfScript) return;
    step();
  }
}

QdParseStatus QdScriptPoint::skipBlockComment() {
  const char16_t *start = position_;
  uint16_t line = line_, column = column_;
  advance(2);
  for (;;) {
    QdTokenClass c = ClassOf(character_);
    if (c == kQdTokenClassEndOfScript) {
      // An unclosed comment puts the point back at its opening, so that next reports the error
      // there and not at the end of the script.
      line_ = line;
      column_ = column;
      setPosition(start);
      return kQdParseStatusError;
    }
    if (character_ == '*' && peekNextChar() == '/') {
      advance(2);
      return kQdParseStatusNormal;
    }
    if (c == kQdTokenClassEndOfLine) {
      consumeLineEnd();
    } else {
      step();
    }
  }
}

// Leaves the point on the first character that matters. Line ends and semicolons are reported but
// not consumed, so repeated calls give the same status until skipToEndOfLine moves on.
QdParseStatus QdScriptPoint::skipSpace() {
  for (;;) {
    switch (ClassOf(character_)) {
      case kQdTokenClassSpace:
        step();
        continue;
      case kQdTokenClassEndOfScript:
        return kQdParseStatusEndOfFile;
      case kQdTokenClassEndOfLine:
      case kQdTokenClassSemicolon:
        return kQdParseStatusEndOfLine;
      case kQdTokenClassHash:
        break;
      case kQdTokenClassOperator:
        if (character_ != '/') return kQdParseStatusNormal;
        // A block comment counts as space: the statement goes on after it even when the comment
        // spans several lines.
        if (peekNextChar() == '*') {
          if (skipBlockComment() == kQdParseStatusError) return kQdParseStatusError;
          continue;
        }
        if (peekNextChar() != '/') return kQdParseStatusNormal;
        break;
      case kQdTokenClassMinus:
        // Two minus signs start a line comment; a single one is left to be read as a token.
        if (ClassOf(peekNextChar()) != kQdTokenClassMinus) return kQdParseStatusNormal;
        break;
      case kQdTokenClassContinuation:
        // The rest of the line after a continuation character is ignored and its line end
        // consumed, so the statement carries on in the next line. The end of the script is tested
        // first, since there is no line end to count there.
        skipToLineEnd();
        if (ClassOf(character_) == kQdTokenClassEndOfScript) return kQdParseStatusEndOfFile;
        consumeLineEnd();
        continue;
      default:
        return kQdParseStatusNormal;
    }
    // A line comment runs to the line end, which ends the statement.
    skipToLineEnd();
    return ClassOf(character_) == kQdTokenClassEndOfScript ? kQdParseStatusEndOfFile
                                                           : kQdParseStatusEndOfLine;
  }
}

void QdScriptPoint::readOperator() {
  // Takes the longest run of operator characters as one token. A minus has a class of its own, so
  // it ends the run.
  do {
    step();
  } while (ClassOf(character_) == kQdTokenClassOperator);
}

// Only finds where the number ends and does not check its form. "1e+5" is one token because a sign
// directly after the e is taken too, and "0x1F" is one because x and the letters a to f are
// accepted.
void QdScriptPoint::readNumber() {
  step();
  for (;;) {
    if (ClassOf(character_) == kQdTokenClassNumeric) {
      step();
      continue;
    }
    // Characters beyond ASCII end the number before the cast to char could cut them down to a
    // different letter.
    if (character_ > 0x7F) return;
    char lower = QdNativeCharToLower(static_cast<char>(character_));
    if (lower == 'e') {
      step();
      if (character_ == '+' || character_ == '-') step();
    } else if (lower == 'x' || (lower >= 'a' && lower <= 'f')) {
      step();
    } else {
      return;
    }
  }
}

void QdScriptPoint::readIdentifier() {
  bool dollar = character_ == '$';
  step();
  // "$#" is complete as it stands: whatever follows it starts another token.
  if (dollar && character_ == '#') {
    step();
    return;
  }
  for (;;) {
    QdTokenClass c = ClassOf(character_);
    bool continues = c == kQdTokenClassIdentifier || c == kQdTokenClassNumeric ||
                     c == kQdTokenClassQuestion ||
                     (c == kQdTokenClassOther && QdUnicodeIsIdentifierPart(character_));
    if (!continues) return;
    step();
  }
}

// Stops on the closing quote and leaves it for next to step over. False means the line or the
// script ended first.
bool QdScriptPoint::readString() {
  for (;;) {
    QdTokenClass c = ClassOf(character_);
    if (c == kQdTokenClassQuote) return true;
    if (c == kQdTokenClassEndOfLine || c == kQdTokenClassEndOfScript) return false;
    // With escapes allowed, the character after the continuation character is passed over unseen,
    // so an escaped quote does not close the string. An escaped line end goes through
    // consumeLineEnd to keep the line count right.
    if (allowEscapes_ && c == kQdTokenClassContinuation) {
      step();
      QdTokenClass escaped = ClassOf(character_);
      // The terminator cannot be escaped: the string would run past the end of the text.
      if (escaped == kQdTokenClassEndOfScript) return false;
      if (escaped == kQdTokenClassEndOfLine) {
        consumeLineEnd();
        continue;
      }
    }
    step();
  }
}

QdParseStatus QdScriptPoint::next(QdTokenClass &r_class) {
  forgetToken();
  QdParseStatus status = skipSpace();
  // The comment that never closes starts where the point stopped.
  if (status == kQdParseStatusError)
    gParseErrors->addAt(kQdParseErrorUnterminatedComment, line_, column_);
  if (status != kQdParseStatusNormal) {
    token_ = position_;
    // No token was read, but the class of the stopping character is handed out, so a caller can
    // tell a semicolon from a real line end.
    r_class = tokenClass_ = ClassOf(character_);
    return status;
  }

  QdTokenClass token_class = ClassOf(character_);
  if (token_class == kQdTokenClassQuestion ||
      (token_class == kQdTokenClassOther && QdUnicodeIsIdentifierStart(character_)))
    token_class = kQdTokenClassIdentifier;

  // After a backup the point already stands at tokenStart_. Reading the same token again must not
  // shift the starts, or the one before it would be lost to a further backup.
  if (position_ != tokenStart_) {
    previousTokenStart_ = tokenStart_;
    tokenStart_ = position_;
  }
  // tokenStart_ stays on the opening quote while token_ begins after it, so backup returns to the
  // quote and the token's text leaves it out.
  if (token_class == kQdTokenClassQuote) step();
  token_ = position_;

  switch (token_class) {
    case kQdTokenClassOperator:
      readOperator();
      break;
    case kQdTokenClassNumeric:
      readNumber();
      break;
    case kQdTokenClassIdentifier:
      readIdentifier();
      break;
    case kQdTokenClassQuote:
      if (!readString()) {
        gParseErrors->addAtPoint(kQdParseErrorUnterminatedString, *this);
        r_class = tokenClass_ = token_class;
        return kQdParseStatusError;
      }
      break;
    default:
      step();
      break;
  }

  // Measured from tokenStart_, so a string's length includes the opening quote, which is then
  // taken off. For "abc" in quotes the point stands 4 units on, giving 4 - 1 = 3; the step then
  // passes the closing quote.
  tokenLength_ = static_cast<uint32_t>(position_ - tokenStart_);
  if (token_class == kQdTokenClassQuote) {
    tokenLength_ -= 1;
    step();
  }
  r_class = tokenClass_ = token_class;
  return kQdParseStatusNormal;
}

QdParseStatus QdScriptPoint::skipToEndOfLine() {
  // Assumes the point is not inside a string. From here on, a semicolon between quotes does not
  // end the statement, but a line end does, even with a quote still open.
  bool quoted = false;
  for (;;) {
    QdTokenClass c = ClassOf(character_);
    if (c == kQdTokenClassEndOfScript) return kQdParseStatusEndOfFile;
    if (c == kQdTokenClassEndOfLine) {
      consumeLineEnd();
      tokenStart_ = position_;
      return kQdParseStatusNormal;
    }
    if (c == kQdTokenClassSemicolon && !quoted) {
      step();
      return kQdParseStatusNormal;
    }
    if (c == kQdTokenClassQuote) quoted = !quoted;
    step();
  }
}

QdParseStatus QdScriptPoint::nextSkippingLineEnds() {
  QdTokenClass token_class;
  QdParseStatus status = next(token_class);
  while (status == kQdParseStatusEndOfLine) {
    // next leaves the point on the line end, so without this call the loop would get the same
    // status for ever.
    skipToEndOfLine();
    status = next(token_class);
  }
  return status;
}

void QdScriptPoint::backup() {
  // Goes to the start of the latest token or, when already there, to the one before it. Only these
  // two starts are kept, so no more than two tokens can be undone in a row.
  const char16_t *target = position_ != tokenStart_ ? tokenStart_ : previousTokenStart_;
  // A step back over a line end would leave the column before the line's start.
  int64_t column = int64_t{column_} - (position_ - target);
  column_ = column > 0 ? static_cast<uint16_t>(column) : 1;
  setPosition(target);
  forgetToken();
}

// Consumes the next token only if it is the wanted keyword; a which of 0 accepts any row of the
// type. On a mismatch the token is given back, so callers can try one keyword after another.
QdParseStatus QdScriptPoint::skipToken(QdKeywordTableId table, QdSymbolType type, uint16_t which) {
  QdTokenClass token_class;
  QdParseStatus status = next(token_class);
  if (status != kQdParseStatusNormal) return status;
  switch (token_class) {
    case kQdTokenClassOperator:
    case kQdTokenClassMinus:
    case kQdTokenClassOpenParen:
    case kQdTokenClassCloseParen:
    case kQdTokenClassIdentifier: {
      const QdKeywordEntry *row;
      if (lookup(table, row) == kQdParseStatusNormal && row->type == type &&
          (which == 0 || which == row->which))
        return kQdParseStatusNormal;
      break;
    }
    default:
      break;
  }
  backup();
  return kQdParseStatusNoMatch;
}

QdParseStatus QdScriptPoint::lookup(QdKeywordTableId table, const QdKeywordEntry *&r_row) const {
  r_row = nullptr;
  // The length test also keeps the loop below inside the native buffer. No terminator is written,
  // since the search is given the length.
  if (tokenClass_ == kQdTokenClassQuote || tokenLength_ == 0 || tokenLength_ >= kQdKeywordMaxLength)
    return kQdParseStatusNoMatch;
  char native[kQdKeywordMaxLength];
  for (uint32_t i = 0; i < tokenLength_; ++i) {
    unsigned char byte = KeywordByteOf(token_[i]);
    if (byte == 0) return kQdParseStatusNoMatch;
    native[i] = static_cast<char>(byte);
  }
  r_row = QdKeywordTableSearch(table, native, tokenLength_);
  return r_row != nullptr ? kQdParseStatusNormal : kQdParseStatusNoMatch;
}

QdNameRef QdScriptPoint::getTokenName() {
  // The name is made on first request and kept until the token is forgotten. The point holds the
  // reference, so a caller that needs the name after the next token must retain it. For a string
  // literal it holds the raw text, escapes not replaced.
  if (tokenName_) return tokenName_;
  if (tokenLength_ == 0 || !QdNameCreateWithChars(token_, tokenLength_, &tokenName_)) {
    tokenName_.reset();
    return kQdEmptyName;
  }
  return tokenName_;
}

QdStringRef QdScriptPoint::getTokenString() {
  return QdNameGetString(getTokenName());
}

bool QdScriptPoint::tokenIs(const char *text) {
  // A quoted literal is a value, never the keyword it spells.
  if (tokenClass_ == kQdTokenClassQuote) return false;
  return QdStringIsEqualToCString(getTokenString(), text, kQdStringOptionCompareCaseless);
}
