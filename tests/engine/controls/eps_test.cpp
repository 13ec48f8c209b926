// The EPS control: the header parser (DOS binary files, the preview, "(atend)", pages and
// boxes beyond 16 bits), the size from the box and the scale from a size, import, and the
// tag-19 record with separate scales and a preview picture.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/controls/control_record.h"
#include "engine/controls/controls.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

QdEpsHeader Parse(const std::string &text) {
  QdEpsHeader header;
  QdEpsParseHeader(reinterpret_cast<const uint8_t *>(text.data()), text.size(), &header);
  return header;
}

std::string Text(const QdEpsHeader &header) {
  return std::string(header.text.begin(), header.text.end());
}

TEST(EpsHeaderTest, TheBoxComesFromTheCommentOrTheTrailer) {
  struct Case {
    const char *text;
    int16_t x, y;
    uint16_t width, height;
  } const cases[] = {
      {"%!PS\n%%BoundingBox: 10 20 310 420\n", 10, 20, 300, 400},
      {"%!PS\n%%boundingbox: 1.5 2 3.5 9\n", 1, 2, 2, 7},
      {"%!PS\n%%BoundingBox: (atend)\nx\n%%Trailer\n%%BoundingBox: 0 0 50 60\n", 0, 0, 50, 60},
      {"%!PS\n%%BoundingBox: 10 20 x 420\n", 0, 0, 612, 792},
      {"%!PS\n%%BoundingBox: -99999 99999 1e9 -1e9\n", -32768, 32767, 65535, 0},
      {"%!PS\n", 0, 0, 612, 792},
  };
  for (const Case &c : cases) {
    const QdEpsHeader header = Parse(c.text);
    EXPECT_EQ(header.boxX, c.x) << c.text;
    EXPECT_EQ(header.boxY, c.y) << c.text;
    EXPECT_EQ(header.boxWidth, c.width) << c.text;
    EXPECT_EQ(header.boxHeight, c.height) << c.text;
  }
}

TEST(EpsHeaderTest, PagesPreviewsAndDosSections) {
  const QdEpsHeader pages = Parse("%!PS\n%%Page: 1 1\na\n%%page: 2 2\nb\n%%Page: 3 3\n");
  ASSERT_EQ(pages.pages.size(), 3u);
  for (uint32_t offset : pages.pages) {
    EXPECT_EQ(pages.text[offset], '%');
    EXPECT_EQ(pages.text[offset - 1], '\n');
  }
  EXPECT_EQ(Text(Parse("%!PS\n%%BeginPreview: 1 1 1 1\n% ff\n%%EndPreview\n%%EOF")), "%!PS\n%%EOF");

  std::string dos(30, '\0');
  dos[0] = char(0xC5);
  dos[4] = 30;  // offset of the PostScript section
  dos[8] = 25;  // and its length
  dos += "%!PS\n%%BoundingBox: 0 0 5 6\n";
  const QdEpsHeader section = Parse(dos);
  EXPECT_EQ(Text(section), "%!PS\n%%BoundingBox: 0 0 5");
  EXPECT_EQ(section.boxWidth, 612);
  // A section that lies outside the file leaves nothing to read.
  dos[8] = 100;
  EXPECT_TRUE(Parse(dos).text.empty());
}

TEST(EpsHeaderTest, PointsPerPixelFallBackTo96DotsPerInch) {
  EXPECT_DOUBLE_EQ(QdEpsPointsPerPixel(0, 1024), 0.75);
  EXPECT_DOUBLE_EQ(QdEpsPointsPerPixel(270, 0), 0.75);
  EXPECT_NEAR(QdEpsPointsPerPixel(254, 1000), 0.72, 1e-12);
}

class EpsTest : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    QdControlsLibraryInitialize();
  }
  static Bytes Saved(QdEPS &eps) { return WrittenRecord(&eps); }
  static QdEPS *Loaded(const Bytes &bytes) { return ReadRecord<QdEPS>(bytes); }
};

TEST_F(EpsTest, ImportSizesTheControlFromTheBox) {
  QdEPS eps;
  eps.changeFlag(false, kQdObjectFlagShowBorder);
  const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 310 420\n";
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(text.data(), text.size());
  QdStringRef path = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("art/figure.eps", &path));
  QdAutoRef<QdStringRef> held(path);
  ASSERT_TRUE(eps.importFromStream(path, in));
  QdOsCloseFile(in);
  EXPECT_EQ(eps.boxX, 10);
  EXPECT_EQ(eps.boxWidth, 300);
  EXPECT_EQ(eps.boxHeight, 400);
  EXPECT_EQ(eps.rect.width, 200);
  EXPECT_EQ(eps.rect.height, 266);
  EXPECT_EQ(Utf8(QdNameGetString(eps.getName())), "figure.eps");
}

TEST_F(EpsTest, ANewSizeSetsTheScaleAndAnEmptyBoxKeepsIt) {
  QdEPS eps;
  eps.changeFlag(false, kQdObjectFlagShowBorder);
  eps.boxWidth = 300;
  eps.boxHeight = 400;
  eps.sizeFromBox();
  // Twice the width with the height kept: the height decides the one scale.
  QdRectangle wide = eps.rect;
  wide.width = uint16_t(wide.width * 2);
  eps.setRectangle(wide);
  EXPECT_DOUBLE_EQ(eps.xScale, 266 * 0.75 / 400);
  EXPECT_DOUBLE_EQ(eps.yScale, eps.xScale);
  eps.boxWidth = eps.boxHeight = 0;
  eps.setRectangle(QdRectangle{0, 0, 50, 50});
  EXPECT_DOUBLE_EQ(eps.xScale, 266 * 0.75 / 400);
}

