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
#include <vector>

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

  // Runs the check on the tree and expects it to fail naming each fault and no other file.
  void ExpectFaults(const std::vector<std::string> &faults,
                    const std::vector<std::string> &passing) {
    const std::string output = RunCheck(root_);
    for (const std::string &fault : faults)
      EXPECT_NE(output.find(fault + "\n"), std::string::npos) << fault << "\n" << output;
    for (const std::string &file : passing)
      EXPECT_EQ(output.find(file), std::string::npos) << output;
    EXPECT_NE(output.find("exit 1\n"), std::string::npos) << output;
  }

  std::filesystem::path root_;
};

TEST_F(CheckIncludesTree, NamesPrivateAndUpwardIncludes) {
  for (const char *library : {"foundation", "engine/object", "engine/script"}) {
    AddLibrary(library, "");
    WriteFile(root_ / library / "part.h", "#pragma once\n");
  }
  WriteFile(root_ / "foundation/api/base.h", "#pragma once\n");
  // Umbrellas and the foundation's public headers from below pass.
  WriteFile(root_ / "engine/script/good.cpp",
            "#include \"engine/object/object.h\"\n#include \"foundation/api/base.h\"\n"
            "#include \"engine/script/part.h\"\n");
  WriteFile(root_ / "engine/script/private.cpp", "#include \"engine/object/part.h\"\n");
  WriteFile(root_ / "engine/object/upward.cpp", "#include \"engine/script/script.h\"\n");

  ExpectFaults({"engine/script/private.cpp: includes engine/object/part.h, not the umbrella "
                "engine/object/object.h",
                "engine/object/upward.cpp: includes engine/script/script.h, from a library "
                "above engine/object"},
               {"good.cpp"});
}

TEST_F(CheckIncludesTree, RefusesALibraryInsideAnother) {
  AddLibrary("foundation", "add_library(foundation STATIC)\n");
  AddLibrary("vm/machine", "add_library(vm_machine STATIC)\n");
  // Sources in a plain folder below a library are the library's own.
  WriteFile(root_ / "vm/machine/codecs/part.cpp", "#include \"vm/machine/machine.h\"\n");
  // The mistake: a library of its own inside the machine's folder.
  AddLibrary("vm/machine/stdlib", "add_library(vm_machine_stdlib STATIC)\n");

  ExpectFaults({"vm/machine/stdlib: a library inside the folder of the library vm/machine"},
               {"codecs"});
}

TEST_F(CheckIncludesTree, RefusesAnIncludeWithoutItsLinkEdge) {
  AddLibrary("foundation", "add_library(foundation STATIC)\n");
  AddLibrary("engine/object", "qd_engine_library(engine_object)\n");
  AddLibrary("engine/script", "qd_engine_library(engine_script DEPENDS engine_object)\n");
  AddLibrary("engine/exec", "qd_engine_library(engine_exec DEPENDS engine_script)\n");
  AddLibrary("engine/stack", "qd_engine_library(engine_stack DEPENDS engine_script)\n");
  AddLibrary("engine/print",
             "add_library(engine_print STATIC)\n"
             "target_link_libraries(engine_print PUBLIC foundation)\n"
             "target_link_libraries(engine_print PRIVATE engine_stack)\n");
  AddLibrary("engine/app",
             "add_library(engine_app STATIC)\n"
             "target_link_libraries(engine_app PUBLIC engine_print)\n");
  // A declared edge, and an edge through a linked library's public edge, pass.
  WriteFile(root_ / "engine/script/direct.cpp", "#include \"engine/object/object.h\"\n");
  WriteFile(root_ / "engine/exec/through.cpp",
            "#include \"engine/object/object.h\"\n#include \"foundation/foundation.h\"\n");
  WriteFile(root_ / "engine/print/private.cpp", "#include \"engine/stack/stack.h\"\n");
  // The mistakes: an include of a library the target never links, and one that a linked
  // library links only privately, which does not reach its users.
  WriteFile(root_ / "engine/stack/missing.cpp", "#include \"engine/exec/exec.h\"\n");
  WriteFile(root_ / "engine/app/hidden.cpp", "#include \"engine/stack/stack.h\"\n");

  ExpectFaults({"engine/stack/missing.cpp: includes engine/exec/exec.h, but engine_stack links "
                "no library of engine/exec",
                "engine/app/hidden.cpp: includes engine/stack/stack.h, but engine_app links no "
                "library of engine/stack"},
               {"direct.cpp", "through.cpp", "private.cpp"});
}

}  // namespace
