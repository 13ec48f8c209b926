// Codepoint filter chains: decoding native and UTF-16 text both ways, folding, segment-wise
// NFC, the source positions reported through mark, and destruction of a whole chain.
#include "foundation/unicode/codepoint_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Walked {
  std::vector<uint32_t> codepoints;
  std::vector<uint32_t> offsets;  // markedLength() - 1 before each code point
  uint32_t end_offset;            // markedLength() - 1 once the chain is exhausted
  uint32_t end_value;             // currentCodepoint() once the chain is exhausted
};

Walked Walk(QdTextFilter *filter) {
  Walked walked;
  while (filter->hasData()) {
    filter->mark();
    walked.offsets.push_back(filter->markedLength() - 1);
    walked.codepoints.push_back(filter->currentCodepoint());
    filter->advance();
  }
  filter->mark();
  walked.end_offset = filter->markedLength() - 1;
  walked.end_value = filter->currentCodepoint();
  return walked;
}

Walked WalkUtf16(const std::u16string &text, QdStringOptions options, bool reversed) {
  QdTextFilterHolder filter(QdTextFilterCreate(text.data(), uint32_t(text.size()),
                                               kQdStringEncodingUTF16, options, reversed));
  EXPECT_NE(filter, nullptr);
  return Walk(filter.get());
}

Walked WalkNative(const std::string &text, QdStringOptions options, bool reversed) {
  QdTextFilterHolder filter(QdTextFilterCreate(text.data(), uint32_t(text.size()),
                                               kQdStringEncodingNative, options, reversed));
  EXPECT_NE(filter, nullptr);
  return Walk(filter.get());
}

using Codepoints = std::vector<uint32_t>;
using Offsets = std::vector<uint32_t>;

TEST(CodepointFilterTest, Utf16DecoderCombinesPairsAndKeepsLoneSurrogates) {
  // 'a', U+1F600 as a pair, a lone lead surrogate at the end.
  std::u16string text = u"a\xD83D\xDE00\xD800";
  Walked forward = WalkUtf16(text, kQdStringOptionCompareExact, false);
  EXPECT_EQ(forward.codepoints, (Codepoints{'a', 0x1F600, 0xD800}));
  EXPECT_EQ(forward.offsets, (Offsets{0, 1, 3}));
  EXPECT_EQ(forward.end_offset, 4u);
  EXPECT_EQ(forward.end_value, 0xFFFFu);

  // Backwards a lone trail surrogate at the start stands alone.
  std::u16string backward_text = u"\xDC00\xD83D\xDE00z";
  Walked backward = WalkUtf16(backward_text, kQdStringOptionCompareExact, true);
  EXPECT_EQ(backward.codepoints, (Codepoints{'z', 0x1F600, 0xDC00}));
  EXPECT_EQ(backward.offsets, (Offsets{0, 1, 3}));  // counted from the end
  EXPECT_EQ(backward.end_value, 0xFFFFu);
}

TEST(CodepointFilterTest, Utf16AdvanceWithoutReadingStepsOverWholePairs) {
  std::u16string text = u"\xD83D\xDE00x";
  QdTextFilterHolder filter(QdTextFilterCreate(text.data(), 3, kQdStringEncodingUTF16,
                                               kQdStringOptionCompareExact, false));
  EXPECT_TRUE(filter->advance());
  EXPECT_EQ(filter->currentCodepoint(), uint32_t('x'));
}

TEST(CodepointFilterTest, NativeDecoderWidensThroughTheCodePage) {
  std::string text =
      "\x80\x9F\xA0\xFF"
      "A";
  Walked forward = WalkNative(text, kQdStringOptionCompareExact, false);
  EXPECT_EQ(forward.codepoints, (Codepoints{0x20AC, 0x0178, 0xA0, 0xFF, 'A'}));
  EXPECT_EQ(forward.offsets, (Offsets{0, 1, 2, 3, 4}));
  EXPECT_EQ(forward.end_value, 0u);

  Walked backward = WalkNative(text, kQdStringOptionCompareExact, true);
  EXPECT_EQ(backward.codepoints, (Codepoints{'A', 0xFF, 0xA0, 0x0178, 0x20AC}));
}

