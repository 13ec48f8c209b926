// Handler calls by name from scripts, "do" and "do ... in caller", and the stack of running
// contexts that the debugger and "do ... in caller" read.
#pragma once

#include <stdint.h>

#include "engine/script/eval_context.h"

// Execution errors of calls and of "do".
enum : uint16_t {
  kQdExecErrorFunctionCall = 219,
  kQdExecErrorAbortKey = 240,
  kQdExecErrorCommandCall = 573,
  kQdExecErrorNoCaller = 778,
};

// The running contexts, innermost last; at most 100 are recorded.
constexpr uint16_t kQdDebugContextLimit = 100;
extern QdExecContext *gDebugContexts[kQdDebugContextLimit];
extern uint16_t gDebugContextCount;
// Records the context (false when the stack is full) and forgets it again. Inline: every
// handler call records its caller.
inline bool QdExecPushContext(QdExecContext &ctx) {
  if (gDebugContextCount >= kQdDebugContextLimit) return false;
  gDebugContexts[gDebugContextCount++] = &ctx;
  return true;
}
inline void QdExecPopContext(bool pushed) {
  if (pushed && gDebugContextCount > 0) --gDebugContextCount;
}

// Records the context for its extent.
class QdExecContextPushed {
 public:
  explicit QdExecContextPushed(QdExecContext &ctx) : pushed_(QdExecPushContext(ctx)) {}
  ~QdExecContextPushed() { QdExecPopContext(pushed_); }
  QdExecContextPushed(const QdExecContextPushed &) = delete;
  QdExecContextPushed &operator=(const QdExecContextPushed &) = delete;

 private:
  bool pushed_;
};

void QdExecEngineDo(QdExecContext &ctx, QdStringRef script, uint16_t line, uint16_t column);
void QdExecEngineDoInCaller(QdExecContext &ctx, QdStringRef script, uint16_t line,
                            uint16_t column);
// The scripting host behind "do ... as language" and "the alternateLanguages": the system's,
// which the program's start-up installs. Without it no language is found.
enum QdAlternateLanguageOutcome {
  kQdAlternateLanguageAnswered,
  kQdAlternateLanguageNotFound,
  kQdAlternateLanguageFailed,
};
class QdAlternateLanguageHost {
 public:
  virtual ~QdAlternateLanguageHost() = default;
  // Runs the text; on kQdAlternateLanguageAnswered r_answer is a new reference to its answer.
  virtual QdAlternateLanguageOutcome run(QdStringRef script, QdStringRef language,
                                         QdStringRef *r_answer);
  // A new reference to the list of the languages it runs; false for none.
  virtual bool copyLanguages(QdListRef *r_languages) { return false; }
};
// Never null.
extern QdAlternateLanguageHost *gAlternateLanguageHost;

// Runs the text in the scripting host's language (JavaScript): the result is the script's
// global "result", "execution error" or "alternate language not found".
void QdExecEngineDoAsAlternate(QdExecContext &ctx, QdStringRef script, QdStringRef language);
// The languages the scripting host runs, one per line.
void QdExecEngineEvalAlternatelanguages(QdExecContext &ctx, QdStringRef *r_string);
