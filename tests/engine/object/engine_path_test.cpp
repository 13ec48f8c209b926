// Engine paths: normalising steps, splitting with and without the drive and share rules, and
// joining folder and leaf.
#include "engine/object/engine_path.h"

#include <gtest/gtest.h>

#include "tests/support/value_text.h"

namespace {

// Runs tables of paths through the normalising, splitting and joining calls and compares the text
// that comes back. Normal hands back text so that a case is one comparison. It uses EXPECT_TRUE
// because a function that returns a value cannot use ASSERT_TRUE, so a failed call is reported and
// the comparison still runs.
std::string Normal(const char *path) {
  QdAutoRef<QdStringRef> out;
  EXPECT_TRUE(QdPathNormalize(QdTestString(path), &out));
  return QdTestText(out);
}

TEST(EnginePath, NormalizeRewritesSteps) {
  // A ".." removes the step before it only when something follows: "a/b/../c" becomes "a/c", but
  // "a/.." stays. With no step left to remove it is kept in a relative path and dropped after the
  // root.
  struct Case {
    const char *path, *normal;
  } cases[] = {
      {"a/b/../c", "a/c"},      {"a/../b", "b"},  {"../x", "../x"}, {"a/../../b", "../b"},
      {"/../x", "/x"},          {"a/./b", "a/b"}, {"a//b", "a/b"},  {"//server/s", "//server/s"},
      {"a/b/c/../../d", "a/d"}, {"a/..", "a/.."}, {"a/.", "a/."},   {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(Normal(c.path), c.normal) << c.path;
}

TEST(EnginePath, SplitGivesFolderAndLeaf) {
  struct Case {
    const char *path;
    bool drives;
    const char *folder, *leaf;
  } cases[] = {
      {"/", false, "/", ""},
      {"/a", false, "/", "a"},
      {"a", false, "", "a"},
      {"a/b//c", false, "a/b", "c"},
      {"a//", false, "a", ""},
      {"C:/", true, "C:/", ""},
      {"C:x", true, "C:", "x"},
      {"C:/a//b", true, "C:/a", "b"},
      {"C://b", true, "C:/", "b"},
      {"//srv", true, "//srv", ""},
      {"//srv/share", true, "//srv/share", ""},
      {"//srv/share/f", true, "//srv/share", "f"},
      {"//srv/share//f", true, "//srv/share", "f"},
      {"//srv/share/d/f", true, "//srv/share/d", "f"},
      {"C:/", false, "C:", ""},
  };
  for (const Case &c : cases) {
    // Declared inside the loop so that each case starts with empty holders.
    QdAutoRef<QdStringRef> folder, leaf;
    ASSERT_TRUE(QdPathSplit(QdTestString(c.path), &folder, &leaf, c.drives));
    EXPECT_EQ(QdTestText(folder), c.folder) << c.path;
    EXPECT_EQ(QdTestText(leaf), c.leaf) << c.path;
  }
}

TEST(EnginePath, AppendJoinsWithOneSeparator) {
  // One separator is left however many the two sides bring, and none is added when either side is
  // empty. "C:" takes none because a final colon already counts as a separator.
  struct Case {
    const char *folder, *leaf, *path;
  } cases[] = {{"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a", "//b", "a/b"},
               {"C:", "b", "C:b"},  {"", "b", "b"},    {"a", "", "a"}};
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> path;
    ASSERT_TRUE(QdPathAppend(QdTestString(c.folder), QdTestString(c.leaf), &path));
    EXPECT_EQ(QdTestText(path), c.path) << c.folder << " + " << c.leaf;
  }
  EXPECT_TRUE(QdPathEndsWithSeparator(QdTestString("C:")));
  EXPECT_FALSE(QdPathEndsWithSeparator(QdTestString("C:a")));
  EXPECT_TRUE(QdPathIsAbsolute(QdTestString("/x")));
  // A drive letter is enough to make a path absolute, even with no slash after it.
  EXPECT_TRUE(QdPathIsAbsolute(QdTestString("d:x")));
  EXPECT_FALSE(QdPathIsAbsolute(QdTestString("./x")));
}

}  // namespace
