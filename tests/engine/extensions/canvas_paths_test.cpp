// The engine's answers to the canvas library's path questions: the default stack and the
// folder of its file, absolute paths, existing files, the current folder, and the resources
// folder, which only a running module has.
#include <stdio.h>
#include <unistd.h>

#include "engine/extensions/extensions.h"
#include "tests/engine/extensions/extension_fixture.h"
#include "vm/canvas/canvas.h"

namespace {

class CanvasPathsTest : public ExtensionFixture {
 protected:
  void SetUp() override {
    ExtensionFixture::SetUp();
    saved_ = gCanvasPathServices;
    QdExtensionInstallCanvasPaths();
  }
  void TearDown() override {
    gCanvasPathServices = saved_;
    ExtensionFixture::TearDown();
  }
  QdCanvasPathServices *saved_ = nullptr;
};

TEST_F(CanvasPathsTest, RelativePathsComeFromTheDefaultStacksFolder) {
  QdCanvasPathServices *paths = gCanvasPathServices;
  const QdObjectHandle saved = gDefaultStack;
  gDefaultStack = QdObjectHandle();
  EXPECT_FALSE(paths->hasDefaultStack());
  gDefaultStack = stack_;
  ASSERT_TRUE(paths->hasDefaultStack());
  // A stack never saved has no folder to resolve against.
  QdAutoRef<QdStringRef> resolved;
  EXPECT_FALSE(paths->resolveAgainstDefaultStack(Utf8("a.png"), &resolved));
  stack_->setFileName(Utf8("/work/stacks/home.quv"));
  ASSERT_TRUE(paths->resolveAgainstDefaultStack(Utf8("./pictures/a.png"), &resolved));
  EXPECT_EQ(Text(resolved), "/work/stacks/pictures/a.png");
  EXPECT_TRUE(paths->isAbsolute(Utf8("/a.png")));
  EXPECT_FALSE(paths->isAbsolute(Utf8("a.png")));
  gDefaultStack = saved;

  char folder[] = "/tmp/canvas-paths-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/a.png";
  FILE *stream = fopen(file.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  fclose(stream);
  EXPECT_TRUE(paths->fileExists(Utf8(file.c_str())));
  EXPECT_FALSE(paths->fileExists(Utf8(folder)));
  unlink(file.c_str());
  rmdir(folder);

  QdAutoRef<QdStringRef> current;
  ASSERT_TRUE(paths->resolveInCurrentFolder(Utf8("b.png"), &current));
  EXPECT_EQ(Text(current).front(), '/');
  // No module runs outside a handler, so there is no resources folder.
  QdAutoRef<QdStringRef> resources;
  EXPECT_FALSE(paths->copyResourcesFolder(&resources));
}

}  // namespace