TEST_F(EpsTest, TheRecordKeepsTextScalesBoxAndPages) {
  QdEPS eps;
  const std::string text = "%!PS\n%%Page: 1 1\n%%Page: 2 2\n";
  eps.text.assign(text.begin(), text.end());
  eps.parseHeader();
  eps.prolog = "/prolog";
  eps.xScale = 0.25;
  eps.yScale = 2.5;
  eps.boxX = -5;
  eps.changeFlag(true, kQdEpsFlagSeparateScales);
  QdEPS *back = Loaded(Saved(eps));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text, eps.text);
  EXPECT_EQ(back->prolog, "/prolog");
  EXPECT_DOUBLE_EQ(back->xScale, trunc(0.25 * 65535) / 65535);
  EXPECT_NEAR(back->yScale, 2.5, 1e-4);
  EXPECT_EQ(back->boxX, -5);
  EXPECT_EQ(back->pageOffsets, eps.pageOffsets);
  delete back;
  // Without separate scales the y scale is the x scale.
  eps.changeFlag(false, kQdEpsFlagSeparateScales);
  back = Loaded(Saved(eps));
  ASSERT_NE(back, nullptr);
  EXPECT_DOUBLE_EQ(back->yScale, back->xScale);
  delete back;
  // A page count beyond the bytes left fails before anything is made.
  Bytes cut = Saved(eps);
  cut.resize(cut.size() - 6);
  EXPECT_EQ(Loaded(cut), nullptr);
}

// A stand-in for the image control, whose record is a single byte after its tag.
class Picture : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeImage; }
  QdControl *clone(bool, uint32_t, bool) override { return new Picture(*this); }
  QdIoStatus save(QdFileHandle *stream, uint32_t, uint32_t) {
    QdIoStatus status = QdIoWriteUInt8(kQdObjectTagImage, stream);
    return status == kQdIoStatusNormal ? QdIoWriteUInt8(value, stream) : status;
  }
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &) {
    return QdIoReadUInt8(&value, stream);
  }
  uint8_t value = 0;
};

TEST_F(EpsTest, APreviewIsSavedWithItsTagAndReloads) {
  QdControlsRegisterRecordClass<Picture>(kQdObjectTagImage, kQdChunkTypeImage);
  QdEPS eps;
  auto *picture = new Picture;
  picture->value = 42;
  eps.preview = picture;
  eps.changeFlag(true, kQdEpsFlagPreview);
  QdEPS *back = Loaded(Saved(eps));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->preview, nullptr);
  EXPECT_EQ(static_cast<Picture *>(back->preview)->value, 42);
  EXPECT_EQ(back->preview->parent.get(), back);
  // A copy has its own preview.
  QdEPS copy(*back);
  ASSERT_NE(copy.preview, nullptr);
  EXPECT_NE(copy.preview, back->preview);
  delete back;
}

TEST_F(EpsTest, ItDrawsItsFrameAndADashedCrossWhileResized) {
  QdEPS eps;
  eps.changeFlag(false, kQdObjectFlagShowBorder | kQdObjectFlagOpaque | kQdObjectFlagThreeD);
  eps.rect = {0, 0, 40, 40};
  auto drawn = [&eps] {
    std::vector<uint32_t> pixels(40 * 40, 0xFFFFFFFFu);
    {
      QdGraphicsContext context(40, 40, 40 * 4, pixels.data(), true);
      eps.draw(&context, eps.rect, false, false);
    }
    return pixels;
  };
  // At rest nothing but the frame: without a border and unfilled, nothing at all.
  for (uint32_t pixel : drawn()) EXPECT_EQ(pixel, 0xFFFFFFFFu);
  eps.state |= kQdControlStateResizeRight;
  const std::vector<uint32_t> cross = drawn();
  // Dashes along both diagonals, nothing off them.
  int32_t down = 0, up = 0;
  for (int32_t i = 0; i < 40; ++i) {
    down += cross[size_t(i * 40 + i)] != 0xFFFFFFFFu;
    if (i < 39) up += cross[size_t((38 - i) * 40 + i)] != 0xFFFFFFFFu;
  }
  EXPECT_GT(down, 10);
  EXPECT_LT(down, 35);
  EXPECT_GT(up, 10);
  EXPECT_EQ(cross[2 * 40 + 20], 0xFFFFFFFFu);
  // With a border, its edge is drawn too.
  eps.state &= ~kQdControlStateResizeRight;
  eps.changeFlag(true, kQdObjectFlagShowBorder);
  EXPECT_NE(drawn()[20 * 40 + 0], 0xFFFFFFFFu);
  // Filled, the box takes the back colour.
  eps.changeFlag(false, kQdObjectFlagShowBorder);
  eps.changeFlag(true, kQdObjectFlagOpaque);
  EXPECT_NE(drawn()[20 * 40 + 20], 0xFFFFFFFFu);
}

}  // namespace
