// Starts the foundation before the tests of a program run and stops it after them.
#include <gtest/gtest.h>

#include "foundation/foundation.h"

namespace {

class FoundationEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(QdInitialize()); }
  void TearDown() override { QdFinalize(); }
};

const testing::Environment *const gFoundationEnvironment =
    testing::AddGlobalTestEnvironment(new FoundationEnvironment);

}  // namespace
