// Processes and the shell: output and exit codes, pipes by mode, collecting and killing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

namespace {

// The result owns the string. Used directly as an argument it lives until the whole call has
// finished, so the callee may use it throughout but must retain it to keep it longer.
QdAutoRef<QdStringRef> Text(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithCString(text.c_str(), &string);
  return string;
}

// The cast is unchecked, so the value must really be a string.
std::string Utf8(QdValueRef value) {
  return QdOsNativePathOf(static_cast<QdStringRef>(value));
}

// Reads a process's output until the text holds `want` bytes or, by default, the pipe ends.
std::string ReadOutput(QdFileHandle *handle, size_t want = SIZE_MAX) {
  std::string text;
  // At most 500 rounds with a 10 ms pause when nothing came, so a process that hangs costs about
  // five seconds and not the whole run.
  for (int round = 0; round < 500 && text.size() < want; ++round) {
    char buffer[64];
    uint64_t read = 0;
    QdOsStatus status = QdOsRead(buffer, sizeof buffer, &read, handle);
    // Added before the status is looked at, so bytes that arrive together with the end are kept. A
    // read takes up to 64 bytes, so the text may come out longer than `want`.
    text.append(buffer, read);
    if (status == kQdOsStatusEof) break;
    if (read == 0) usleep(10000);
  }
  return text;
}

TEST(Shell, GivesOutputAndExitCode) {
  QdAutoRef<QdStringRef> text;
  int32_t exit_code = 0;
  ASSERT_EQ(QdOsShell(Text("printf abc; exit 3"), &text, &exit_code), kQdOsStatusNormal);
  EXPECT_EQ(Utf8(text.get()), "abc");
  EXPECT_EQ(exit_code, 3);
  // The same variables are used again, so the empty text and the 0 show that the earlier "abc" and
  // 3 were replaced.
  ASSERT_EQ(QdOsShell(Text("true"), &text, &exit_code), kQdOsStatusNormal);
  EXPECT_EQ(Utf8(text.get()), "");
  EXPECT_EQ(exit_code, 0);
  // Empty output still comes with its exit code; standard error joins the output.
  QdAutoRef<QdDataRef> output;
  ASSERT_TRUE(QdShellRun(Text("exit 7"), &output, &exit_code));
  EXPECT_EQ(QdDataGetLength(output.get()), 0u);
  EXPECT_EQ(exit_code, 7);
  // The shell's printf produces a, CR, LF, b. The CR LF pair comes back as a single newline and
  // the error text follows directly, giving "a\nboops\n".
  ASSERT_EQ(QdOsShell(Text("printf 'a\\r\\nb'; echo oops >&2"), &text, &exit_code),
            kQdOsStatusNormal);
  EXPECT_EQ(Utf8(text.get()), "a\nboops\n");
  // The finished command leaves nothing in the table.
  EXPECT_EQ(QdProcessesCleanUp(), 0u);
}

TEST(Shell, AProgramThatCannotStartFails) {
  QdShellSetCommand(Text("/no/such/shell"));
  QdAutoRef<QdStringRef> text;
  int32_t exit_code = 0;
  EXPECT_EQ(QdOsShell(Text("true"), &text, &exit_code), kQdOsStatusError);
  // The shell command is shared by the whole program. Null brings back the default, without which
  // later shell tests would fail too.
  QdShellSetCommand(nullptr);
  EXPECT_EQ(Utf8(QdShellGetCommand()), "/bin/sh");
}

TEST(Processes, ReadModeStreamsOutputAndUpdateEchoes) {
  QdNameRef printer = QdNAME("/bin/echo");
  ASSERT_EQ(QdOsStartProcess(printer, Text("streamed"), kQdOpenModeRead, false), kQdOsErrorNone);
  uint16_t index = 0;
  ASSERT_TRUE(QdProcessFind(printer, &index));
  EXPECT_EQ(gProcesses[index].write_handle, nullptr);
  EXPECT_EQ(ReadOutput(gProcesses[index].read_handle), "streamed\n");

  QdNameRef cat = QdNAME("cat");
  ASSERT_EQ(QdOsStartProcess(cat, nullptr, kQdOpenModeUpdate, false), kQdOsErrorNone);
  // Looked up again, because the index found before belongs to the other process.
  ASSERT_TRUE(QdProcessFind(cat, &index));
  ASSERT_EQ(QdOsWrite("line\n", 1, 5, gProcesses[index].write_handle), kQdOsStatusNormal);
  // Asks for just the five bytes written: cat is still running with its pipe open, so waiting for
  // the end would use up every round.
  EXPECT_EQ(ReadOutput(gProcesses[index].read_handle, 5), "line\n");
  // Kept aside because the entry may leave the table, and the pid is still needed to show that the
  // child was collected.
  pid_t pid = gProcesses[index].pid;
  QdOsCloseProcess(index);
  EXPECT_EQ(gProcesses[index].read_handle, nullptr);
  // Without its input cat ends and is collected.
  for (int round = 0; round < 200 && QdProcessFind(cat, &index); ++round) usleep(10000);
  EXPECT_FALSE(QdProcessFind(cat, &index));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // already reaped
  // Empties the table for the tests that follow; one of them expects exactly ten entries in it.
  for (int round = 0; round < 200 && QdProcessesCleanUp() > 0; ++round) usleep(10000);
}

// A name is a command line: its words are the program and its first arguments, a quoted run
// is one word, and a file whose path holds a space starts as it stands.
TEST(Processes, ANameIsReadAsACommandLine) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char folder[] = "/tmp/qd-process-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string spaced = std::string(folder) + "/say it";
  FILE *script = fopen(spaced.c_str(), "w");
  ASSERT_NE(script, nullptr);
  // The brackets show the first argument even when it is empty: "[]" for a path started as it
  // stands, "[x]" when a word follows the quoted path.
  fputs("#!/bin/sh\necho \"[$1]\"\n", script);
  // Closed before it is run, since Linux refuses to execute a file that is still open for writing.
  fclose(script);
  chmod(spaced.c_str(), 0755);
  // echo joins its arguments with one space, which shows how the name was split: two spaces
  // outside quotes shrink to one, those inside quotes stay, and an empty quoted word leaves two
  // spaces between a and b.
  const struct {
    std::string name;
    const char *arguments, *output;
  } cases[] = {
      {"/bin/echo one  two", nullptr, "one two\n"},
      {"/bin/echo \"one  two\" three", nullptr, "one  two three\n"},
      {"/bin/echo a \"\" b", nullptr, "a  b\n"},
      {"/bin/echo -n", "quoted arg", "quoted arg"},
      {spaced, nullptr, "[]\n"},
      {"\"" + spaced + "\" x", nullptr, "[x]\n"},
  };
  for (const auto &c : cases) {
    QdAutoRef<QdNameRef> name;
    ASSERT_TRUE(QdNameCreateWithNativeChars(c.name.data(), uint32_t(c.name.size()), &name));
    ASSERT_EQ(QdOsStartProcess(name, c.arguments != nullptr ? Text(c.arguments).get() : nullptr,
                               kQdOpenModeRead, false),
              kQdOsErrorNone)
        << c.name;
    uint16_t index = 0;
    ASSERT_TRUE(QdProcessFind(name, &index)) << c.name;
    EXPECT_EQ(ReadOutput(gProcesses[index].read_handle), c.output) << c.name;
    for (int round = 0; round < 200 && QdProcessFind(name, &index); ++round) usleep(10000);
  }
  // Only spaces means no program to start, which is reported like a program that could not be
  // opened.
  EXPECT_EQ(QdOsStartProcess(QdNAME("  "), nullptr, kQdOpenModeRead, false), kQdOsErrorNotOpened);
  // The script goes first, as rmdir removes only an empty folder.
  unlink(spaced.c_str());
  rmdir(folder);
}

