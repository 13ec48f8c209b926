// Loading libraries by engine path: names resolve only into the engine's folder, a configured
// folder or a mapped path there, never through the current folder or the loader's search.
#include "engine/object/library_path.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "engine/stack/dispatch.h"
#include "tests/support/value_text.h"

namespace {

// Builds a temporary tree with engine, current and other folders, puts copies of zlib in it and
// checks which names the loader accepts. SetUp makes engine the library folder, place adds a file
// and loads tries a name. The current folder, the environment, the dispatcher and the library
// folder belong to the whole process, so TearDown resets them before the next test.
class LibraryPathTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qd-lib-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root / "engine");
    std::filesystem::create_directories(root / "current");
    std::filesystem::create_directories(root / "other");
    Dl_info info;
    // Asks the dynamic loader which file holds zlibVersion, so the tests need no library of their
    // own to copy.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&zlibVersion), &info), 0);
    sample = info.dli_fname;
    ASSERT_TRUE(QdSInitialize());
    previous = std::filesystem::current_path();
    QdLibrarySetFolder(QdTestString((root / "engine").c_str()));
  }
  void TearDown() override {
    // Comes before the tree is removed, because a test may have made a folder inside it the
    // current one.
    std::filesystem::current_path(previous);
    unsetenv("LD_LIBRARY_PATH");
    QdDispatchDestroy();
    QdLibrarySetFolder(nullptr);
    QdSFinalize();
    std::filesystem::remove_all(root);
  }
  // Puts a loadable library (a copy of zlib) at the path.
  void place(const std::filesystem::path &path) { std::filesystem::copy_file(sample, path); }
  // Looking up a zlib symbol shows that the file really loaded. A refused name must give a null
  // library and leave no error pending.
  bool loads(const char *name) {
    QdSLibraryRef library = QdLibraryLoadWithCString(name);
    const bool found =
        library != nullptr && QdLibraryLookupCSymbol(library, "zlibVersion") != nullptr;
    QdLibraryRelease(library);
    EXPECT_FALSE(QdErrorIsPending());
    return found;
  }

  std::filesystem::path root, previous, sample;
};

TEST_F(LibraryPathTest, NamesLoadFromTheEngineFolderWithSo) {
  place(root / "engine" / "mod.so");
  EXPECT_TRUE(loads("mod"));
  EXPECT_TRUE(loads("./mod"));
  EXPECT_TRUE(loads((root / "engine" / "mod.so").c_str()));
  QdSLibraryRef library = QdLibraryLoadWithCString("mod");
  ASSERT_NE(library, nullptr);
  // The caller owns this string and has to deallocate it.
  char *path = QdLibraryCopyNativePathUtf8(library);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), (root / "engine" / "mod.so").string());
  QdMemoryDeallocate(path);
  QdLibraryRelease(library);
}

TEST_F(LibraryPathTest, NothingLoadsFromTheCurrentFolderOrTheSearchPath) {
  // The file is there both with and without the extension, so a refusal cannot come from a missing
  // file.
  place(root / "current" / "mod.so");
  place(root / "current" / "mod");
  std::filesystem::current_path(root / "current");
  setenv("LD_LIBRARY_PATH", (root / "current").c_str(), 1);
  for (const char *name : {"mod", "./mod", "mod.so", "./mod.so", "libz.so.1"})
    EXPECT_FALSE(loads(name)) << name;
}

TEST_F(LibraryPathTest, PathsOutsideTheProgramsFolderAreRefused) {
  place(root / "other" / "mod.so");
  // Begins with the engine folder's own path but steps out of it to other/mod.so, so comparing the
  // start of the text would not be enough to refuse it.
  const std::string escape = (root / "engine").string() + "/../other/mod.so";
  EXPECT_FALSE(loads((root / "other" / "mod.so").c_str()));
  EXPECT_FALSE(loads(escape.c_str()));
  QdAutoRef<QdStringRef> resolved;
  EXPECT_FALSE(QdLibraryResolvePath(QdTestString(escape.c_str()), &resolved));
  // Only the one folder counts: making another the program's folder moves the boundary.
  QdLibrarySetFolder(QdTestString((root / "other").c_str()));
  EXPECT_TRUE(loads((root / "other" / "mod.so").c_str()));
  EXPECT_TRUE(loads(escape.c_str()));
}

// The dispatcher's mapping is the one the loader reads.
TEST_F(LibraryPathTest, MappingNamesTheLibraryPath) {
  std::filesystem::create_directories(root / "engine" / "sub");
  place(root / "engine" / "sub" / "real.so");
  place(root / "other" / "x.so");
  EXPECT_FALSE(loads("alias"));
  QdDispatchCreate(nullptr);
  auto map = [](const char *name, const std::string &path) {
    return gDispatch->storeLibraryMapping(QdNAME(name), QdTestString(path.c_str()));
  };
  // Stored as "Alias" and loaded as "alias", since mapped names are matched without case.
  ASSERT_TRUE(map("Alias", (root / "engine/sub/real.so").string()));
  EXPECT_TRUE(loads("alias"));
  // A mapped path starting with ./ is taken from the engine folder, here engine/sub/real.so. The
  // name asked for may carry ./ too, so "./REL" finds "rel".
  ASSERT_TRUE(map("rel", "./sub/real.so"));
  EXPECT_TRUE(loads("./REL"));
  // Paths that would leave the program's folder are never stored.
  for (const std::string &away :
       {(root / "other/x.so").string(), std::string("sub/real.so"), std::string("./../other/x.so")})
    EXPECT_FALSE(map("away", away)) << away;
  // None of the three paths was stored, so the name still has no mapping. "sub/real.so" was
  // refused as well, although that file exists under the engine folder, because it has neither a
  // leading ./ nor a full path.
  EXPECT_FALSE(loads("away"));
  EXPECT_FALSE(gDispatch->hasLibraryMapping(QdTestString("away")));
  EXPECT_TRUE(gDispatch->hasLibraryMapping(QdTestString("ALIAS")));
}

}  // namespace
