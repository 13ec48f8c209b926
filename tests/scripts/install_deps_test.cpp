// The dependency installer run by a user who is not root, on a machine without sudo: it must
// say what to do and fail, not stop on a missing command. Fake `id` and `dpkg-query` commands
// on a PATH of their own make every package missing and the user someone other than root.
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

TEST(InstallDeps, WithoutRootOrSudoSaysWhatToDoAndFails) {
  char folder[] = "/tmp/qd_install_deps_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string bin = folder;
  WriteCommand(bin + "/id", "echo 1000");
  WriteCommand(bin + "/dpkg-query", "exit 1");
  ASSERT_EQ(symlink("/bin/grep", (bin + "/grep").c_str()), 0);

  std::string script = std::string(QD_TEST_DATA_DIR) + "/../scripts/install-deps.sh";
  std::string command = "PATH=" + bin + " /bin/bash " + script + " 2>&1; echo \"exit $?\"";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  ASSERT_EQ(system(("rm -rf " + bin).c_str()), 0);

  EXPECT_NE(output.find("run this script as root, or install sudo"), std::string::npos) << output;
  EXPECT_EQ(output.find("command not found"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
}

}  // namespace
