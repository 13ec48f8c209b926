// A fixture for tests of the control property table: the script core and the engine's
// libraries started as the program starts them, and one control on a test stack.
#pragma once

#include <gtest/gtest.h>

#include "engine/object/control.h"
#include "engine/program/program.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "tests/engine/object/input_recorder.h"

class ControlPropertyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    QdEngineInstallLibraries();
    // The test stack's own services, in place of the libraries'.
    ASSERT_TRUE(InputTestStart(&services));
    control.stack = &stack;
    control.parent = &stack;
  }
  void TearDown() override {
    QdPropertyServicesReset();
    QdScriptStateFinalize();
    InputTestStop();
  }

  TestStackServices services;
  TestStack stack;
  RecordingControl control;
};
