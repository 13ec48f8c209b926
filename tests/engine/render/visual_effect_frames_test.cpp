// The visual-effect renderers, by the pixels they leave: which part of the start image and of
// the target image each frame shows, and the frames that draw nothing.
#include "engine/render/visual_effect_frames.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Draws single frames of a transition from a red image to a blue one into a 200 by 20 pixel
// context and checks which image the columns show. Frame clears the context, sets the effect and
// draws; Pixel and Row then read what that draw left, so they have to come after it. Colours are
// compared as whole 32-bit words, which works because both images are opaque and of one colour.
constexpr uint32_t kStart = 0xFFFF0000, kTarget = 0xFF0000FF, kBlank = 0;

// The caller owns the image returned and releases it, as TearDown does; the drawing context lives
// only until the copy is taken.
QdGImageRef SolidImage(int32_t w, int32_t h, uint32_t argb) {
  QdGContextRef context = nullptr;
  EXPECT_TRUE(QdGContextCreate(w, h, true, &context));
  // Alpha is passed as 1 whatever the top byte of argb holds; 0xFFFF0000 becomes 1, 0, 0, 1.
  QdGContextSetFillRGBAColor(context, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                             (argb & 0xFF) / 255.0f, 1);
  QdGContextAddRectangle(context, QdGRectangle{{0, 0}, {float(w), float(h)}});
  QdGContextFill(context);
  QdGImageRef image = nullptr;
  EXPECT_TRUE(QdGContextCopyImage(context, &image));
  QdGContextRelease(context);
  return image;
}

class VisualEffectFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdGContextCreate(kWidth, kHeight, true, &context_));
    start_ = SolidImage(kWidth, kHeight, kStart);
    target_ = SolidImage(kWidth, kHeight, kTarget);
  }
  void TearDown() override {
    QdGImageRelease(start_);
    QdGImageRelease(target_);
    QdGContextRelease(context_);
  }
  // Draws the frame at step of 1000 ms on a blank area; false when the kind has no renderer.
  bool Frame(uint32_t kind, uint32_t direction, uint32_t step) {
    // Whole strides are cleared, row padding included. Zero is kBlank, so columns the renderer
    // leaves alone read as "." and nothing of an earlier frame in the same test shows through.
    memset(QdGContextGetPixelPtr(context_), 0, size_t(QdGContextGetStride(context_)) * kHeight);
    effect_.kind = kind;
    effect_.direction = direction;
    QdVisualEffectState state{start_, target_, &effect_, {0, 0, kWidth, kHeight}, step, 1000};
    return QdVisualEffectDrawFrame(context_, state);
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    const uint8_t *row = static_cast<const uint8_t *>(QdGContextGetPixelPtr(context_)) +
                         size_t(y) * QdGContextGetStride(context_);
    return reinterpret_cast<const uint32_t *>(row)[x];
  }
  // The colours along the middle row at the given columns, as S (start), T (target) or "."
  // (nothing drawn).
  std::string Row(std::initializer_list<int32_t> columns) {
    std::string text;
    for (int32_t x : columns) {
      const uint32_t p = Pixel(x, kHeight / 2);
      // A blended edge pixel would give "?", which no expected row contains, so band edges must
      // fall exactly between columns.
      text += p == kStart ? 'S' : p == kTarget ? 'T' : p == kBlank ? '.' : '?';
    }
    return text;
  }
  static constexpr int32_t kWidth = 200, kHeight = 20;
  QdGContextRef context_ = nullptr;
  QdGImageRef start_ = nullptr, target_ = nullptr;
  QdVisualEffect effect_;
};

TEST_F(VisualEffectFrames, WipeLeftAtHalfTimeShowsTheStartsLeftHalfAndTheTargetsRightHalf) {
  ASSERT_TRUE(Frame(kQdVisualKindWipe, kQdVisualDirectionLeft, 500));
  for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(Pixel(x, 10), kStart) << x;
  for (int32_t x = 100; x < 200; ++x) ASSERT_EQ(Pixel(x, 10), kTarget) << x;
}

TEST_F(VisualEffectFrames, EachRendererPlacesItsBands) {
  // The columns sit on both sides of 50, 100 and 150, so an edge one pixel off changes a letter.
  // Wipe right at 250 of 1000 reaches 200 * 250 / 1000 = 50: columns 0 and 49 show the target, 50
  // onward the start.
  const struct {
    uint32_t kind, direction, step;
    const char *row;  // columns 0, 49, 50, 99, 100, 149, 150, 199
  } cases[] = {
      {kQdVisualKindWipe, kQdVisualDirectionRight, 250, "TTSSSSSS"},
      {kQdVisualKindPush, kQdVisualDirectionRight, 500, "TTTTSSSS"},
      {kQdVisualKindPush, kQdVisualDirectionLeft, 750, "SSTTTTTT"},
      {kQdVisualKindReveal, kQdVisualDirectionLeft, 500, "SSSSTTTT"},
      {kQdVisualKindBarnDoor, kQdVisualDirectionOpen, 500, "SSTTTTSS"},
      {kQdVisualKindBarnDoor, kQdVisualDirectionClose, 500, "TTSSSSTT"},
      {kQdVisualKindScroll, kQdVisualDirectionRight, 500, "TTTTSSSS"},
      {kQdVisualKindZoom, kQdVisualDirectionOpen, 1000, "TTTTTTTT"},
      {kQdVisualKindIris, kQdVisualDirectionOpen, 0, "SSSSSSSS"},
      {kQdVisualKindVenetianBlinds, 0, 1000, "TTTTTTTT"},
      {kQdVisualKindDissolve, 0, 1000, "TTTTTTTT"},
      {kQdVisualKindDissolve, 0, 0, "SSSSSSSS"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(Frame(c.kind, c.direction, c.step));
    EXPECT_EQ(Row({0, 49, 50, 99, 100, 149, 150, 199}), c.row)
        << c.kind << " " << c.direction << " " << c.step;
  }
}

TEST_F(VisualEffectFrames, NoDirectionAndKindsWithoutARendererDrawNothing) {
  for (uint32_t kind : {kQdVisualKindPush, kQdVisualKindReveal, kQdVisualKindWipe}) {
    // A direction of 0 still returns true: the result tells whether the kind has a renderer, not
    // whether pixels were drawn.
    ASSERT_TRUE(Frame(kind, 0, 500));
    EXPECT_EQ(Row({0, 100, 199}), "...") << kind;
  }
  for (uint32_t kind : {0u, uint32_t(kQdVisualKindPlain), 47u, 48u}) {
    EXPECT_FALSE(Frame(kind, kQdVisualDirectionLeft, 500)) << kind;
    EXPECT_EQ(Row({0, 100, 199}), "...") << kind;
  }
}

TEST_F(VisualEffectFrames, AZeroDurationFrameIsTheLastOne) {
  effect_.kind = kQdVisualKindWipe;
  effect_.direction = kQdVisualDirectionRight;
  // The state is built by hand because Frame fixes the duration at 1000. Step 5 of 0 has no
  // fraction to compute, and the wipe has to show the target across the full width.
  QdVisualEffectState state{start_, target_, &effect_, {0, 0, kWidth, kHeight}, 5, 0};
  ASSERT_TRUE(QdVisualEffectDrawFrame(context_, state));
  EXPECT_EQ(Row({0, 100, 199}), "TTT");
}

}  // namespace
