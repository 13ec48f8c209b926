// The stored bitmap-effects block: its length per effect, a round trip of every field, and a
// length too short for the effects it announces, which fails without reading past the block.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "engine/stack/bitmap_effects_stream.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

std::vector<uint8_t> Save(const QdBitmapEffects &effects) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  {
    QdObjectOutputStream stream(out);
    EXPECT_EQ(QdBitmapEffectsSave(&effects, stream), kQdIoStatusNormal);
    EXPECT_EQ(stream.flush(), kQdIoStatusNormal);
  }
  void *bytes = nullptr;
  uint64_t size = 0;
  EXPECT_TRUE(QdOsTakeFileBuffer(out, &bytes, &size));
  std::vector<uint8_t> result(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
  free(bytes);
  return result;
}

QdIoStatus Load(const std::vector<uint8_t> &bytes, QdBitmapEffects **x_field,
                uint8_t *r_next = nullptr) {
  QdFileHandle *handle = QdMemoryFileHandleCreateWithBuffer(bytes.data(), bytes.size());
  QdIoStatus status;
  {
    QdObjectInputStream in(handle, uint32_t(bytes.size()));
    status = QdBitmapEffectsLoad(x_field, in);
    if (r_next != nullptr && status == kQdIoStatusNormal) in.readUInt8(r_next);
  }
  QdOsCloseFile(handle);
  return status;
}

QdBitmapEffect Effect(uint32_t color, uint32_t attributes, uint16_t distance, bool knockout) {
  return {color, attributes, distance, knockout};
}

TEST(BitmapEffectsStream, ShadowAndGlowRoundTripInTwentyTwoBytes) {
  QdBitmapEffects effects = {};
  effects.present = 1u << kQdBitmapEffectDropShadow | 1u << kQdBitmapEffectOuterGlow;
  // blend 1, filter 3, size 12, spread 7, angle 300.
  effects.effects[kQdBitmapEffectDropShadow] =
      Effect(0xbf102030, 1 | 3u << 4 | 12u << 7 | 7u << 15 | 300u << 23, 40, true);
  // range 200, source centre.
  effects.effects[kQdBitmapEffectOuterGlow] =
      Effect(0x80ffffff, 6 | 2u << 4 | 5u << 7 | 200u << 23 | 1u << 31, 0, false);
  std::vector<uint8_t> bytes = Save(effects);
  EXPECT_EQ(bytes.size(), 22u);
  EXPECT_EQ(QdBitmapEffectsMeasure(&effects), 22u);
  QdBitmapEffects *loaded = nullptr;
  ASSERT_EQ(Load(bytes, &loaded), kQdIoStatusNormal);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->present, effects.present);
  for (uint32_t i : {kQdBitmapEffectDropShadow, kQdBitmapEffectOuterGlow}) {
    EXPECT_EQ(loaded->effects[i].color, effects.effects[i].color);
    EXPECT_EQ(loaded->effects[i].attributes, effects.effects[i].attributes);
    EXPECT_EQ(loaded->effects[i].distance, effects.effects[i].distance);
    EXPECT_EQ(loaded->effects[i].knockout, effects.effects[i].knockout);
  }
  QdBitmapEffectsFree(loaded);
}

TEST(BitmapEffectsStream, AllFiveTakeFortyFiveBytes) {
  QdBitmapEffects effects = {};
  effects.present = 0x1f;
  for (QdBitmapEffect &e : effects.effects) e = Effect(0xbf000000, 3u << 4 | 5u << 7, 5, true);
  effects.effects[kQdBitmapEffectColorOverlay].attributes = 6;
  std::vector<uint8_t> bytes = Save(effects);
  EXPECT_EQ(bytes.size(), 45u);
  QdBitmapEffects *loaded = nullptr;
  ASSERT_EQ(Load(bytes, &loaded), kQdIoStatusNormal);
  EXPECT_EQ(loaded->present, 0x1fu);
  EXPECT_EQ(loaded->effects[kQdBitmapEffectColorOverlay].attributes, 6u);
  QdBitmapEffectsFree(loaded);
}

TEST(BitmapEffectsStream, LengthBelowTheAnnouncedEffectsFails) {
  QdBitmapEffects effects = {};
  effects.present = 1u << kQdBitmapEffectDropShadow;
  effects.effects[kQdBitmapEffectDropShadow] = Effect(0xff000000, 0, 5, false);
  std::vector<uint8_t> bytes = Save(effects);
  bytes[1] = 6;  // announces 6 bytes for a 14-byte block
  bytes.push_back(0x5a);
  QdBitmapEffects *field = nullptr;
  EXPECT_NE(Load(bytes, &field), kQdIoStatusNormal);
  EXPECT_EQ(field, nullptr);
  // A longer length skips the rest of the block and nothing after it.
  bytes = Save(effects);
  bytes[1] = 16;
  bytes.insert(bytes.end(), {0, 0, 0x5a});
  uint8_t next = 0;
  ASSERT_EQ(Load(bytes, &field, &next), kQdIoStatusNormal);
  EXPECT_EQ(next, 0x5a);
  QdBitmapEffectsFree(field);
}

}  // namespace