TEST(CodepointFilterTest, FoldingUsesSimpleCaseFolding) {
  EXPECT_EQ(WalkUtf16(u"\u01C4", kQdStringOptionCompareCaselessNormalized, false).codepoints,
            (Codepoints{0x01C6}));
  // The sharp s has no simple folding; the micro sign folds to Greek mu.
  EXPECT_EQ(WalkNative("A\xDF\xB5\x8A", kQdStringOptionCompareCaseless, false).codepoints,
            (Codepoints{'a', 0xDF, 0x03BC, 0x0161}));
  EXPECT_EQ(WalkUtf16(u"A\u212A", kQdStringOptionCompareCaseless, true).codepoints,
            (Codepoints{'k', 'a'}));
}

TEST(CodepointFilterTest, NormalisingComposesAndReportsSourcePositions) {
  Walked walked = WalkUtf16(u"A\u030Ax", kQdStringOptionCompareNormalized, false);
  EXPECT_EQ(walked.codepoints, (Codepoints{0x00C5, 'x'}));
  EXPECT_EQ(walked.offsets, (Offsets{0, 2}));
  EXPECT_EQ(walked.end_offset, 3u);

  Walked backward = WalkUtf16(u"xA\u030Ay", kQdStringOptionCompareNormalized, true);
  EXPECT_EQ(backward.codepoints, (Codepoints{'y', 0x00C5, 'x'}));
  EXPECT_EQ(backward.offsets, (Offsets{0, 1, 3}));
  EXPECT_EQ(backward.end_offset, 4u);

  // Folding comes before normalising with option 3.
  EXPECT_EQ(WalkUtf16(u"E\u0301", kQdStringOptionCompareCaselessNormalized, false).codepoints,
            (Codepoints{0x00E9}));
  // Without a normalising option the marks stay apart.
  EXPECT_EQ(WalkUtf16(u"A\u030A", kQdStringOptionCompareExact, false).codepoints,
            (Codepoints{'A', 0x030A}));
}

TEST(CodepointFilterTest, NativeTextIsNeverNormalised) {
  std::string text = "e\xB4";
  QdTextFilterHolder filter(QdTextFilterCreate(text.data(), 2, kQdStringEncodingNative,
                                               kQdStringOptionCompareNormalized, false));
  EXPECT_NE(dynamic_cast<QdNativeDecodeFilter *>(filter.get()), nullptr);
  EXPECT_EQ(Walk(filter.get()).codepoints, (Codepoints{'e', 0xB4}));
}

TEST(CodepointFilterTest, LongRunsOfMarksAreNormalisedInBoundedSegments) {
  // 300 acute accents after one base letter: the whole-text NFC is U+00E1 and 299 accents.
  std::u16string marks = u"a" + std::u16string(300, u'\u0301');
  for (bool reversed : {false, true}) {
    Walked walked = WalkUtf16(marks, kQdStringOptionCompareNormalized, reversed);
    ASSERT_EQ(walked.codepoints.size(), 300u) << reversed;
    EXPECT_EQ(walked.end_offset, 301u);
    if (!reversed) {
      EXPECT_EQ(walked.codepoints.front(), 0x00E1u);
      EXPECT_EQ(walked.codepoints.back(), 0x0301u);
    }
  }

  // U+0344 normalises to two marks, so a full segment grows in NFC; nothing is lost ('q'
  // has no precomposed form with a diaeresis).
  std::u16string growing = u"q" + std::u16string(300, u'\u0344');
  for (bool reversed : {false, true}) {
    Walked walked = WalkUtf16(growing, kQdStringOptionCompareNormalized, reversed);
    EXPECT_EQ(walked.codepoints.size(), 601u) << reversed;
    EXPECT_EQ(walked.end_offset, 301u);
  }
}

TEST(CodepointFilterTest, DeletingAnyFilterDeletesTheChain) {
  // Leak checking of the sanitiser build catches a filter left behind.
  std::u16string text = u"Abc";
  auto *decoder = new QdUtf16DecodeFilter(text.data(), 3, false);
  auto *fold = new QdSimpleFoldFilter();
  auto *nfc = new QdNfcSegmentFilter(false);
  EXPECT_TRUE(decoder->attachDownstream(fold));
  EXPECT_TRUE(nfc->attachUpstream(fold));
  EXPECT_FALSE(decoder->attachUpstream(nfc));
  EXPECT_EQ(nfc->currentCodepoint(), uint32_t('a'));
  delete decoder;
}

}  // namespace
