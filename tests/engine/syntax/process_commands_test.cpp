// Processes from scripts: programs opened for update, read, write and neither, their output
// read through the read engine, their input closed by the character 4, close and kill with
// exit codes in the result, the shell function, the process lists and launching URLs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/linux-system/process_table.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

class ProcessCommandTest : public CommandRunTest {
 protected:
  void TearDown() override {
    // Some tests leave programs open, as the time-out test does with cat, so they are killed
    // before the process list is cleaned up and the base fixture goes.
    QdProcessesKillAll();
    QdProcessesCleanUp();
    CommandRunTest::TearDown();
  }
};

TEST_F(ProcessCommandTest, CatOpenedForUpdateEchoesALineAndCharacterFourEndsItsInput) {
  // The line read keeps its return, which is why a newline stands before the bar; the result after
  // it is empty.
  EXPECT_EQ(Run("open process \"cat\" for update\n"
                "write \"hello\" & return to process \"cat\"\n"
                "read from process \"cat\" for 1 line in 10 seconds\n"
                "put it & \"|\" & the result into gOut"),
            "hello\n|");
  // This uses the cat opened by the previous Run. The text after character 4 never reaches it, so
  // only "bye" comes back, with eof as the result, and the later write is refused.
  EXPECT_EQ(Run("write \"bye\" & numToChar(4) & \"lost\" to process \"cat\"\n"
                "read from process \"cat\" until empty in 10 seconds\n"
                "put it & \"|\" & the result into gOut\n"
                "write \"more\" to process \"cat\"\n"
                "put \"|\" & the result after gOut"),
            "bye|eof|process is not open for write");
  // The ended process's entry goes at the next look.
  EXPECT_EQ(Run("put the openProcesses into gOut"), "");
}

TEST_F(ProcessCommandTest, ATimeOutOfZeroOnAnEmptyPipeTimesOutAtOnce) {
  // Nothing was written to cat, so it has nothing to echo and the read ends with an empty "it".
  EXPECT_EQ(Run("open process \"cat\" for update\n"
                "read from process \"cat\" for 1 line in 0 seconds\n"
                "put it & \"|\" & the result into gOut"),
            "|timed out");
}

TEST_F(ProcessCommandTest, ClosingPutsTheExitCodeIntoTheResult) {
  EXPECT_EQ(Run("open process \"cat\" for update\nclose process \"cat\"\n"
                "put the result into gOut"),
            "0");
  // The false program exits with 1 by itself, so a code other than zero must survive until the
  // close.
  EXPECT_EQ(Run("open process \"false\" for read\nclose process \"false\"\n"
                "put the result into gOut"),
            "1");
  // The first script already closed cat, so its name no longer counts as open.
  EXPECT_EQ(Run("close process \"cat\"\nput the result into gOut"), "process is not open");
}

TEST_F(ProcessCommandTest, OnlyProcessesTheEngineStartedAreKilled) {
  // Process 1 exists on a running Linux system, yet it is refused because no script opened it.
  EXPECT_EQ(Run("kill process 1\nput the result into gOut"), "process is not open");
  EXPECT_EQ(Run("kill process \"sleep\"\nput the result into gOut"), "process is not open");
  // The empty piece between the two bars is the result of a successful kill; the empty end is the
  // list without cat.
  EXPECT_EQ(Run("open process \"cat\" for update\n"
                "put (there is a process \"cat\") & \"|\" into gOut\n"
                "put (the openProcessIds is a number) & \"|\" after gOut\n"
                "kill process \"cat\"\nput the result & \"|\" after gOut\n"
                "put (there is a process \"cat\") & \"|\" & the openProcesses after gOut"),
            "true|true||false|");
  // With one program open, the list of ids is a single number and can serve directly as the target
  // of kill.
  EXPECT_EQ(Run("open process \"cat\" for update\nput the openProcessIds into tId\n"
                "kill 9 process tId\nput the result & \"|\" & the openProcesses into gOut"),
            "|");
}

TEST_F(ProcessCommandTest, OpeningTwiceAndModesAreChecked) {
  // The name alone decides whether a process is already open; asking for another mode makes no
  // difference.
  EXPECT_EQ(Run("open process \"cat\" for update\nopen process \"cat\" for read\n"
                "put the result into gOut"),
            "process is already open");
  EXPECT_EQ(Run("open process \"tee\" for write\n"
                "read from process \"tee\" for 1\nput the result into gOut"),
            "process is not open for read");
  EXPECT_EQ(Run("open process \"true\" for read\n"
                "write \"x\" to process \"true\"\nput the result into gOut"),
            "process is not open for write");
  EXPECT_EQ(Run("open process \"no-such-program-here\" for read\nput the result into gOut"),
            "not opened");
}

TEST_F(ProcessCommandTest, TheShellRunsACommandLineAndReportsItsExitCode) {
  EXPECT_EQ(Run("put shell(\"printf 'a b'\") & \"|\" & the result into gOut"), "a b|");
  // The carriage return and line feed arrive as one newline. Exit code 3 goes into the result,
  // whereas the zero exit above leaves it empty.
  EXPECT_EQ(Run("put shell(\"printf 'x\\r\\n'; exit 3\") & \"|\" & the result into gOut"),
            "x\n|3");
  EXPECT_EQ(Run("put the processId is a number into gOut"), "true");
}

TEST_F(ProcessCommandTest, LaunchedUrlsReachTheDesktopOpenerAsOneEncodedArgument) {
  TemporaryFolder bin;
  const std::string log = bin / "opened";
  // The opener records its first argument and the argument count. It writes to a side file and
  // renames it, so the polling loop can't read a half-written log.
  WriteWholeFile(bin / "xdg-open", Bytes("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" >> " + log +
                                         ".part && mv " + log + ".part " + log + "\n"));
  ASSERT_EQ(chmod((bin / "xdg-open").c_str(), 0755), 0);
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = getenv("PATH");
  setenv("PATH", (bin.path() + ":" + saved).c_str(), 1);
  const std::pair<const char *, const char *> cases[] = {
      {"launch url \"mailto:a b\"", "mailto:a%20b|1"},
      {"launch url \"file:/a b\"", "file:/a b|1"},
      {"launch url \"http://x/\" & quote & \" ; touch /tmp/no\"",
       "http://x/%22%20;%20touch%20/tmp/no|1"},
  };
  for (const auto &[body, expected] : cases) {
    // Without this, the loop below could pick up the log of the previous case.
    unlink(log.c_str());
    EXPECT_EQ(Run(std::string(body) + "\nput the result into gOut"), "") << body;
    std::vector<uint8_t> bytes;
    // The opener may finish after the script does, so the log is awaited for up to 500 rounds of
    // 10 ms, about 5 seconds.
    for (int round = 0; round < 500 && !ReadWholeFile(log, &bytes); ++round) usleep(10000);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << body;
  }
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
