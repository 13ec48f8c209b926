// The scripting host: "do ... as javascript" runs text in an embedded JavaScript engine
// (duktape) and answers its global "result"; other languages are not found. The proxy
// auto-configuration code runs its scripts through QdScriptRunSandboxed: a fresh child
// process with a bare engine that sees only the functions it is given, under time and
// memory limits, so text from the network can neither reach the engine nor hang it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "platform/linux-system/system_error.h"

// A function scripts may call: the arguments as text in call order; false gives the script
// undefined.
typedef bool (*QdScriptHostFunction)(void *context, const std::vector<std::string> &arguments,
                                     std::string *r_result);

struct QdScriptHostBinding {
  std::string name;
  QdScriptHostFunction callback;
  void *context;
};

// One running script engine; counted, released by its last holder.
class QdScriptEnvironment {
 public:
  virtual ~QdScriptEnvironment() = default;
  void retain() { ++references_; }
  void release() {
    if (--references_ == 0) delete this;
  }
  // Makes the function callable as a global of that name and as a member of the host object
  // "__QUAVERLINE_HOST__".
  virtual bool defineFunction(const QdScriptHostBinding &binding) = 0;
  // Runs the text; false when it does not parse or throws. The global "result" as text
  // (booleans "True" and "False"; "" when there is none).
  virtual bool run(const std::string &text, std::string *r_result) = 0;
  // Calls a global function with text arguments in order; false when it is missing or throws.
  virtual bool call(const std::string &name, const std::vector<std::string> &arguments,
                    std::string *r_result) = 0;

 private:
  unsigned references_ = 1;
};

// A new environment of the language (held once by the caller); null for any language but
// "javascript".
QdScriptEnvironment *QdScriptEnvironmentCreate(const std::string &language);

struct QdScriptLimits {
  double seconds = 2.0;
  size_t memory_bytes = 32u << 20;
};

// Runs the texts in order in a bare engine in a child process, then calls function with the
// arguments; the call's answer as text. False, with the reason ("execution error", "time
// limit", "memory limit") in r_result, when any step fails or a limit is reached.
bool QdScriptRunSandboxed(const std::vector<std::string> &texts, const std::string &function,
                          const std::vector<std::string> &arguments,
                          const std::vector<QdScriptHostBinding> &functions,
                          const QdScriptLimits &limits, std::string *r_result);

// "do as": the languages the scripting host runs, and one run of a text.
bool QdScriptHostListLanguages(QdListRef *r_list);
QdOsError QdScriptHostDoAs(QdStringRef script, QdStringRef language, QdStringRef *r_result);
