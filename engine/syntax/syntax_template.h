// A statement's syntax written as a short template and parsed by one interpreter, for the
// commands whose classes only need to read their line (the words whose service this build does
// not have). The template's elements, separated by spaces:
//   word, or word/word/...   a keyword (any case); required unless in an optional group
//   E  an expression, commas joining        F  a single factor
//   C  a chunk                              D  a chunk in destination mode
//   L  a chunk list                         P  parameters up to the end of the statement
//   K  modifier keys                        T  an optional "in" time clause
//   W  any one word                         X  the rest of the statement: expressions and words
//   [ ... ]  optional: taken when its first element matches
//   { ... | ... }  alternatives: the first whose first element matches is taken
// An element that stands first in a group is tried with parse errors suppressed, so that a
// group that does not apply leaves the point where it was.
#pragma once

#include <vector>

#include "engine/script/script.h"

// What a template parse built; the statement that parsed owns it and deletes it with itself.
class QdSyntaxOperands {
 public:
  QdSyntaxOperands() = default;
  QdSyntaxOperands(const QdSyntaxOperands &) = delete;
  QdSyntaxOperands &operator=(const QdSyntaxOperands &) = delete;
  ~QdSyntaxOperands();

  std::vector<QdExpression *> expressions;  // expressions and chunks
  std::vector<QdChunk *> chunkLists;        // first chunk of each chunk list
  std::vector<QdParameter *> parameterLists;
};

// Parses the statement's line after its command word by the template; on failure `code` goes to
// the parse error list at the point. The statement must then stand at the end of its line or
// before "else".
QdParseStatus QdSyntaxTemplateParse(QdStatement &statement, QdScriptPoint &point,
                                    const char *syntax, uint16_t code,
                                    QdSyntaxOperands &x_operands);
