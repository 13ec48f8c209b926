// The installer build's mode answers.
#include "engine/app/mode_answers.h"

#include <gtest/gtest.h>

#include "engine/app/globals.h"

namespace {

// Flips gNoUserInterface between two calls, so the name must follow the flag's current value and
// not one kept from the first call; the flag ends up false.
TEST(ModeAnswers, NameTheEnvironmentByWhetherThereIsAUserInterface) {
  gNoUserInterface = true;
  EXPECT_TRUE(QdStringIsEqualToCString(QdModeGetEnvironmentName(), "installer command line",
                                       kQdStringOptionCompareExact));
  gNoUserInterface = false;
  EXPECT_TRUE(QdStringIsEqualToCString(QdModeGetEnvironmentName(), "installer",
                                       kQdStringOptionCompareExact));
}

}  // namespace
