// Fibers over getcontext/makecontext/swapcontext with mmap'd stacks and a guard page. The
// address sanitizer is told about every switch, so it follows the stack that is in use.
#include "engine/app/fiber.h"

#include <stdint.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QD_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QD_FIBER_ASAN 1
#endif
#ifdef QD_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

struct QdFiber {
  ucontext_t context;
  void *mapping = nullptr;  // guard page plus stack; null for the thread's own fiber
  size_t mapping_size = 0;
  const void *stack_bottom = nullptr;  // the usable stack, for the sanitizer
  size_t stack_size = 0;
  QdFiberEntry entry = nullptr;
  void *argument = nullptr;
};

namespace {

thread_local QdFiber *tCurrentFiber = nullptr;
// The fiber that switched to the running one.
thread_local QdFiber *tPreviousFiber = nullptr;

size_t PageSize() {
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Called on the sanitizer's side of every switch: `from_fake` keeps the leaving fiber's fake
// stack (null when it never resumes).
void BeginSwitch(QdFiber *to, void **from_fake) {
#ifdef QD_FIBER_ASAN
  __sanitizer_start_switch_fiber(from_fake, to->stack_bottom, to->stack_size);
#else
  (void)to;
  (void)from_fake;
#endif
}

void EndSwitch(void *fake, QdFiber *previous) {
#ifdef QD_FIBER_ASAN
  const void *bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(fake, &bottom, &size);
  // The thread's own fiber learns its stack from the first switch back to it.
  if (previous != nullptr && previous->mapping == nullptr && previous->stack_bottom == nullptr) {
    previous->stack_bottom = bottom;
    previous->stack_size = size;
  }
#else
  (void)fake;
  (void)previous;
#endif
}

// The trampoline makecontext starts; it receives the fiber's address as two 32-bit halves,
// since makecontext passes int arguments only.
void FiberStart(unsigned int high, unsigned int low) {
  QdFiber *self = reinterpret_cast<QdFiber *>((static_cast<uintptr_t>(high) << 32) | low);
  EndSwitch(nullptr, tPreviousFiber);
  self->entry(self->argument);
  // Entries switch away for good; reaching here is a programming error.
  __builtin_trap();
}

}  // namespace

QdFiber *QdFiberConvertThread() {
  QdFiber *fiber = new (std::nothrow) QdFiber;
  if (fiber == nullptr) return nullptr;
  tCurrentFiber = fiber;
  return fiber;
}

QdFiber *QdFiberCreate(size_t reserve, QdFiberEntry entry, void *argument) {
  const size_t page = PageSize();
  if (reserve == 0 || reserve > SIZE_MAX - 2 * page) return nullptr;
  const size_t stack_size = (reserve + page - 1) / page * page;
  const size_t mapping_size = stack_size + page;
  void *mapping = mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  // Stacks grow down: the lowest page is the guard.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, mapping_size);
    return nullptr;
  }
  QdFiber *fiber = new (std::nothrow) QdFiber;
  if (fiber == nullptr || getcontext(&fiber->context) != 0) {
    delete fiber;
    munmap(mapping, mapping_size);
    return nullptr;
  }
  fiber->mapping = mapping;
  fiber->mapping_size = mapping_size;
  fiber->stack_bottom = static_cast<char *>(mapping) + page;
  fiber->stack_size = stack_size;
  fiber->entry = entry;
  fiber->argument = argument;
  fiber->context.uc_stack.ss_sp = const_cast<void *>(fiber->stack_bottom);
  fiber->context.uc_stack.ss_size = stack_size;
  fiber->context.uc_link = nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(fiber);
  makecontext(&fiber->context, reinterpret_cast<void (*)()>(FiberStart), 2,
              static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));
  return fiber;
}

void QdFiberSwitch(QdFiber *to) {
  QdFiber *from = tCurrentFiber;
  if (to == from) return;
  void *fake = nullptr;
  BeginSwitch(to, &fake);
  tPreviousFiber = from;
  tCurrentFiber = to;
  swapcontext(&from->context, &to->context);
  EndSwitch(fake, tPreviousFiber);
}

void QdFiberExitTo(QdFiber *to) {
  QdFiber *from = tCurrentFiber;
  BeginSwitch(to, nullptr);
  tPreviousFiber = from;
  tCurrentFiber = to;
  swapcontext(&from->context, &to->context);
  __builtin_trap();
}

void QdFiberDelete(QdFiber *fiber) {
  if (fiber == nullptr) return;
  if (fiber->mapping != nullptr) munmap(fiber->mapping, fiber->mapping_size);
  if (tCurrentFiber == fiber) tCurrentFiber = nullptr;
  delete fiber;
}
