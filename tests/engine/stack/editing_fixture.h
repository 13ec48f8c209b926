// The engine state that editing tests need around their stacks: the script error lists, the
// deleted-object pools and the stack library, and an empty selection and undo list after.
#pragma once

#include <gtest/gtest.h>

#include "engine/script/script_state.h"
#include "tests/engine/stack/stack_tree_support.h"

class EditingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
    QdStackLibraryInitialize();
  }
  // Call after the test's stacks are deleted.
  void TearDownEngine() {
    QdDeletedObjectPoolsFinalize();
    QdScriptStateFinalize();
  }
  // Before the stacks go: objects kept only by the selection or by undo go first.
  static void ClearEditing() {
    gSelection.free();
    QdUndoListClear(&gUndoList);
  }
};
