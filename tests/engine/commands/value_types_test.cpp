// The stack-file version type and the typed workers of the dispatcher's library mapping, whose
// values must be absolute paths inside the allowed folders.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/library_path.h"
#include "engine/stack/dispatch.h"

#include <string>

#include "tests/engine/script/script_fixture.h"

namespace {

class ValueTypesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    QdDispatchCreate(nullptr);
  }
  // Undoes the set-up in reverse, the dispatcher before the script state it was created on. The
  // library folder is reset as well, so the one a test sets does not reach the next.
  void TearDown() override {
    QdDispatchDestroy();
    QdLibrarySetFolder(nullptr);
    ScriptTest::TearDown();
  }

  // Returns the code of the first error, or "" when the mapping was taken: a list that starts
  // "907," gives "907". The status is reset first because ctx serves every call of a test and an
  // earlier refusal would still show. The errors are copied out before the list is cleared for the
  // next call.
  std::string Map(const char *key, const char *path) {
    ctx.setStatus(kQdExecStatusNormal);
    QdExecEngineSetQuvlibrarymapping(ctx, Utf8(path), QdNAME(key));
    std::string all = ListText(gExecErrors);
    gExecErrors->clear();
    return ctx.hasError() ? all.substr(0, all.find(',')) : "";
  }

  std::string Mapped(const char *key) {
    // Starts as null so that held is built from a defined pointer even if the getter sets nothing.
    QdStringRef value = nullptr;
    ctx.setStatus(kQdExecStatusNormal);
    QdExecEngineGetQuvlibrarymapping(ctx, QdNAME(key), value);
    QdAutoRef<QdStringRef> held(value);
    gExecErrors->clear();
    return ctx.hasError() ? "error" : Text(held);
  }

  QdExecContext ctx{nullptr, nullptr, nullptr};
};

// A version packs into one number as major times 1000, minor times 100 and the third part times
// 10, so "2.7.5" is 2000 + 700 + 50 = 2750. Formatting drops a third part of zero but keeps a zero
// minor: "7.0.0" comes back as "7.0". "2.3" and "9.0" are refused although they have the same form
// as "2.4"; "8" has no minor part.
TEST_F(ValueTypesTest, StackFileVersions) {
  const struct {
    const char *text;
    int version;  // -1: refused
    const char *formatted;
  } cases[] = {{"2.4", 2400, "2.4"},  {"8.1", 8100, "8.1"},   {"7.0.0", 7000, "7.0"},
               {"2.7.5", 2750, "2.7.5"}, {"8.1.0", 8100, "8.1"}, {"2.3", -1, ""},
               {"9.0", -1, ""},       {"8", -1, ""}};
  for (const auto &c : cases) {
    uint32_t version = 0;
    ctx.setStatus(kQdExecStatusNormal);
    bool parsed = QdStackFileVersionParse(ctx, Utf8(c.text), version);
    EXPECT_EQ(parsed, c.version >= 0) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(version, uint32_t(c.version)) << c.text;
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(QdStackFileVersionFormat(version, &text));
    EXPECT_EQ(Text(text), c.formatted);
  }
  gExecErrors->clear();
}

TEST_F(ValueTypesTest, LibraryMappingAcceptsOnlyPathsInsideItsFolder) {
  QdLibrarySetFolder(Utf8("/usr/lib/quaverline"));
  EXPECT_EQ(Mapped("never"), "error");
  EXPECT_EQ(Map("Tools", "/usr/lib/quaverline/lib/tools.so"), "");
  // Set as "Tools" and read as "tools": keys match whatever their case.
  EXPECT_EQ(Mapped("tools"), "/usr/lib/quaverline/lib/tools.so");
  EXPECT_EQ(Map("Helper", "/usr/lib/quaverline/helper.so"), "");
  EXPECT_EQ(Map("Local", "./sub/local.so"), "");
  // A path that starts with "./" is accepted and comes back as it was given, not expanded to the
  // folder.
  EXPECT_EQ(Mapped("LOCAL"), "./sub/local.so");
  // Starting with the folder's name is not enough: the third path does, but its ".." is refused,
  // as it is after "./". The folder itself is refused too, and so is a relative path without "./".
  const char *refused[] = {
      "lib/tools.so", "/opt/app/x.so",   "/usr/lib/quaverline/../etc/x.so", "/etc/x.so",
      "/usr/lib/quaverline", "./../x.so",    "/usr/lib/other/helper.so"};
  for (const char *path : refused) EXPECT_EQ(Map("bad", path), "907") << path;
  // A refused path stores nothing under its key.
  EXPECT_EQ(Mapped("bad"), "error");
  // The empty value removes a mapping.
  EXPECT_EQ(Map("tools", ""), "");
  EXPECT_EQ(Mapped("Tools"), "error");
}

}  // namespace
