// Process listing: this test program finds itself among the processes that map its own file,
// and nobody maps a file that does not exist.
#include "engine/installer/process_list.h"

#include <set>

#include "tests/engine/installer/installer_fixture.h"

namespace {

std::string OwnProgram() {
  char buffer[4096];
  // readlink adds no terminator, so the string is built from the returned length; a failure (-1)
  // gives an empty string.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

TEST(ProcessList, ListsTheProcessesThatMapAModule) {
  const std::string program = OwnProgram();
  std::string upper = program;
  // Asking in upper case shows that the module's path is matched without regard to case. The cast
  // keeps toupper from getting a negative value.
  for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  QdAutoRef<QdStringRef> result;
  ASSERT_TRUE(QdInstallerListTasksWithModule(Native(upper.c_str()), &result));
  // Newlines around the text let the search match a whole line, be it the first or the last.
  const std::string lines = "\n" + Text(result) + "\n";
  EXPECT_NE(lines.find("\n" + program + ",\n"), std::string::npos) << lines;

  // No match is still a success, with an empty text replacing the earlier result.
  ASSERT_TRUE(QdInstallerListTasksWithModule(Native("/nonexistent/library.so"), &result));
  EXPECT_EQ(Text(result), "");
}

TEST(ProcessList, GivesTheProgramFirstAndEachModuleOnce) {
  std::vector<std::string> modules;
  ASSERT_TRUE(QdProcessEnumerateModules(
      getpid(),
      [](void *context, const std::string &path) {
        static_cast<std::vector<std::string> *>(context)->push_back(path);
        return true;
      },
      &modules));
  ASSERT_FALSE(modules.empty());
  EXPECT_EQ(modules[0], OwnProgram());
  // A set drops duplicates, so equal sizes mean no path was reported twice.
  std::set<std::string> unique(modules.begin(), modules.end());
  EXPECT_EQ(unique.size(), modules.size());
}

}  // namespace
