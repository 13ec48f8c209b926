// Image files by name: splitting names at their density suffix, gathering a file's variants
// into one representation, choosing a variant for a density, and the names scripts write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/image/image_density.h"
#include "vm/canvas/canvas.h"
#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;

// Each test writes small one-colour PNG files into a temporary folder, builds an image
// representation from a name, and tells which file was served by its size or pixel colour. Folder
// and Rep clean up in their destructors, so a test that stops at a failed assertion leaves nothing
// behind. NoDisk and Resources replace a global service pointer while they live and put the saved
// one back, so they must end in the reverse order of their making, as locals do. Only the
// splitting and choosing tests work without files.
std::string Text(QdStringRef string) {
  std::string text;
  for (uint32_t i = 0; i < QdStringGetLength(string); ++i)
    text += char(QdStringGetCharAtIndex(string, i));
  return text;
}

// The returned holder lives until the end of the full expression, so a call can take String(...)
// directly as an argument.
QdAutoRef<QdStringRef> String(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithCString(text.c_str(), &string));
  return string;
}

// Releases one reference at scope end. The pointer starts null so that the destructor also works
// when creation failed or was never reached.
struct Rep {
  QdImageRep *rep = nullptr;
  ~Rep() { QdImageRepReleaseIfSet(rep); }
};

