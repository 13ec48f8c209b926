// The shared reading of statement chains: what a token at statement position starts (a
// command's statement, a call of a script handler, a clause keyword or an "end"), and the loop
// that reads one statement per line into a chain for handlers and block statements.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "engine/script/syntax_node.h"

// A chain being built, in order.
struct QdStatementChain {
  QdStatement *first = nullptr;
  QdStatement *last = nullptr;
  uint16_t count = 0;
  void append(QdStatement *statement);
};

enum QdStatementStart : uint32_t {
  kQdStatementStartMade,    // a statement, not yet parsed
  kQdStatementStartClause,  // "then", "else", "case", "default", "catch" or "finally"
  kQdStatementStartEnd,     // "end"; the point is after it
  kQdStatementStartBad,     // no statement starts with the token
};

// For the token just read at statement position.
QdStatementStart QdStatementStartAtToken(QdScriptPoint &point, QdTokenClass token_class,
                                         QdStatement *&r_statement, QdSymbolType &r_clause);

// The error numbers of one kind of block.
struct QdBlockErrors {
  uint16_t statement;  // a statement failed to parse
  uint16_t tokenizer;  // the tokenizer failed at statement position
  uint16_t lineEnd;    // a line end could not be skipped
  uint16_t keyword;    // a clause keyword the block does not take
  uint16_t token;      // a token that starts no statement
};

enum QdBlockOutcome : uint32_t {
  kQdBlockEnd,        // "end" read; the point is after it
  kQdBlockClause,     // a clause keyword of the mask read; the point is after it
  kQdBlockEndOfText,  // the text ended at statement position
  kQdBlockError,      // the error is in the parse error list
};

// Reads statements into the chain until one of the outcomes; `clauses` is a mask of
// 1 << QdSymbolType of the clause keywords the caller handles.
QdBlockOutcome QdParseStatementBlock(QdScriptPoint &point, uint32_t clauses,
                                     const QdBlockErrors &errors, QdStatementChain &x_chain,
                                     QdSymbolType &r_clause);

// Reads the next token; true when it is the word (ignoring case).
bool QdParseNextWordIs(QdScriptPoint &point, const char *word);

// The small steps every statement's parse takes: adding an error at the point and failing;
// whether the statement ends next (a line end, the end of the text or "else", left unread);
// reading the next token only when it is the word (or any of the words); and whether the token
// is a name a script may declare (an Identifier that is no keyword of the Factors table and no
// constant).
QdParseStatus QdParseFail(QdScriptPoint &point, uint16_t code);
bool QdParseAtLineEnd(QdScriptPoint &point);
bool QdParseSkipWord(QdScriptPoint &point, const char *word);
bool QdParseSkipAnyWord(QdScriptPoint &point, std::initializer_list<const char *> words);
bool QdParseIsPlainName(QdScriptPoint &point, QdTokenClass token_class);
