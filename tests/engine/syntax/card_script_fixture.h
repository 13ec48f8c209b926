// The fixture of tests whose scripts run from the first card of the sample stack built in
// memory, the default stack, beside a handler "log" of that card.
#pragma once

#include <string>

#include "tests/engine/stack/sample_stack_script_fixture.h"

class CardScriptTest : public SampleStackScriptTest {
 protected:
  // Runs the body as handler "t" of the first card beside handlers_: gOut, or "parse " and
  // the parse errors, or "error " and the execution errors.
  std::string Run(const std::string &body) { return SampleStackScriptTest::Run(body, handlers_); }

  // The code of the first execution error the body raises, or "ok".
  std::string FirstError(const std::string &body) {
    const std::string out = Run(body);
    if (out.rfind("error ", 0) != 0) return out.rfind("parse ", 0) == 0 ? out : "ok";
    return out.substr(6, out.find(',') - 6);
  }

  // Handlers of the first card beside "t".
  std::string handlers_ = "on log p\n  put \"logged:\" & p after gOut\nend log\n";
};
