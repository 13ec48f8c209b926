// Marking memory that a pool holds but has not handed out, so that AddressSanitizer reports a
// use of it as it would a use of freed heap memory. Without the sanitizer the marks cost
// nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QD_MEMORY_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QD_MEMORY_POISONING 1
#endif
#endif

#ifdef QD_MEMORY_POISONING
#include <sanitizer/asan_interface.h>
#define QD_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define QD_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define QD_POISON(block, size) ((void)(block), (void)(size))
#define QD_UNPOISON(block, size) ((void)(block), (void)(size))
#endif
