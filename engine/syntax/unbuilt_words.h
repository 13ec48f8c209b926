// The commands whose service this build does not have: one table-driven class. Each row gives the word's syntax,
// which its class parses so that scripts using the word compile, and what the word answers
// when it runs: a real class registered for the id later replaces the row's.
#pragma once

#include "engine/script/script.h"

// What an unbuilt word does when it runs.
enum QdUnbuiltAnswer : uint8_t {
  kQdUnbuiltFails,         // an execution error naming the word
  kQdUnbuiltNotSupported,  // "not supported" in the result; the script goes on
  kQdUnbuiltNothing,       // no effect
};

struct QdUnbuiltCommandRow {
  QdCommandId id;
  const char *word;
  const char *syntax;  // a syntax template (syntax_template.h)
  uint16_t parseCode;
  QdUnbuiltAnswer answer;
};

// The rows, in id order.
extern const QdUnbuiltCommandRow *const kQdUnbuiltCommands;
extern const uint32_t kQdUnbuiltCommandCount;

// Fails with the "not available in this build" error; the word or operation that is missing
// is the error's hint, so a report names it.
void QdSyntaxFailNotAvailable(QdExecContext &ctx, const char *operation);

// Registers a placeholder for every row whose id has no class yet.
void QdSyntaxRegisterUnbuiltWords();
