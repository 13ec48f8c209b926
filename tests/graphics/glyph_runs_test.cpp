// Text laid out into glyph runs: one run for text the face has, a run of a fallback face for
// characters it lacks, runs in visual order, right-to-left glyphs stored mirrored, and
// positions at the requested size.
#include "graphics/glyph_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_fixture.h"

namespace {

struct ReportedRun {
  std::u16string characters;
  std::vector<uint32_t> clusters;
  std::vector<uint32_t> glyphs;
  std::vector<double> x;
  std::vector<double> advances;
  uint8_t level;
  std::string family;
};

bool Collect(void *context, const QdGGlyphRun *run) {
  ReportedRun r;
  r.characters.assign(run->characters, run->characterCount);
  r.clusters.assign(run->clusters, run->clusters + run->characterCount);
  for (uint32_t g = 0; g < run->glyphCount; g++) {
    r.glyphs.push_back(run->glyphs[g].id);
    r.x.push_back(run->glyphs[g].x);
    r.advances.push_back(run->advances[g]);
  }
  r.level = run->level;
  r.family = QdGGlyphFontGetFamily(run->font);
  EXPECT_NE(QdGGlyphFontGetCairoFace(run->font), nullptr);
  static_cast<std::vector<ReportedRun> *>(context)->push_back(r);
  return true;
}

std::vector<ReportedRun> Lay(const std::u16string &text, uint16_t size = 32) {
  QdGFontDescriptor face = {"DejaVu Sans", 400, false, false, float(size)};
  QdGFont font = {&face, size, 0, 0, 0, 0, false};
  std::vector<ReportedRun> runs;
  EXPECT_TRUE(QdGTextLayout(text.data(), uint32_t(text.size() * 2), font, Collect, &runs));
  return runs;
}

TEST(GlyphRuns, LatinTextIsOneRunInTheRequestedFace) {
  std::vector<ReportedRun> runs = Lay(u"Hello");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].family, "DejaVu Sans");
  EXPECT_EQ(runs[0].level, 0);
  EXPECT_EQ(runs[0].characters, u"Hello");
  EXPECT_EQ(runs[0].clusters, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  ASSERT_EQ(runs[0].glyphs.size(), 5u);
  EXPECT_EQ(runs[0].glyphs[2], runs[0].glyphs[3]);  // the two l's
  EXPECT_EQ(runs[0].x[0], 0);
  for (size_t g = 1; g < 5; g++)
    EXPECT_DOUBLE_EQ(runs[0].x[g], runs[0].x[g - 1] + runs[0].advances[g - 1]);
  // Positions scale with the size; the layout itself does not change.
  std::vector<ReportedRun> half = Lay(u"Hello", 16);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_EQ(half[0].glyphs, runs[0].glyphs);
  EXPECT_DOUBLE_EQ(half[0].x[4] * 2, runs[0].x[4]);
}

TEST(GlyphRuns, CjkTextInALatinFaceGetsItsOwnRun) {
  std::vector<ReportedRun> runs = Lay(u"Hi \u4e16\u754c!");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].characters, u"Hi ");
  EXPECT_EQ(runs[0].family, "DejaVu Sans");
  EXPECT_EQ(runs[1].characters, u"\u4e16\u754c");
  EXPECT_NE(runs[1].family, "DejaVu Sans");
  ASSERT_EQ(runs[1].glyphs.size(), 2u);
  EXPECT_NE(runs[1].glyphs[0], 0u);  // a real glyph, not the missing one
  EXPECT_GT(runs[1].x[0], runs[0].x[2]);
  EXPECT_EQ(runs[2].characters, u"!");
  EXPECT_EQ(runs[2].family, "DejaVu Sans");
}

TEST(GlyphRuns, RightToLeftRunsComeInVisualOrderWithTheirGlyphsMirrored) {
  // Each Hebrew letter alone gives its glyph.
  std::vector<uint32_t> letters;
  for (const char16_t *letter : {u"\u05d0", u"\u05d1", u"\u05d2"}) {
    std::vector<ReportedRun> one = Lay(letter);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].level, 1);
    letters.push_back(one[0].glyphs.at(0));
  }
  std::vector<ReportedRun> runs = Lay(u"ab \u05d0\u05d1\u05d2");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].characters, u"ab ");
  EXPECT_EQ(runs[0].level, 0);
  const ReportedRun &hebrew = runs[1];
  EXPECT_EQ(hebrew.level, 1);
  EXPECT_EQ(hebrew.characters, u"\u05d0\u05d1\u05d2");  // logical order
  EXPECT_EQ(hebrew.glyphs, (std::vector<uint32_t>{letters[2], letters[1], letters[0]}));
  EXPECT_EQ(hebrew.clusters, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_GT(hebrew.x[0], runs[0].x[2]);
  EXPECT_GT(hebrew.x[2], hebrew.x[0]);

  // Right-to-left text first: it stands on the left, the Latin after it.
  runs = Lay(u"\u05d0\u05d1 cd");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].characters, u"\u05d0\u05d1");
  EXPECT_EQ(runs[1].characters, u" cd");
  EXPECT_EQ(runs[0].x[0], 0);
}

// Hebrew then Arabic in one face are two items of one level and so one run: the later Arabic
// piece stands left of the Hebrew, and each character keeps pointing at its own glyph.
TEST(GlyphRuns, PiecesOfOneRightToLeftRunKeepVisualOrder) {
  std::vector<ReportedRun> runs = Lay(u"\u05d0\u05d1\u0627\u0628");
  ASSERT_EQ(runs.size(), 1u);
  const ReportedRun &run = runs[0];
  ASSERT_EQ(run.characters.size(), 4u);
  uint32_t last = uint32_t(run.glyphs.size()) - 1;
  EXPECT_EQ(run.clusters[0], last);
  EXPECT_EQ(run.clusters[1], last - 1);
  EXPECT_LT(run.clusters[2], run.clusters[1]);
  EXPECT_LT(run.clusters[3], run.clusters[2]);
  std::vector<ReportedRun> hebrew = Lay(u"\u05d0\u05d1");
  ASSERT_EQ(hebrew.size(), 1u);
  EXPECT_EQ(run.glyphs[last], hebrew[0].glyphs[1]);
}

TEST(GlyphRuns, EmptyTextStoppedWalksAndMissingFonts) {
  EXPECT_TRUE(Lay(u"").empty());
  QdGFontDescriptor face = {"DejaVu Sans", 400, false, false, 12};
  QdGFont font = {&face, 12, 0, 0, 0, 0, false};
  std::u16string text = u"ab \u05d0";
  int calls = 0;
  auto stop = [](void *context, const QdGGlyphRun *) {
    ++*static_cast<int *>(context);
    return false;
  };
  EXPECT_FALSE(QdGTextLayout(text.data(), uint32_t(text.size() * 2), font, stop, &calls));
  EXPECT_EQ(calls, 1);
  QdGFont no_face = {nullptr, 12, 0, 0, 0, 0, false};
  EXPECT_FALSE(QdGTextLayout(text.data(), uint32_t(text.size() * 2), no_face, stop, &calls));
}

}  // namespace
