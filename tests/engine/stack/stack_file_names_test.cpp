// The file names stacks take from the paths they are read from and saved to: "." and ".."
// steps are collapsed, so one file always has one name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/stack/script_only_stack.h"
#include "engine/stack/stack_file.h"
#include "tests/engine/stack/stack_tree_support.h"

namespace {

// Saves a sample stack in binary and in script-only form under paths with dot steps, loads both
// back through other such paths, and checks that saving and loading end at the same file name. The
// work is done in a fresh temporary folder with a real sub folder, so the uncollapsed paths lead
// to the file too.
TEST(StackFileNames, ReadAndSavedStacksNameTheirFileWithoutDotSteps) {
  char pattern[] = "/tmp/qd-file-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdAutoRef<QdStringRef> message;
  const std::string saved_as = root + "/sub/.././main.qd";
  ASSERT_EQ(QdStackFileSave(stack.get(), ::Text(saved_as.c_str()), 8100, &message),
            kQdIoStatusNormal);
  EXPECT_EQ(Utf8(stack->fileName.get()), root + "/main.qd");

  QdStack *read = nullptr;
  const std::string read_as = root + "/./sub/../main.qd";
  ASSERT_EQ(QdStackFileLoad(::Text(read_as.c_str()), &read, &message), kQdIoStatusNormal);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Utf8(read->fileName.get()), root + "/main.qd");
  delete read;

  // The same stack is saved again in script-only form, so its file name moves from main.qd to
  // script.qd.
  stack->menuFlags |= 0x2;  // script-only
  const std::string script_as = root + "/sub/./../script.qd";
  ASSERT_EQ(QdStackFileSaveScriptOnlyStack(stack.get(), ::Text(script_as.c_str()), &message),
            kQdIoStatusNormal);
  EXPECT_EQ(Utf8(stack->fileName.get()), root + "/script.qd");
  ASSERT_EQ(QdStackFileLoad(::Text((root + "/sub/../script.qd").c_str()), &read, &message),
            kQdIoStatusNormal);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Utf8(read->fileName.get()), root + "/script.qd");
  delete read;

  // The files go first, since rmdir removes only an empty folder; sub goes before root for the
  // same reason.
  unlink((root + "/main.qd").c_str());
  unlink((root + "/script.qd").c_str());
  rmdir((root + "/sub").c_str());
  rmdir(root.c_str());
}

}  // namespace
