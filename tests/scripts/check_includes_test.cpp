// The include check CI runs: it passes on this tree, and on small trees of a few libraries it
// names an include of another library's private header, an include that runs upwards, a library
// folder inside another library's folder and an include whose target links no library of the
// folder it includes, while what keeps to the rules passes.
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

// A small tree of libraries, each a folder with a CMakeLists.txt and its umbrella header.
class CheckIncludesTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/qd_check_includes_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void AddLibrary(const std::string &folder, const std::string &cmake) {
    const std::filesystem::path dir = root_ / folder;
    WriteFile(dir / "CMakeLists.txt", cmake);
    WriteFile(dir / (dir.filename().string() + ".h"), "#pragma once\n");
  }

  std::filesystem::path root_;
};

TEST_F(CheckIncludesTree, RefusesALibraryInsideAnother) {
  AddLibrary("foundation", "add_library(foundation STATIC)\n");
  AddLibrary("vm/machine", "add_library(vm_machine STATIC)\n");
  // Sources in a plain folder below a library are the library's own.
  WriteFile(root_ / "vm/machine/codecs/part.cpp", "#include \"vm/machine/machine.h\"\n");
  // The mistake: a library of its own inside the machine's folder.
  AddLibrary("vm/machine/stdlib", "add_library(vm_machine_stdlib STATIC)\n");

  const std::string output = RunCheck(root_);
  EXPECT_NE(output.find("vm/machine/stdlib: a library inside the folder of the library "
                        "vm/machine\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("codecs"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
}

TEST_F(CheckIncludesTree, RefusesAnIncludeWithoutItsLinkEdge) {
  AddLibrary("foundation", "add_library(foundation STATIC)\n");
  AddLibrary("engine/object", "qd_engine_library(engine_object)\n");
  AddLibrary("engine/script", "qd_engine_library(engine_script DEPENDS engine_object)\n");
  AddLibrary("engine/exec", "qd_engine_library(engine_exec DEPENDS engine_script)\n");
  AddLibrary("engine/stack", "qd_engine_library(engine_stack DEPENDS engine_script)\n");
  AddLibrary("engine/print", "add_library(engine_print STATIC)\n"
                             "target_link_libraries(engine_print PUBLIC foundation)\n"
                             "target_link_libraries(engine_print PRIVATE engine_stack)\n");
  AddLibrary("engine/app", "add_library(engine_app STATIC)\n"
                           "target_link_libraries(engine_app PUBLIC engine_print)\n");
  // A declared edge, and an edge through a linked library's public edge, pass.
  WriteFile(root_ / "engine/script/direct.cpp", "#include \"engine/object/object.h\"\n");
  WriteFile(root_ / "engine/exec/through.cpp",
            "#include \"engine/object/object.h\"\n#include \"foundation/foundation.h\"\n");
  WriteFile(root_ / "engine/print/private.cpp", "#include \"engine/stack/stack.h\"\n");
  // The mistakes: an include of a library the target never links, and one that a linked
  // library links only privately, which does not reach its users.
  WriteFile(root_ / "engine/stack/missing.cpp",
            "#include \"engine/exec/exec.h\"\n");
  WriteFile(root_ / "engine/app/hidden.cpp", "#include \"engine/stack/stack.h\"\n");

  const std::string output = RunCheck(root_);
  EXPECT_NE(output.find("engine/stack/missing.cpp: includes engine/exec/exec.h, but "
                        "engine_stack links no library of engine/exec\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("engine/app/hidden.cpp: includes engine/stack/stack.h, but "
                        "engine_app links no library of engine/stack\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("direct.cpp"), std::string::npos) << output;
  EXPECT_EQ(output.find("through.cpp"), std::string::npos) << output;
  EXPECT_EQ(output.find("private.cpp"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
}

}  // namespace
