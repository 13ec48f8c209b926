// Parsing of "_internal": the table lookup of its words, the made statement's parse of the
// rest of the line, and the run that reports any outcome other than normal as an error.
#include "engine/syntax/internal_command.h"

#include <string.h>

#include <string>

#include "engine/script/script.h"
#include "engine/syntax/vector_path_bounds.h"

namespace {

enum : uint16_t {
  kParseErrorNoInternalCommand = 494,
  kParseErrorInternalNotAtEnd = 496,
};

// The tables added by higher libraries, consulted first in the order added.
constexpr size_t kMaxAddedTables = 4;
const QdInternalCommandRow *gAddedTables[kMaxAddedTables];
size_t gAddedTableCount = 0;

// The engine's own rows, consulted after the added ones.
const QdInternalCommandRow kEngineCommandTable[] = {
    {"vectorpath", "getbbox", QdVectorPathBoundsStatementCreate}, {nullptr, nullptr, nullptr}};

// Whether the current token is an identifier spelled exactly as the text (case matters).
bool TokenIsExactly(const QdScriptPoint &point, const char *text) {
  if (point.getTokenClass() != kQdTokenClassIdentifier) return false;
  const size_t length = strlen(text);
  if (point.getTokenLength() != length) return false;
  const char16_t *token = point.getToken();
  for (size_t i = 0; i < length; ++i)
    if (token[i] != static_cast<unsigned char>(text[i])) return false;
  return true;
}

// The row matching the verb (already the current token) and, where the row has one, the next
// token; a second word that does not match is given back before the next row is tried.
const QdInternalCommandRow *FindRow(QdScriptPoint &point, const QdInternalCommandRow *table,
                                    const std::u16string &verb) {
  for (const QdInternalCommandRow *row = table; row->verb != nullptr; ++row) {
    const size_t length = strlen(row->verb);
    if (verb.size() != length) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i)
      same = verb[i] == static_cast<unsigned char>(row->verb[i]);
    if (!same) continue;
    if (row->second == nullptr) return row;
    QdTokenClass token_class;
    if (point.next(token_class) != kQdParseStatusNormal) continue;
    if (TokenIsExactly(point, row->second)) return row;
    point.backup();
  }
  return nullptr;
}

QdStatement *MakeInternal(QdCommandId) {
  return new QdInternalStatement;
}

}  // namespace

QdParseStatus QdInternalStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassIdentifier) {
    gParseErrors->addAtPoint(kParseErrorNoInternalCommand, point);
    return kQdParseStatusError;
  }
  const std::u16string verb(point.getToken(), point.getTokenLength());
  const QdInternalCommandRow *row = nullptr;
  for (size_t i = 0; i < gAddedTableCount && row == nullptr; ++i)
    row = FindRow(point, gAddedTables[i], verb);
  if (row == nullptr) row = FindRow(point, kEngineCommandTable, verb);
  if (row == nullptr) {
    gParseErrors->addAtPoint(kParseErrorNoInternalCommand, point);
    return kQdParseStatusError;
  }
  statement_ = row->make();
  if (statement_->parse(point) == kQdParseStatusError) return kQdParseStatusError;
  const QdParseStatus status = point.next(token_class);
  if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
    return kQdParseStatusNormal;
  gParseErrors->addAtPoint(kParseErrorInternalNotAtEnd, point);
  return kQdParseStatusError;
}

void QdInternalStatement::exec(QdExecContext &ctx) {
  statement_->exec(ctx);
  if (ctx.getStatus() != kQdExecStatusNormal) ctx.setStatus(kQdExecStatusError);
}

void QdSyntaxRegisterInternalCommand() {
  QdSyntaxRegisterStatement(kQdCommandIdInternal, MakeInternal);
}

void QdInternalCommandsAddTable(const QdInternalCommandRow *table) {
  for (size_t i = 0; i < gAddedTableCount; ++i)
    if (gAddedTables[i] == table) return;
  if (gAddedTableCount < kMaxAddedTables) gAddedTables[gAddedTableCount++] = table;
}
