// A compiled drawing of many operations played into a context, against the same operations
// made as direct calls of the graphics library in the same run: what reading the program costs
// over the drawing itself.
#include <string.h>

#include <vector>

#include "bench_support.h"
#include "foundation/foundation.h"
#include "graphics/drawing.h"
#include "graphics/graphics.h"

namespace {

bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

constexpr int kSide = 128;

// The two sections of a drawing as they are assembled; bytes() adds the header and the end.
struct Program {
  std::vector<float> operands;
  std::vector<uint8_t> opcodes;

  void add(std::initializer_list<uint8_t> ops, std::initializer_list<float> args) {
    opcodes.insert(opcodes.end(), ops);
    operands.insert(operands.end(), args);
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = {'Z', 'T', 'D', 0};
    auto put = [&](const void *p) {
      const uint8_t *b = static_cast<const uint8_t *>(p);
      out.insert(out.end(), b, b + 4);
    };
    float side = kSide;
    put(&side);
    put(&side);
    uint32_t n = uint32_t(operands.size()), m = uint32_t(opcodes.size()) + 1;
    put(&n);
    for (const float &f : operands) put(&f);
    put(&m);
    out.insert(out.end(), opcodes.begin(), opcodes.end());
    out.push_back(0);
    return out;
  }
};

float Coordinate(int64_t i, int k) {
  return float((i * 7 + k * 13) % (kSide - 24));
}

// Operation i of the sequence (a fill colour, a shape or a path): appended to the program when
// there is one, else called on the context.
void Operation(int64_t i, Program *p, QdGContextRef ctx) {
  float x = Coordinate(i, 0), y = Coordinate(i, 1);
  switch (i % 5) {
    case 0: {
      float shade = float(i % 10) / 10;
      if (p)
        p->add({2, 1}, {shade, 0.5f, 1 - shade, 1});
      else
        QdGContextSetFillRGBAColor(ctx, shade, 0.5f, 1 - shade, 1);
      break;
    }
    case 1:
      if (p) {
        p->add({13}, {x, y, 20, 12});
      } else {
        QdGContextBeginPath(ctx);
        QdGContextAddRectangle(ctx, {{x, y}, {20, 12}});
        QdGContextFillAndStroke(ctx);
      }
      break;
    case 2:
      if (p) {
        p->add({16}, {x + 10, y + 10, 10, 6});
      } else {
        QdGContextBeginPath(ctx);
        QdGContextAddEllipse(ctx, {x + 10, y + 10}, {10, 6}, 0);
        QdGContextFillAndStroke(ctx);
      }
      break;
    case 3: {
      QdGPoint points[3] = {{x, y}, {x + 20, y}, {x, y + 20}};
      if (p) {
        p->add({19, 6}, {x, y, x + 20, y, x, y + 20});
      } else {
        QdGContextBeginPath(ctx);
        QdGContextAddPolygon(ctx, points, 3);
        QdGContextFillAndStroke(ctx);
      }
      break;
    }
    default:
      if (p) {
        p->add({20, 1, 5, 13, 0}, {x, y, x + 20, y, x + 20, y + 20, x, y + 20});
      } else {
        QdGContextBeginPath(ctx);
        QdGContextMoveTo(ctx, {x, y});
        QdGContextCubicTo(ctx, {x + 20, y}, {x + 20, y + 20}, {x, y + 20});
        QdGContextCloseSubpath(ctx);
        QdGContextFillAndStroke(ctx);
      }
      break;
  }
}

// Both sides begin as playback does: a saved state with antialiasing on and no stroke.
QdGContextRef CreateContext() {
  QdGContextRef ctx;
  if (!QdGContextCreate(kSide, kSide, true, &ctx)) return nullptr;
  QdGContextSetShouldAntialias(ctx, true);
  QdGContextSetStrokeNone(ctx);
  return ctx;
}

void BM_CompiledDrawing(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  int64_t count = state.range(0);
  Program program;
  program.add({5, 0}, {});
  for (int64_t i = 0; i < count; i++) Operation(i, &program, nullptr);
  std::vector<uint8_t> bytes = program.bytes();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    QdGContextRef played = CreateContext(), direct = CreateContext();
    if (played == nullptr || direct == nullptr) state.SkipWithError("no context");
    ours += qd_bench::Seconds([&] {
      QdGContextPlaybackRectOfDrawing(played, bytes.data(), bytes.size(), {{0, 0}, {kSide, kSide}},
                                      {{0, 0}, {kSide, kSide}}, nullptr);
    });
    theirs += qd_bench::Seconds([&] {
      QdGContextSave(direct);
      for (int64_t i = 0; i < count; i++) Operation(i, nullptr, direct);
      QdGContextRestore(direct);
    });
    // Both drew the same picture, or the comparison means nothing.
    if (memcmp(QdGContextGetPixelPtr(played), QdGContextGetPixelPtr(direct),
               size_t(QdGContextGetStride(played)) * kSide) != 0)
      state.SkipWithError("the played drawing differs from the direct calls");
    QdGContextRelease(played);
    QdGContextRelease(direct);
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "direct", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_CompiledDrawing)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {100, 10000});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
