// Single-instance hand-over between two processes of this program.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/linux-system/single_instance.h"

namespace {

// Runs two processes against one instance folder to check who becomes the running copy and who
// hands its command line over. The first hand-over call returns false and yields a listening
// socket; a later one with the same record returns true once the listener's owner has accepted.
// The test process plays the running copy and has to serve the socket while a forked child makes
// the second call. What arrives is kept in gReceived, which outlives a single test. Each listener
// is stopped at the end, which also removes its socket file.
std::string gReceived;

// Runs in the parent, inside the serve call, so the text is recorded in the memory that the
// assertions read.
uint8_t Accept(void *, const std::string &command_line) {
  gReceived = command_line;
  return kQdHandOverAccepted;
}

class SingleInstance : public testing::Test {
 protected:
  void SetUp() override {
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/qd_instance_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_TRUE(QdInstanceRecordInit(&record_, "Installer"));
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // Serves connections until the child has ended; its exit status.
  int ServeUntilExit(pid_t child, int listener) {
    int status = 0;
    // Up to 500 waits of 10 ms give the child about five seconds. Serving comes before the exit
    // check because the child may be waiting for an answer before it can end.
    for (int round = 0; round < 500; ++round) {
      pollfd ready = {listener, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) QdSingleInstanceServeOne(listener, Accept, nullptr);
      if (waitpid(child, &status, WNOHANG) == child) return status;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    // WIFEXITED is false for -1, so a child that had to be killed fails the caller's assertion.
    return -1;
  }
  std::string folder_;
  QdInstanceRecord record_;
};

TEST_F(SingleInstance, ASecondStartHandsOverAndExits) {
  int listener = -1;
  ASSERT_FALSE(QdSingleInstanceHandOver(folder_, record_, "first", 3.0, &listener));
  ASSERT_GE(listener, 0);
  pid_t child = fork();
  if (child == 0) {
    int unused = -1;
    // Leaves by _exit so that the child runs neither the fixture's cleanup nor the rest of the
    // test program.
    _exit(QdSingleInstanceHandOver(folder_, record_, "relaunch a b", 3.0, &unused) ? 0 : 1);
  }
  int status = ServeUntilExit(child, listener);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(gReceived, "relaunch a b");

  // Another stack name is another instance: it starts and listens on its own.
  QdInstanceRecord other;
  ASSERT_TRUE(QdInstanceRecordInit(&other, "Other"));
  EXPECT_NE(QdInstanceSocketPath(folder_, other), QdInstanceSocketPath(folder_, record_));
  int other_listener = -1;
  EXPECT_FALSE(QdSingleInstanceHandOver(folder_, other, "x", 1.0, &other_listener));
  EXPECT_GE(other_listener, 0);
  QdSingleInstanceStop(other_listener, folder_, other);
  QdSingleInstanceStop(listener, folder_, record_);
}

TEST_F(SingleInstance, AStaleSocketIsReplaced) {
  // A copy that ended without cleaning up leaves its socket file behind.
  std::string path = QdInstanceSocketPath(folder_, record_);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, path.c_str());
  int dead = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  // Closing a bound socket does not remove its file, so the path stays with nobody listening
  // behind it.
  close(dead);
  int listener = -1;
  EXPECT_FALSE(QdSingleInstanceHandOver(folder_, record_, "x", 1.0, &listener));
  EXPECT_GE(listener, 0);
  QdSingleInstanceStop(listener, folder_, record_);
  struct stat info;
  EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST_F(SingleInstance, APeerOfAnotherUserIsRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // The folder, the socket and the lock file are opened to everybody, so that file permissions are
  // not what stops the child.
  chmod(folder_.c_str(), 0777);
  int listener = -1;
  ASSERT_FALSE(QdSingleInstanceHandOver(folder_, record_, "first", 1.0, &listener));
  chmod(QdInstanceSocketPath(folder_, record_).c_str(), 0777);
  chmod((folder_ + "/.lock").c_str(), 0666);
  // An earlier test in the same process may have left text here, which would spoil the check for
  // "".
  gReceived.clear();
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because the process may no longer change it after giving up root. Exit
    // code 2 keeps a failed switch apart from a refusal, which is 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int unused = -1;
    _exit(QdSingleInstanceHandOver(folder_, record_, "intruder", 1.0, &unused) ? 0 : 1);
  }
  int status = ServeUntilExit(child, listener);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(gReceived, "");
  QdSingleInstanceStop(listener, folder_, record_);
}

TEST(HandOverMessage, OnlyWellFormedMessagesParse) {
  std::string message = QdHandOverMessageMake("a b");
  std::string text;
  ASSERT_TRUE(QdHandOverMessageParse(reinterpret_cast<const uint8_t *>(message.data()),
                                     message.size(), &text));
  EXPECT_EQ(text, "a b");
  // In turn: the magic alone, a message one byte short, a wrong magic, one byte too many, and text
  // that is not valid UTF-8.
  for (const std::string &bad : {std::string("QDHO"), message.substr(0, message.size() - 1),
                                 "XDHO" + message.substr(4), message + "x",
                                 QdHandOverMessageMake("\xff\xfe")}) {
    EXPECT_FALSE(QdHandOverMessageParse(reinterpret_cast<const uint8_t *>(bad.data()), bad.size(),
                                        &text));
  }
}

TEST(InstanceFolder, IsPrivateToTheUser) {
  std::string folder;
  ASSERT_TRUE(QdInstanceFolder(&folder));
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
}

}  // namespace
