// The include check CI runs: it passes on this tree, and on a small tree of three libraries it
// names an include of another library's private header and an include that runs upwards, while
// an include of a lower library's umbrella passes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kScript = std::string(QD_TEST_DATA_DIR) + "/../scripts/check-includes.py";

// Runs the check on the tree; the output, then "exit N".
std::string RunCheck(const std::string &root) {
  std::string command = "python3 " + kScript + " " + root + " 2>&1; echo \"exit $?\"";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

void WriteFile(const std::filesystem::path &path, const std::string &text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(CheckIncludes, ThisTreePasses) {
  const std::string output = RunCheck(std::string(QD_TEST_DATA_DIR) + "/..");
  EXPECT_EQ(output, "exit 0\n");
}

TEST(CheckIncludes, NamesPrivateAndUpwardIncludes) {
  char folder[] = "/tmp/qd_check_includes_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  for (const char *library : {"foundation", "engine/object", "engine/script"}) {
    const std::filesystem::path dir = root / library;
    WriteFile(dir / "CMakeLists.txt", "");
    WriteFile(dir / (dir.filename().string() + ".h"), "#pragma once\n");
    WriteFile(dir / "part.h", "#pragma once\n");
  }
  WriteFile(root / "foundation/api/base.h", "#pragma once\n");
  // Umbrellas and the foundation's public headers from below pass.
  WriteFile(root / "engine/script/good.cpp",
            "#include \"engine/object/object.h\"\n#include \"foundation/api/base.h\"\n"
            "#include \"engine/script/part.h\"\n");
  WriteFile(root / "engine/script/private.cpp", "#include \"engine/object/part.h\"\n");
  WriteFile(root / "engine/object/upward.cpp", "#include \"engine/script/script.h\"\n");

  const std::string output = RunCheck(root);
  std::filesystem::remove_all(root);
  EXPECT_NE(output.find("engine/script/private.cpp: includes engine/object/part.h, not the "
                        "umbrella engine/object/object.h"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("engine/object/upward.cpp: includes engine/script/script.h, from a "
                        "library above engine/object"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("good.cpp"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
}

}  // namespace