// A folder of PNG files of given sizes, removed afterwards.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a literal.
    char pattern[] = "/tmp/qd_density_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Folder() {
    // rmdir removes only an empty folder, so the files go first. A file put there other than
    // through write() would keep the folder alive.
    for (const std::string &file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  // The single pixel value is repeated over the whole bitmap, which lets a test identify the file
  // by any one pixel. The path is recorded for removal.
  std::string write(const std::string &name, uint32_t width, uint32_t height, uint32_t pixel) {
    std::string file = path_ + "/" + name;
    Bitmap bitmap(width, height, {pixel});
    QdTestMemoryHandle out;
    uint32_t count;
    EXPECT_TRUE(QdImageBitmapEncodePng(bitmap.bitmap, nullptr, out, &count));
    std::vector<uint8_t> bytes = out.bytes();
    FILE *f = fopen(file.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    files_.push_back(file);
    return file;
  }
  // Only joins the path and checks nothing, so tests can also name files that don't exist.
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TEST(ImageDensity, NamesSplitAtTheirDensitySuffix) {
  struct Case {
    const char *name, *base, *extension;
    bool has;
    float density;
  } cases[] = {
      {"logo.png", "logo", ".png", false, 1.0f},
      {"logo@2x.png", "logo", ".png", true, 2.0f},
      {"logo@extra-high.png", "logo", ".png", true, 2.0f},
      {"logo@3x.png", "logo@3x", ".png", false, 1.0f},  // not a suffix of the table
      {"logo@2X.png", "logo@2X", ".png", false, 1.0f},  // case matters
      {"a.b/logo@ultra-low", "a.b/logo", "", true, 0.25f},
      {"/pics.d/x@high.tar.gz", "/pics.d/x", ".tar.gz", true, 1.5f},
      {"me@home/pic", "me@home/pic", "", false, 1.0f},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> base, extension;
    bool has;
    float density;
    ASSERT_TRUE(QdImageSplitFileName(String(c.name), &base, &extension, &has, &density)) << c.name;
    EXPECT_EQ(Text(base), c.base) << c.name;
    EXPECT_EQ(Text(extension), c.extension) << c.name;
    EXPECT_EQ(has, c.has) << c.name;
    EXPECT_EQ(density, c.density) << c.name;
  }
  QdAutoRef<QdStringRef> base, extension;
  bool has;
  float density;
  EXPECT_FALSE(QdImageSplitFileName(kQdEmptyString, &base, &extension, &has, &density));
}

TEST(ImageDensity, TheVariantForADensityIsTheSmallestAtOrAboveIt) {
  Rep a, b, c, mapped, empty;
  ASSERT_TRUE(QdImageRepCreateReferenced(String("/a"), String("/a"), &a.rep));
  ASSERT_TRUE(QdImageRepCreateReferenced(String("/b"), String("/b"), &b.rep));
  ASSERT_TRUE(QdImageRepCreateReferenced(String("/c"), String("/c"), &c.rep));
  // Densities are listed in ascending order. A wanted 1.25 passes over 1.0 and takes 1.5 at index
  // 1, 1.75 takes 2.0 at index 2, and 8.0, above them all, falls back to the last.
  QdImageDensityVariant list[] = {{a.rep, 1.0f}, {b.rep, 1.5f}, {c.rep, 2.0f}};
  ASSERT_TRUE(QdImageRepCreateDensityMapped(String("/abc"), list, 3, &mapped.rep));
  auto *rep = static_cast<QdDensityImageRep *>(mapped.rep);
  struct Case {
    float wanted;
    uint32_t index;
  } cases[] = {{0.5f, 0}, {1.0f, 0}, {1.25f, 1}, {1.5f, 1}, {1.75f, 2}, {8.0f, 2}};
  for (const Case &x : cases) {
    // 99 is no valid index, so a call that returns true without setting the result fails the
    // comparison.
    uint32_t index = 99;
    ASSERT_TRUE(rep->chooseVariant(x.wanted, &index));
    EXPECT_EQ(index, x.index) << x.wanted;
  }
  // An empty list still makes a representation; it is the choosing that fails.
  ASSERT_TRUE(QdImageRepCreateDensityMapped(String("/none"), nullptr, 0, &empty.rep));
  uint32_t index;
  EXPECT_FALSE(static_cast<QdDensityImageRep *>(empty.rep)->chooseVariant(1.0f, &index));
}

TEST(ImageDensity, AFileAndItsDoubleDensityVariant) {
  Folder folder;
  folder.write("logo.png", 10, 6, 0xFFFF0000);
  folder.write("logo@2x.png", 20, 12, 0xFF0000FF);
  Rep rep;
  ASSERT_TRUE(QdImageRepCreateForFile(String(folder / "logo.png"), &rep.rep));
  ASSERT_NE(rep.rep, nullptr);
  uint32_t width, height;
  // The geometry is the size at density 1, so it stays 10 by 6 although a 20 by 12 file is also
  // there.
  ASSERT_TRUE(rep.rep->getGeometry(width, height));
  EXPECT_EQ(width, 10u);
  EXPECT_EQ(height, 6u);
  QdImageGFrame frame;
  ASSERT_TRUE(rep.rep->lockImageFrame(0, 2.0f, frame));
  EXPECT_EQ(frame.xScale, 2.0f);
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(frame.image, 0, 0, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);  // the "@2x" file's pixels
  // Each lock is paired with an unlock of the same frame before the next density is asked for.
  rep.rep->unlockImageFrame(0, frame);
  ASSERT_TRUE(rep.rep->lockImageFrame(0, 1.0f, frame));
  EXPECT_EQ(frame.xScale, 1.0f);
  rep.rep->unlockImageFrame(0, frame);
  // Found again through the cache.
  Rep again;
  // The first representation is still held here, so equal pointers mean that one object is shared,
  // not that an address was reused.
  ASSERT_TRUE(QdImageRepCreateForFile(String(folder / "logo.png"), &again.rep));
  EXPECT_EQ(again.rep, rep.rep);
}

TEST(ImageDensity, OnlyTheVariantGivesHalfItsSizeAndNeverZero) {
  Folder folder;
  folder.write("logo@2x.png", 20, 12, 0xFF00FF00);
  folder.write("dot@2x.png", 1, 1, 0xFF00FF00);
  // Neither plain name exists on disk. The width comes from halving the variant: 20 becomes 10,
  // while 1 would become 0 and is held at 1.
  for (auto [name, side] : {std::pair{"logo.png", 10u}, std::pair{"dot.png", 1u}}) {
    Rep rep;
    ASSERT_TRUE(QdImageRepCreateForFile(String(folder / name), &rep.rep)) << name;
    uint32_t width, height;
    ASSERT_TRUE(rep.rep->getGeometry(width, height));
    EXPECT_EQ(width, side) << name;
  }
}

TEST(ImageDensity, TheMediumVariantServesDensityOne) {
  Folder folder;
  folder.write("logo.png", 4, 4, 0xFFFF0000);
  // Both files are 4 by 4, so only the colour shows which one was used: green is the medium
  // variant, red the plain file.
  folder.write("logo@medium.png", 4, 4, 0xFF00FF00);
  Rep rep;
  ASSERT_TRUE(QdImageRepCreateForFile(String(folder / "logo.png"), &rep.rep));
  QdImageGFrame frame;
  ASSERT_TRUE(rep.rep->lockImageFrame(0, 1.0f, frame));
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(frame.image, 0, 0, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u);
  rep.rep->unlockImageFrame(0, frame);
}

TEST(ImageDensity, OneBitmapLockAtATime) {
  Folder folder;
  folder.write("logo.png", 4, 4, 0xFFFF0000);
  folder.write("logo@2x.png", 8, 8, 0xFF0000FF);
  Rep rep;
  ASSERT_TRUE(QdImageRepCreateForFile(String(folder / "logo.png"), &rep.rep));
  QdImageBitmap *first, *second;
  ASSERT_TRUE(rep.rep->lockBitmapFrame(0, 1.0f, first));
  EXPECT_EQ(first->width, 4u);
  // The refusal holds even though the other density would use a different file. Nothing was
  // locked, so there is nothing to unlock for it.
  EXPECT_FALSE(rep.rep->lockBitmapFrame(0, 2.0f, second));
  rep.rep->unlockBitmapFrame(0, first);
  ASSERT_TRUE(rep.rep->lockBitmapFrame(0, 2.0f, second));
  EXPECT_EQ(second->width, 8u);
  rep.rep->unlockBitmapFrame(0, second);
}

TEST(ImageDensity, MissingFiles) {
  Folder folder;
  Rep plain, suffixed;
  EXPECT_FALSE(QdImageRepCreateForFile(String(folder / "none.png"), &plain.rep));
  // A missing file with a suffix in its name reports success with a null representation, unlike
  // the plain name above. Callers have to test the pointer as well as the result.
  EXPECT_TRUE(QdImageRepCreateForFile(String(folder / "none@2x.png"), &suffixed.rep));
  EXPECT_EQ(suffixed.rep, nullptr);
}

// Disk access denied: no file is looked at, so no variant is found.
class NoDisk : public QdSystemHost {
 public:
  // The current host is saved in the initializer list, before the body installs this one.
  NoDisk() : saved_(gSystemHost) { QdSystemHostSet(this); }
  ~NoDisk() override { QdSystemHostSet(saved_); }
  bool allowsDisk() override { return false; }

 private:
  QdSystemHost *saved_;
};

TEST(ImageDensity, NoFileChecksWhileDiskAccessIsDenied) {
  Folder folder;
  folder.write("shut.png", 4, 4, 0xFFFF0000);
  NoDisk denied;
  Rep rep;
  // The file does exist, so the failure comes from the denied access and not from a missing file.
  EXPECT_FALSE(QdImageRepCreateForFile(String(folder / "shut.png"), &rep.rep));
}

TEST(ImageDensity, ScriptNamesLoseTheirFilePrefix) {
  Folder folder;
  std::string path = folder.write("pic.png", 3, 2, 0xFFFF0000);
  // The prefix is matched without regard to case, and the bare path must work as well.
  for (std::string prefix : {"", "file:", "FILE:", "BinFile:"}) {
    Rep rep;
    ASSERT_TRUE(QdImageRepCreateForFileName(String(prefix + path), nullptr, &rep.rep)) << prefix;
    uint32_t width, height;
    ASSERT_NE(rep.rep, nullptr);
    ASSERT_TRUE(rep.rep->getGeometry(width, height));
    EXPECT_EQ(width, 3u) << prefix;
  }
  Rep url;
  ASSERT_TRUE(QdImageRepCreateForFileName(String("HTTP://example.invalid/a@2x.png"), nullptr,
                                          &url.rep));
  ASSERT_NE(url.rep, nullptr);
  // A URL stays a plain reference: its "@2x" does not turn it into a set of density variants.
  EXPECT_EQ(url.rep->getType(), uint32_t(kQdImageRepTypeReferenced));
}

// The running module's resources folder, as the extension library reports it.
class Resources : public QdCanvasPathServices {
 public:
  // Keeps the raw pointer, so the caller's string must outlive this object. Null stands for a
  // module without a resources folder.
  explicit Resources(const char *folder) : folder_(folder), saved_(gCanvasPathServices) {
    gCanvasPathServices = this;
  }
  ~Resources() override { gCanvasPathServices = saved_; }
  bool copyResourcesFolder(QdStringRef *r_folder) override {
    if (folder_ == nullptr) return false;
    return QdStringCreateWithCString(folder_, r_folder);
  }

 private:
  const char *folder_;
  QdCanvasPathServices *saved_;
};

TEST(ImageDensity, ResourceFilesAreTakenFromTheModulesFolder) {
  Folder folder;
  folder.write("icon.png", 5, 3, 0xFF0000FF);
  std::string base = folder / "";
  base.pop_back();  // the folder without its last "/"
  // The folder has no trailing slash, so the name must join correctly with no leading slash, one
  // or two.
  for (const char *name : {"icon.png", "/icon.png", "//icon.png"}) {
    Resources resources(base.c_str());
    Rep rep;
    ASSERT_TRUE(QdImageRepCreateForResourceFile(String(name), &rep.rep)) << name;
    uint32_t width, height;
    ASSERT_TRUE(rep.rep->getGeometry(width, height));
    EXPECT_EQ(width, 5u);
  }
  // With no folder reported, even the name that loaded above fails.
  Resources none(nullptr);
  Rep rep;
  EXPECT_FALSE(QdImageRepCreateForResourceFile(String("icon.png"), &rep.rep));
}

}  // namespace
