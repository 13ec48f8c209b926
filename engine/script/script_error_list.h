// The lists that carry script errors as numbers: one line per error holding the code, the line
// and column where it happened and an optional hint. The parse list collects what compiling a
// script found, the execution list what running it raised.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

class QdScriptPoint;

class QdScriptErrorList {
 public:
  QdScriptErrorList() = default;
  QdScriptErrorList(const QdScriptErrorList &) = delete;
  QdScriptErrorList &operator=(const QdScriptErrorList &) = delete;

  // At the point's error position, with its current token's text as hint.
  void addAtPoint(uint32_t code, QdScriptPoint &point);
  void addAt(uint32_t code, uint16_t line, uint16_t column);
  void addWithNumber(uint32_t code, uint16_t line, uint16_t column, uint32_t number);
  void addWithCString(uint32_t code, uint16_t line, uint16_t column, const char *hint);
  // The hint is the value's text form; a null value gives none.
  void add(uint32_t code, uint16_t line, uint16_t column, QdValueRef hint);
  // The step every add ends in; a null or empty hint gives an entry of three numbers.
  void appendLine(uint32_t code, uint16_t line, uint16_t column, QdStringRef hint);

  // Adds the other list's entries after this one's, as if each had been added here.
  void appendEntries(const QdScriptErrorList &other);

  // Replaces the entries as a whole; a locked list takes no further entries until cleared.
  void setText(QdStringRef text, bool lock);
  bool copyText(QdStringRef *r_text) const;
  void clear();
  void getFirstPosition(uint16_t *r_line, uint16_t *r_column) const;
  // The code and the whole hint (not cut at a line break) of the entry at the first position,
  // for reports; a thrown value has code 0 and its text as hint. The hint is borrowed, or null.
  uint32_t getFirstCode() const { return firstCode_; }
  QdStringRef getFirstHint() const { return firstHint_.get(); }
  // A thrown value: where the throw ran becomes the first position unless one is set.
  void setThrownAt(uint16_t line, uint16_t column, QdStringRef text);
  // Whether some entry from the `first`-th (0-based) on has a code not among the codes given.
  bool hasCodeOtherThan(const uint32_t *codes, uint32_t count, uint32_t first) const;
  // The first entry from the `first`-th (0-based) on that has a line: its code, position and
  // hint (as the entry holds it). False when there is none.
  bool getPositionedEntry(uint32_t first, uint32_t *r_code, uint16_t *r_line,
                          uint16_t *r_column, QdStringRef *r_hint) const;
  // Grows with every clear, so a holder of a count can tell the entries it saw are still there.
  uint32_t getGeneration() const { return generation_; }
  uint16_t getCount() const { return count_; }
  bool isLocked() const { return locked_; }

  // The list holds at most this many entries; later ones are dropped.
  static constexpr uint16_t kMaxEntries = 1025;

 private:
  bool ignoresAdds() const;

  QdAutoRef<QdStringRef> text_;  // mutable once an entry is added; null while empty
  uint16_t firstLine_ = 0;
  uint16_t firstColumn_ = 0;
  uint32_t firstCode_ = 0;
  QdAutoRef<QdStringRef> firstHint_;
  uint16_t count_ = 0;
  uint32_t generation_ = 0;
  bool locked_ = false;
};

// Made by QdScriptStateInitialize, freed by QdScriptStateFinalize.
extern QdScriptErrorList *gParseErrors;
extern QdScriptErrorList *gExecErrors;
// While above 0 every add to either list is ignored (trial parses, nested evaluations).
extern int32_t gErrorLock;

// Appends the value's text to a mutable string as a new line.
bool QdScriptErrorListAppendHint(QdStringRef string, QdValueRef value);
