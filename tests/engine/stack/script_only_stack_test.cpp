// Script-only stack files: the header line, encodings and line endings, writing back in the
// style read, and the files that are not script-only stacks.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/stack/parent_script.h"
#include "tests/engine/stack/stack_tree_support.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

// Writes files into the test's folder, loads them as stacks and checks the stack built, then in
// some tests saves it and compares bytes. WriteFile and ReadFile use binary streams, so byte-order
// marks and line endings reach the checks unchanged. Load hands the new stack to a unique_ptr,
// which frees it when the test is done with it. A refused file shows as a null stack with the
// reason in the message, so tests check the pointer before they read from the stack.
class ScriptOnlyStack : public SystemFolderTest {
 protected:
  void SetUp() override {
    SystemFolderTest::SetUp();
    QdStackLibraryInitialize();
  }
  void WriteFile(const char *name, const std::string &bytes) {
    std::ofstream out(at(name), std::ios::binary);
    out << bytes;
  }
  std::string ReadFile(const char *name) {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::unique_ptr<QdStack> Load(const char *name, std::string *r_message = nullptr) {
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    // The status returned here is not looked at; a null stack tells the caller that loading
    // failed.
    QdStackFileLoad(Text(at(name).c_str()), &stack, &message);
    if (r_message != nullptr) *r_message = message ? Utf8(message) : "";
    return std::unique_ptr<QdStack>(stack);
  }
};

TEST_F(ScriptOnlyStack, LoadsWithItsScriptAndSavesInItsStyle) {
  // The mark, the CRLF endings and the last line's ending must come back byte for byte, although
  // the script in memory has plain LF endings and no header line.
  const std::string file = "\xEF\xBB\xBFscript \"Main\"\r\non mouseUp\r\n  beep\r\nend mouseUp\r\n";
  WriteFile("main.qdscript", file);
  std::unique_ptr<QdStack> stack = Load("main.qdscript");
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->name.get(), QdNAME("Main"));
  EXPECT_EQ(Utf8(stack->script), "on mouseUp\n  beep\nend mouseUp\n");
  EXPECT_NE(stack->menuFlags & kQdStackMenuFlagScriptOnly, 0);
  EXPECT_FALSE(stack->getFlag(kQdObjectFlagVisible));
  EXPECT_NE(stack->currentCard, nullptr) << "it shows one card";

  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(
      QdStackFileSaveScriptOnlyStack(stack.get(), Text(at("copy.qdscript").c_str()), &message),
      kQdIoStatusNormal);
  EXPECT_EQ(ReadFile("copy.qdscript"), file);
}

TEST_F(ScriptOnlyStack, EncodingsAndHeaderForms) {
  // The UTF-16 case needs its length given, since a plain C string would end at the first zero
  // byte: 2 bytes of mark plus 12 characters of 2 bytes make 26.
  struct Case {
    std::string bytes;
    const char *name;
    const char *script;
  } cases[] = {
      {"script \"Plain\"", "Plain", ""},
      {"SCRIPT   \"Caf\xE9\"\t\nput 1", "Caf\xC3\xA9", "put 1"},  // native 8-bit text
      {std::string("\xFF\xFE"
                   "s\0c\0r\0i\0p\0t\0 \0\"\0U\0\"\0\n\0x\0",
                   26),
       "U", "x"},
  };
  for (const Case &c : cases) {
    WriteFile("case.txt", c.bytes);
    std::unique_ptr<QdStack> stack = Load("case.txt");
    ASSERT_NE(stack, nullptr) << c.name;
    EXPECT_EQ(Utf8(QdNameGetString(stack->name)), c.name);
    EXPECT_EQ(stack->script ? Utf8(stack->script) : "", c.script);
  }
  // In turn: a wrong first word, a name without quotes, text after the name, a line end inside the
  // quotes, and no header at all.
  for (const char *bad : {"scripts \"x\"\n", "script x\n", "script \"x\" extra\n", "script \"x\n\"",
                          "on mouseUp\nend mouseUp\n"}) {
    WriteFile("bad.txt", bad);
    std::string message;
    EXPECT_EQ(Load("bad.txt", &message), nullptr) << bad;
    EXPECT_EQ(message, "file is not a stack") << bad;
  }
  WriteFile("behavior.txt", "script \"Main\" with behavior \"Lib\"\non x\nend x\n");
  std::unique_ptr<QdStack> stack = Load("behavior.txt");
  ASSERT_NE(stack, nullptr);
  // The behavior's stack is known by name but not loaded, so the link keeps the name and a pending
  // flag, with id 0 and no object.
  QdParentScript *behavior = stack->getParentScript();
  ASSERT_NE(behavior, nullptr);
  EXPECT_NE(stack->stackFlags & kQdStackStateBehaviorsPending, 0u) << "Lib is not loaded yet";
  EXPECT_EQ(behavior->getObject(), nullptr);
  EXPECT_EQ(behavior->getId(), 0u);
  EXPECT_EQ(behavior->getStackName(), QdNAME("Lib"));
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSaveScriptOnlyStack(stack.get(), Text(at("again.txt").c_str()), &message),
            kQdIoStatusNormal);
  // The file read had no mark, yet the one written starts with the UTF-8 mark; the LF endings and
  // the behavior clause are kept.
  EXPECT_EQ(ReadFile("again.txt"),
            "\xEF\xBB\xBFscript \"Main\" with behavior \"Lib\"\non x\nend x\n");
}

TEST_F(ScriptOnlyStack, SavingWhereNoFileCanBeMadeNamesTheReason) {
  WriteFile("main.qdscript", "script \"Main\"\n");
  std::unique_ptr<QdStack> stack = Load("main.qdscript");
  ASSERT_NE(stack, nullptr);
  struct Case {
    std::string path;
    const char *message;
  } cases[] = {
      {at("missing/main.qdscript"), "can't open stack script file, bad path"},
      {at("missing/deeper/main.qdscript"), "can't open stack script file, bad path"},
      {at(""), "can't open stack script file, no permission"},
  };
  for (const Case &c : cases) {
    // A fresh message for each path, so a reason left by the case before cannot pass for this
    // one's.
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileSaveScriptOnlyStack(stack.get(), Text(c.path.c_str()), &message),
              kQdIoStatusError)
        << c.path;
    EXPECT_EQ(message ? Utf8(message) : "", c.message) << c.path;
  }
  // The stack keeps the file it came from.
  EXPECT_EQ(Utf8(stack->fileName), at("main.qdscript"));
}

}  // namespace
