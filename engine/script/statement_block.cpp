// What a token at statement position starts, and the loop that reads a block's statements.
#include "engine/script/statement_block.h"

#include "engine/script/handler_call.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_factory.h"

// Links through the statement's own next pointer, so a statement can be in one chain only and must
// not be null.
void QdStatementChain::append(QdStatement *statement) {
  if (last == nullptr) {
    first = statement;
  } else {
    last->next = statement;
  }
  last = statement;
  // The count stops at 65535 while the chain itself keeps growing, so walk the next pointers
  // rather than trust a full count.
  if (count < UINT16_MAX) ++count;
}

// The keyword table is asked before the token class, so a command word never becomes a handler
// call. Only the Made result sets r_statement and only the Clause result sets r_clause; the other
// output keeps what the caller put there.
QdStatementStart QdStatementStartAtToken(QdScriptPoint &point, QdTokenClass token_class,
                                         QdStatement *&r_statement, QdSymbolType &r_clause) {
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableCommands, row) == kQdParseStatusNormal) {
    if (row->type == kQdSymbolTypeCommand) {
      r_statement = QdNewStatement(row->which);
      return kQdStatementStartMade;
    }
    if (row->type == kQdSymbolTypeEnd) return kQdStatementStartEnd;
    r_clause = row->type;
    return kQdStatementStartClause;
  }
  if (token_class == kQdTokenClassText) {
    r_statement = QdNewStatement(kQdCommandLiteralText);
    return kQdStatementStartMade;
  }
  if (token_class != kQdTokenClassIdentifier) return kQdStatementStartBad;
  // An identifier that is no command keyword is taken as a call of a handler by that name; whether
  // such a handler exists is not checked here.
  r_statement = new QdCommandCall(point.getTokenName());
  return kQdStatementStartMade;
}

QdBlockOutcome QdParseStatementBlock(QdScriptPoint &point, uint32_t clauses,
                                     const QdBlockErrors &errors, QdStatementChain &x_chain,
                                     QdSymbolType &r_clause) {
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine) {
      // A line end at statement position adds nothing to the chain, so empty lines cost only
      // another turn of the loop.
      if (point.skipToEndOfLine() == kQdParseStatusError) {
        gParseErrors->addAtPoint(errors.lineEnd, point);
        return kQdBlockError;
      }
      continue;
    }
    if (status == kQdParseStatusEndOfFile) return kQdBlockEndOfText;
    if (status != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(errors.tokenizer, point);
      return kQdBlockError;
    }
    QdStatement *statement = nullptr;
    QdSymbolType clause = kQdSymbolTypeUndefined;
    // Only the Made case allocates a statement, so the returns inside this switch have nothing to
    // free.
    switch (QdStatementStartAtToken(point, token_class, statement, clause)) {
      case kQdStatementStartEnd:
        return kQdBlockEnd;
      case kQdStatementStartClause:
        // The range test comes first because shifting a 32-bit value by 32 or more is undefined. A
        // clause type of 5, for example, is accepted when the mask has bit 1 << 5 = 32 set.
        if (clause < 32 && (clauses & (1u << clause)) != 0) {
          r_clause = clause;
          return kQdBlockClause;
        }
        gParseErrors->addAtPoint(errors.keyword, point);
        return kQdBlockError;
      case kQdStatementStartBad:
        gParseErrors->addAtPoint(errors.token, point);
        return kQdBlockError;
      case kQdStatementStartMade:
        break;
    }
    // Anything but Normal counts as failure, even EndOfLine or EndOfFile, so a statement that
    // stops properly at the end of its line must still return Normal.
    if (statement->parse(point) != kQdParseStatusNormal) {
      // The failed statement is not linked yet, so it is deleted here; those read before it stay
      // in x_chain, which the caller still has to deal with on an error.
      delete statement;
      gParseErrors->addAtPoint(errors.statement, point);
      return kQdBlockError;
    }
    x_chain.append(statement);
  }
}

// A token that does not match stays consumed, unlike in QdParseSkipWord, so use this where a
// mismatch ends the parse.
bool QdParseNextWordIs(QdScriptPoint &point, const char *word) {
  QdTokenClass token_class;
  return point.next(token_class) == kQdParseStatusNormal && point.tokenIs(word);
}

QdParseStatus QdParseFail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

bool QdParseAtLineEnd(QdScriptPoint &point) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile) return true;
  if (status != kQdParseStatusNormal) return false;
  // Inside a single-line if, "else" ends the statement before it as a line end would.
  const QdKeywordEntry *row;
  bool is_else = point.lookup(kQdKeywordTableCommands, row) == kQdParseStatusNormal &&
                 row->type == kQdSymbolTypeElse;
  // The token was read only to look at it, so it is given back whether or not it is "else"; the
  // returns above come before any token was accepted and back up nothing.
  point.backup();
  return is_else;
}

bool QdParseSkipWord(QdScriptPoint &point, const char *word) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  if (status == kQdParseStatusNormal && point.tokenIs(word)) return true;
  // Backing up is only right after a token was really read; for any other status there is none to
  // return.
  if (status == kQdParseStatusNormal) point.backup();
  return false;
}

// Each miss gives its token back, so all the words are tried against the same token and the first
// match in list order consumes it. An empty list reads nothing and returns false.
bool QdParseSkipAnyWord(QdScriptPoint &point, std::initializer_list<const char *> words) {
  for (const char *word : words)
    if (QdParseSkipWord(point, word)) return true;
  return false;
}

// Judges the point's current token and reads nothing, so token_class must come from the read that
// produced that token.
bool QdParseIsPlainName(QdScriptPoint &point, QdTokenClass token_class) {
  if (token_class != kQdTokenClassIdentifier) return false;
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal) return false;
  uint32_t index;
  return !point.lookupConstant(index);
}