TEST(Processes, NeitherModeKeepsNoPipesAndFailuresSayNotOpened) {
  QdNameRef sleeper = QdNAME("sleep");
  ASSERT_EQ(QdOsStartProcess(sleeper, Text("5"), kQdOpenModeNeither, false), kQdOsErrorNone);
  uint16_t index = 0;
  ASSERT_TRUE(QdProcessFind(sleeper, &index));
  EXPECT_EQ(gProcesses[index].read_handle, nullptr);
  EXPECT_EQ(gProcesses[index].write_handle, nullptr);
  EXPECT_NE(gProcesses[index].pid, 0);
  // A pid the engine did not start is left alone; its own is killed and collected.
  pid_t stranger = fork();
  // The child only waits to be killed. _exit keeps it from ever running on into the tests or the
  // parent's exit handlers.
  if (stranger == 0) {
    pause();
    _exit(0);
  }
  QdOsKillProcess(stranger, 0);
  // 0 means the child exists and has not ended, so the call above left it alone. The test then
  // kills and collects it itself.
  EXPECT_EQ(waitpid(stranger, nullptr, WNOHANG), 0);
  kill(stranger, SIGKILL);
  waitpid(stranger, nullptr, 0);
  QdOsKillProcess(gProcesses[index].pid, 0);
  // Checked without a waiting loop: the kill must have collected the child and dropped its entry
  // by the time it returns.
  EXPECT_FALSE(QdProcessFind(sleeper, &index));

  EXPECT_EQ(QdOsStartProcess(QdNAME("/no/such/program"), nullptr, kQdOpenModeRead, false),
            kQdOsErrorNotOpened);
  // The program exists, so the refusal comes from the last argument alone.
  EXPECT_EQ(QdOsStartProcess(QdNAME("true"), nullptr, kQdOpenModeRead, true),
            kQdOsErrorNotSupported);
}

