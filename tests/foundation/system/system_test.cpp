// Start-up, the last system error, the architecture and the command-line record.
#include <errno.h>

#include <string>
#include <vector>

#include "tests/foundation/system/system_fixture.h"

namespace {

using SystemLayerTest = SystemTest;

// Elements are cast to strings without a check, so the list must hold nothing but strings. A
// string that cannot be converted shows up as "<unconvertible>".
std::vector<std::string> ListTexts(QdProperListRef list) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < QdProperListGetLength(list); i++)
    texts.push_back(ToStd(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(list, i))));
  return texts;
}

std::string StoredName() {
  Owned<QdStringRef> name;
  EXPECT_TRUE(QdSCommandLineGetName(name.out()));
  return ToStd(name);
}

std::vector<std::string> StoredArguments() {
  Owned<QdProperListRef> arguments;
  EXPECT_TRUE(QdSCommandLineGetArguments(arguments.out()));
  return ListTexts(arguments);
}

TEST_F(SystemLayerTest, LastErrorCodeAndDescription) {
  QdSErrorReset();
  EXPECT_EQ(QdSErrorGetCode(), 0);
  Owned<QdStringRef> description;
  ASSERT_TRUE(QdSErrorGetDescription(description.out()));
  EXPECT_EQ(ToStd(description), "");

  // The layer reads the C library's errno, so setting it directly stands for a failed system call.
  // Code placed between this line and the checks must leave errno alone.
  errno = ENOENT;
  EXPECT_EQ(QdSErrorGetCode(), ENOENT);
  ASSERT_TRUE(QdSErrorGetDescription(description.out()));
  EXPECT_EQ(ToStd(description), "No such file or directory");
}

TEST_F(SystemLayerTest, Architecture) {
  Owned<QdStringRef> architecture;
  ASSERT_TRUE(QdSInfoGetArchitecture(architecture.out()));
  EXPECT_EQ(ToStd(architecture), "x86_64");
}

TEST_F(SystemLayerTest, NothingStoredGivesEmptyValues) {
  // Start-up clears the name and the arguments.
  QdSFinalize();
  // Other tests in this suite store a name and arguments in the same process-wide record; the
  // restart makes the result independent of the order of tests.
  ASSERT_TRUE(QdSInitialize());
  EXPECT_EQ(StoredName(), "");
  Owned<QdProperListRef> arguments;
  ASSERT_TRUE(QdSCommandLineGetArguments(arguments.out()));
  EXPECT_TRUE(QdProperListIsEmpty(arguments));
}

TEST_F(SystemLayerTest, CaptureSplitsNameAndArguments) {
  // The first element becomes the name with its folder kept, and the rest become the arguments,
  // empty ones included. With a count of zero both are empty.
  const struct {
    std::vector<const char *> argv;
    std::string name;
    std::vector<std::string> arguments;
  } cases[] = {
      {{}, "", {}},
      {{"prog"}, "prog", {}},
      {{"/usr/bin/prog", "a b", "", "caf\xc3\xa9"}, "/usr/bin/prog", {"a b", "", "caf\xc3\xa9"}},
  };
  for (const auto &c : cases) {
    // These arrays have no null pointer after the last element, so the capture has to stop at the
    // count.
    ASSERT_TRUE(QdSCommandLineCapture(static_cast<int>(c.argv.size()), c.argv.data()));
    EXPECT_EQ(StoredName(), c.name);
    EXPECT_EQ(StoredArguments(), c.arguments);
  }
  Owned<QdStringRef> cafe(MakeString("caf\xc3\xa9"));
  Owned<QdProperListRef> arguments;
  ASSERT_TRUE(QdSCommandLineGetArguments(arguments.out()));
  // The last argument is five bytes of UTF-8 but four characters, so a length of 4 shows it was
  // decoded and not taken byte by byte.
  EXPECT_EQ(QdStringGetLength(static_cast<QdStringRef>(QdProperListFetchTail(arguments))), 4u);
}

TEST_F(SystemLayerTest, CaptureOfTheProcessCommandLine) {
  ASSERT_TRUE(QdSCommandLineCaptureWindows());
  std::string name = StoredName();
  std::string program = program_invocation_short_name;
  // The stored name may carry a folder, so just its tail is compared. This check keeps the
  // subtraction below from wrapping round.
  ASSERT_GE(name.size(), program.size());
  EXPECT_EQ(name.substr(name.size() - program.size()), program);
}

TEST_F(SystemLayerTest, SettersReplaceAndGettersCopy) {
  Owned<QdStringRef> name(MakeString("engine"));
  ASSERT_TRUE(QdSCommandLineSetName(name));
  EXPECT_EQ(StoredName(), "engine");

  Owned<QdStringRef> first(MakeString("-x"));
  QdValueRef elements[] = {first.get()};
  Owned<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreate(elements, 1, list.out()));
  ASSERT_TRUE(QdSCommandLineSetArguments(list));
  EXPECT_EQ(StoredArguments(), std::vector<std::string>{"-x"});

  Owned<QdStringRef> filename(MakeString("/opt/app/stack.dat"));
  ASSERT_TRUE(QdSCommandLineSetFilename(filename));
  Owned<QdStringRef> stored;
  ASSERT_TRUE(QdSCommandLineGetFilename(stored.out()));
  EXPECT_EQ(ToStd(stored), "/opt/app/stack.dat");
  // The file name survives a restart of the layer.
  QdSFinalize();
  ASSERT_TRUE(QdSInitialize());
  ASSERT_TRUE(QdSCommandLineGetFilename(stored.out()));
  EXPECT_EQ(ToStd(stored), "/opt/app/stack.dat");
  // The name set above is gone after the restart, unlike the file name.
  EXPECT_EQ(StoredName(), "");
}

}  // namespace
