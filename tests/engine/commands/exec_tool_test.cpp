// Choosing the tool: by the first three characters of its name or by number, error 61 for
// names that match none, and "newTool" with the clearing of the selection and undo list only
// when the tool changes.
#include <gtest/gtest.h>

#include "engine/app/globals.h"
#include "engine/commands/exec_tool.h"
#include "engine/stack/selection.h"
#include "tests/engine/object/input_recorder.h"
#include "tests/support/value_text.h"

namespace {

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InputTestStart(&services));
    ASSERT_TRUE(QdScriptStateInitialize());
    button.stack = &stack;
    button.parent = &stack;
    gEngineSettings.tool = kQdToolBrowse;
  }
  void TearDown() override {
    gEngineSettings.tool = kQdToolBrowse;
    gSelection.clear(false);
    QdScriptStateFinalize();
    InputTestStop();
  }
  // The error code the choice raised, 0 for none.
  uint16_t Choose(const char *name, uint32_t number = 0) {
    QdExecContext ctx(&button, nullptr, nullptr);
    gExecErrors->clear();
    QdChooseTool(ctx, name != nullptr ? QdTestString(name).get() : nullptr, number);
    if (ctx.getStatus() != kQdExecStatusError) return 0;
    QdAutoRef<QdStringRef> text;
    uint16_t code = gExecErrors->copyText(&text) ? uint16_t(atoi(QdTestText(text).c_str())) : 1;
    gExecErrors->clear();
    return code;
  }

  TestStackServices services;
  TestStack stack;
  RecordingControl button;
};

TEST_F(ToolTest, NamesMatchByTheirFirstThreeCharacters) {
  struct Case {
    const char *name;
    uint16_t error;
    uint32_t tool;
  } cases[] = {{"pointer", 0, 16}, {"bro", 0, 1}, {"und", 0, 0},
               {"xy", 61, 0},      {"zzz", 61, 0}, {"rectangle tool", 0, 18}};
  for (const Case &c : cases) {
    EXPECT_EQ(Choose(c.name), c.error) << c.name;
    EXPECT_EQ(gEngineSettings.tool, c.tool) << c.name;
  }
  EXPECT_EQ(button.ownLog, (std::vector<std::string>{"newTool pointer", "newTool bro",
                                                      "newTool und", "newTool rectangle tool"}));
}

TEST_F(ToolTest, OnlyAChangeSendsNewToolAndClearsTheSelection) {
  gSelection.add(&button, false);
  EXPECT_EQ(Choose("browse"), 0);  // already current
  EXPECT_TRUE(button.ownLog.empty());
  EXPECT_TRUE(gSelection.contains(&button));
  EXPECT_EQ(Choose(nullptr, 16), 0);  // the pointer keeps the selection
  EXPECT_TRUE(gSelection.contains(&button));
  EXPECT_EQ(Choose(nullptr, 26), 0);
  EXPECT_FALSE(gSelection.contains(&button));
  // Clearing the selection tells the control, before the new tool is announced.
  EXPECT_EQ(button.ownLog, (std::vector<std::string>{"newTool pointer", "selectedObjectChanged",
                                                      "newTool text"}));
}

}  // namespace