TEST(Processes, ChildrenEndingTogetherAreAllCollected) {
  std::vector<pid_t> pids;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(QdOsStartProcess(QdNAME("echo"), Text("x"), kQdOpenModeRead, false), kQdOsErrorNone);
    // All ten share one name, so a lookup by name could not tell them apart; the newest entry is
    // the last.
    pids.push_back(gProcesses.back().pid);
  }
  usleep(300000);
  // Pending SIGCHLD signals merge into one, so ten children may bring fewer than ten signals. One
  // check must therefore collect every child that has ended.
  QdOsCheckProcesses();
  // -1 means there is no such child left to wait for; a zombie would give its pid.
  for (pid_t pid : pids) EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "zombie " << pid;
  // Their output stays readable until it has been read.
  EXPECT_EQ(QdProcessesCleanUp(), 10u);
  for (QdProcessEntry &entry : gProcesses) EXPECT_EQ(ReadOutput(entry.read_handle), "x\n");
  // The ten entries stayed only for their unread output. Once it has been read to the end, the
  // clean-up can drop them all.
  EXPECT_EQ(QdProcessesCleanUp(), 0u);
}

TEST(OpenFiles, FindAndCloseByName) {
  QdFileHandle *handle = QdMemoryFileHandleCreate();
  // One handle serves for both reading and writing, as in update mode, so closing the entry has to
  // cope with both being the same object.
  ASSERT_TRUE(QdOpenFileAdd(QdNAME("/tmp/a"), kQdOpenModeUpdate, 1, handle, handle));
  uint16_t index = 0;
  EXPECT_TRUE(QdOpenFileFind(QdNAME("/tmp/a"), &index));
  EXPECT_TRUE(QdOpenFileClose(QdNAME("/tmp/a")));
  // The first close removed the entry, so a second one finds nothing under that name and says so.
  EXPECT_FALSE(QdOpenFileClose(QdNAME("/tmp/a")));
}

}  // namespace
