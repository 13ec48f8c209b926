// Fibers: switching both ways, a stack of the asked size, and the guard page below it.
#include "engine/app/fiber.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct PingPong {
  QdFiber *main = nullptr;
  QdFiber *fiber = nullptr;
  int steps = 0;
};

void PingPongEntry(void *argument) {
  auto *state = static_cast<PingPong *>(argument);
  for (int i = 0; i < 3; ++i) {
    ++state->steps;
    QdFiberSwitch(state->main);
  }
  ++state->steps;
  QdFiberExitTo(state->main);
}

TEST(FiberTest, SwitchesBackAndForthUntilTheFiberExits) {
  PingPong state;
  state.main = QdFiberConvertThread();
  ASSERT_NE(state.main, nullptr);
  state.fiber = QdFiberCreate(65536, PingPongEntry, &state);
  ASSERT_NE(state.fiber, nullptr);
  for (int expected = 1; expected <= 4; ++expected) {
    QdFiberSwitch(state.fiber);
    EXPECT_EQ(state.steps, expected);
  }
  QdFiberDelete(state.fiber);
  QdFiberDelete(state.main);
}

struct Deep {
  QdFiber *main = nullptr;
  int depth = 0;
};

// Uses about a kilobyte of stack per level, so 4,000 levels need a stack of megabytes.
int Recurse(int levels) {
  volatile char buffer[1024];
  buffer[0] = static_cast<char>(levels);
  if (levels == 0) return buffer[0];
  return Recurse(levels - 1) + buffer[0];
}

void DeepEntry(void *argument) {
  auto *state = static_cast<Deep *>(argument);
  state->depth = Recurse(4000) >= 0 ? 4000 : -1;
  QdFiberExitTo(state->main);
}

TEST(FiberTest, RunsDeepRecursionOnALargeStack) {
  Deep state;
  state.main = QdFiberConvertThread();
  QdFiber *fiber = QdFiberCreate(16u << 20, DeepEntry, &state);
  ASSERT_NE(fiber, nullptr);
  QdFiberSwitch(fiber);
  EXPECT_EQ(state.depth, 4000);
  QdFiberDelete(fiber);
  QdFiberDelete(state.main);
}

TEST(FiberTest, RefusesAnImpossibleReserve) {
  EXPECT_EQ(QdFiberCreate(0, DeepEntry, nullptr), nullptr);
  EXPECT_EQ(QdFiberCreate(SIZE_MAX - 100, DeepEntry, nullptr), nullptr);
}

void TouchBelowStack(void *argument) {
  // The page just below the lowest stack address is the guard.
  volatile char *lowest = static_cast<volatile char *>(argument);
  lowest[-1] = 1;
}

TEST(FiberDeathTest, StackOverrunHitsTheGuardPage) {
  // The fiber's stack starts one page into its mapping; find it through a local's address.
  struct Probe {
    QdFiber *main;
    char *low;
  };
  static Probe probe;
  probe.main = QdFiberConvertThread();
  QdFiber *fiber = QdFiberCreate(
      65536,
      [](void *) {
        char here;
        // Round down to the page, then walk down to the stack's lowest page.
        uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t address = reinterpret_cast<uintptr_t>(&here) & ~(page - 1);
        probe.low = reinterpret_cast<char *>(address - (65536 - page));
        QdFiberExitTo(probe.main);
      },
      nullptr);
  ASSERT_NE(fiber, nullptr);
  QdFiberSwitch(fiber);
  EXPECT_DEATH(TouchBelowStack(probe.low), "");
  QdFiberDelete(fiber);
  QdFiberDelete(probe.main);
}

}  // namespace
