// The commands and functions whose service this build does not have (windows, media, printing,
// sockets, resources ...): one table-driven family of classes. Each row gives the word's syntax,
// which its class parses so that scripts using the word compile, and what the word answers
// when it runs: a real class registered for the id later replaces the row's.
#pragma once

#include "engine/script/script.h"

// What an unbuilt word does when it runs.
enum QdUnbuiltAnswer : uint8_t {
  kQdUnbuiltFails,         // an execution error naming the word
  kQdUnbuiltNotSupported,  // "not supported" in the result; the script goes on
  kQdUnbuiltNothing,       // no effect, and for a function an empty answer
};

// The parameter rule of an unbuilt function.
enum QdUnbuiltRule : uint8_t {
  kQdUnbuiltRuleNone,       // no parameter
  kQdUnbuiltRuleOptional,   // the-form: optional "of" expression; call form: zero or one
  kQdUnbuiltRuleOne,        // the-form: "of" factor; call form: exactly one
  kQdUnbuiltRuleOneOrTwo,   // the-form: "of" factor; call form: one or two
  kQdUnbuiltRuleList,       // call form only: a parenthesised list of any length
  kQdUnbuiltRuleObject,     // an optional object: "of" chunk, or a chunk in parentheses
};

struct QdUnbuiltCommandRow {
  QdCommandId id;
  const char *word;
  const char *syntax;  // a syntax template (syntax_template.h)
  uint16_t parseCode;
  QdUnbuiltAnswer answer;
};

struct QdUnbuiltFunctionRow {
  QdFunctionId id;
  const char *word;
  QdUnbuiltRule rule;
  uint16_t parseCode;
  QdUnbuiltAnswer answer;
};

// The rows, in id order.
extern const QdUnbuiltCommandRow kQdUnbuiltCommands[];
extern const uint32_t kQdUnbuiltCommandCount;
extern const QdUnbuiltFunctionRow kQdUnbuiltFunctions[];
extern const uint32_t kQdUnbuiltFunctionCount;

// Fails with the "not available in this build" error; the word or operation that is missing
// is the error's hint, so a report names it.
void QdSyntaxFailNotAvailable(QdExecContext &ctx, const char *operation);

// Registers a placeholder for every row whose id has no class yet.
void QdSyntaxRegisterUnbuiltWords();
