// The scripting host: "do as javascript", host functions, and the sandboxed run's limits.
#include <gtest/gtest.h>

#include "platform/linux-system/script_host.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

namespace {

// Checks script execution from three sides: the one-call "do as" service, an environment that
// keeps its state between calls, and a single sandboxed run under limits. Native callbacks get
// their arguments as strings and answer through r_result, with the bool telling whether there is
// an answer at all. In the environment test the functions are defined before the script runs,
// because the script calls them while it runs, and the environment is released last.
bool Join(void *, const std::vector<std::string> &arguments, std::string *r_result) {
  for (const std::string &argument : arguments) *r_result += argument + ";";
  return true;
}

// Returning false makes the call evaluate to undefined in the script, which the typeof in the
// environment test makes visible.
bool Nothing(void *, const std::vector<std::string> &, std::string *) {
  return false;
}

TEST(ScriptHost, DoAsAnswersTheGlobalResultOrWhyNot) {
  struct Case {
    const char *script, *language;
    QdOsError error;
    const char *result;
  };
  // The language name is matched without regard to case. Booleans come back capitalised, and a
  // script that never sets result succeeds with empty text, so empty is not a failure.
  const Case cases[] = {
      {"var result = 6 * 7;", "javascript", kQdOsErrorNone, "42"},
      {"result = (1 < 2);", "JavaScript", kQdOsErrorNone, "True"},
      {"result = false;", "javascript", kQdOsErrorNone, "False"},
      {"var x = 1;", "javascript", kQdOsErrorNone, ""},
      {"this is not javascript", "javascript", kQdOsErrorScriptFailed, nullptr},
      {"throw new Error('no')", "javascript", kQdOsErrorScriptFailed, nullptr},
      {"result = 1", "vbscript", kQdOsErrorLanguageNotFound, nullptr},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text, name, answer;
    QdStringCreateWithCString(c.script, &text);
    QdStringCreateWithCString(c.language, &name);
    EXPECT_EQ(QdOsDoAlternateLanguage(text.get(), name.get(), &answer), c.error) << c.script;
    // A null result marks the rows that fail, where only the error code is compared.
    if (c.result != nullptr) EXPECT_EQ(QdOsNativePathOf(answer.get()), c.result) << c.script;
  }
  QdAutoRef<QdListRef> languages;
  ASSERT_TRUE(QdOsListAlternateLanguages(&languages));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdListCopyAsString(languages.get(), &text));
  EXPECT_EQ(QdOsNativePathOf(text.get()), "javascript");
}

TEST(ScriptHost, HostFunctionsTakeArgumentsInOrder) {
  QdScriptEnvironment *environment = QdScriptEnvironmentCreate("javascript");
  ASSERT_NE(environment, nullptr);
  ASSERT_TRUE(environment->defineFunction({"join", Join, nullptr}));
  ASSERT_TRUE(environment->defineFunction({"nothing", Nothing, nullptr}));
  std::string result;
  // The first call gives "x;2;True;", the second, made through the host object, gives "y;", and
  // the callback that returns false adds "undefined".
  ASSERT_TRUE(environment->run("result = join('x', 2, true) + __QUAVERLINE_HOST__.join('y') +"
                               " typeof nothing();"
                               "function pair(a, b) { return a + '|' + b; }",
                               &result));
  EXPECT_EQ(result, "x;2;True;y;undefined");
  // The function called here was defined by the earlier run, so globals must outlive the run that
  // made them.
  ASSERT_TRUE(environment->call("pair", {"x", "y"}, &result));
  EXPECT_EQ(result, "x|y");
  EXPECT_FALSE(environment->call("missing", {}, &result));
  EXPECT_FALSE(environment->run("unknownHostFunction()", &result));
  environment->release();
}

TEST(ScriptHost, SandboxedRunsSeeOnlyTheirFunctionsWithinLimits) {
  const std::string pac =
      "function FindProxyForURL(url, host) {"
      "  return resolve(host) == '10.0.0.1' ? 'PROXY p:8080' : 'DIRECT'; }";
  // The at() call needs at least one argument, which the script above passes.
  auto resolve = [](void *, const std::vector<std::string> &arguments, std::string *r_result) {
    *r_result = arguments.at(0) == "intranet" ? "10.0.0.1" : "1.2.3.4";
    return true;
  };
  std::vector<QdScriptHostBinding> helpers = {{"resolve", resolve, nullptr}};
  std::string result;
  ASSERT_TRUE(QdScriptRunSandboxed({pac}, "FindProxyForURL", {"http://intranet/", "intranet"},
                                   helpers, {}, &result));
  EXPECT_EQ(result, "PROXY p:8080");

  struct Case {
    std::string text, reason;
  };
  // The first three scripts reach for the engine object, a module loader and the host object. The
  // fourth does not even parse, yet it gives the same reason as a failure at run time.
  const Case cases[] = {
      {"function FindProxyForURL() { return Duktape.version; }", "execution error"},
      {"function FindProxyForURL() { return require('fs'); }", "execution error"},
      {"function FindProxyForURL() { return __QUAVERLINE_HOST__.shell('id'); }",
       "execution error"},
      {"function FindProxyForURL( {", "execution error"},
      {"function FindProxyForURL() { for (;;) {} }", "time limit"},
      {"function FindProxyForURL() { var a = []; for (;;) a.push('xxxxxxxxxxxxxxxx' + a.length); }",
       "memory limit"},
  };
  for (const Case &c : cases) {
    // Time runs out quickly; memory has time enough to run out first.
    QdScriptLimits limits;
    limits.seconds = c.reason == "time limit" ? 0.5 : 20;
    // This is 1,048,576 bytes, which the growing array fills long before 20 seconds pass.
    limits.memory_bytes = 1u << 20;
    EXPECT_FALSE(QdScriptRunSandboxed({c.text}, "FindProxyForURL", {}, helpers, limits, &result))
        << c.text;
    // After a failed run the result holds the reason in place of a value.
    EXPECT_EQ(result, c.reason) << c.text;
  }
}

}  // namespace
