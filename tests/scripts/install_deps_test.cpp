// The dependency installer run by a user who is not root: without sudo it must say what to do
// and fail, not stop on a missing command; through sudo, which resets the environment, apt-get
// must still run non-interactively; a sudo that refuses gets the same advice. Fake `id`,
// `dpkg-query` and `sudo` commands on a PATH of their own make every package missing and the
// user someone other than root.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

void WriteCommand(const std::string &path, const std::string &body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// Runs the script as a user without rights on a PATH of fakes, with `sudo` given by the body
// (none when empty); gives everything it printed and its exit status.
std::string RunInstaller(const std::string &sudo_body) {
  char folder[] = "/tmp/qd_install_deps_XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  std::string bin = folder;
  WriteCommand(bin + "/id", "echo 1000");
  WriteCommand(bin + "/dpkg-query", "exit 1");
  WriteCommand(bin + "/apt-get", "echo \"apt-get $1 DEBIAN_FRONTEND=$DEBIAN_FRONTEND\"");
  if (!sudo_body.empty()) WriteCommand(bin + "/sudo", sudo_body);
  for (const char *tool : {"grep", "env"})
    EXPECT_EQ(symlink((std::string("/usr/bin/") + tool).c_str(), (bin + "/" + tool).c_str()), 0);

  std::string script = std::string(QD_TEST_DATA_DIR) + "/../scripts/install-deps.sh";
  std::string command = "PATH=" + bin + " /bin/bash " + script + " 2>&1; echo \"exit $?\"";
  FILE *pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pipe != nullptr) pclose(pipe);
  EXPECT_EQ(system(("rm -rf " + bin).c_str()), 0);
  return output;
}

bool Holds(const std::string &output, const char *text) {
  return output.find(text) != std::string::npos;
}

TEST(InstallDeps, WithoutRootOrSudoSaysWhatToDoAndFails) {
  std::string output = RunInstaller("");
  EXPECT_TRUE(Holds(output, "run this script as root, or install sudo")) << output;
  EXPECT_FALSE(Holds(output, "command not found")) << output;
  EXPECT_TRUE(Holds(output, "exit 1\n")) << output;
}

TEST(InstallDeps, ThroughSudoAptGetStaysNonInteractive) {
  // Like sudo's default policy, the fake drops the caller's environment.
  std::string output = RunInstaller("exec env -i PATH=\"$PATH\" \"$@\"");
  EXPECT_TRUE(Holds(output, "apt-get update DEBIAN_FRONTEND=noninteractive")) << output;
  EXPECT_TRUE(Holds(output, "apt-get install DEBIAN_FRONTEND=noninteractive")) << output;
  EXPECT_TRUE(Holds(output, "exit 0\n")) << output;
}

TEST(InstallDeps, ARefusingSudoNamesTheMissingPackagesAndHowToInstallThem) {
  std::string output = RunInstaller("echo 'sudo: a terminal is required' >&2; exit 1");
  EXPECT_TRUE(Holds(output, "missing packages: build-essential")) << output;
  EXPECT_TRUE(Holds(output, "as root run: apt-get install")) << output;
  EXPECT_TRUE(Holds(output, "exit 1\n")) << output;
}

}  // namespace
