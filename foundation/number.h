// The number record: an integer or a real in one 64-bit payload, told apart by flag bit 0;
// flag bit 1 marks the shared numbers, which never change where they lie.
#pragma once

#include <locale.h>

#include "foundation/api/number.h"
#include "foundation/value.h"

constexpr uint32_t kQdNumberFlagIsReal = 0x01;
constexpr uint32_t kQdNumberFlagIsShared = 0x02;

struct __QdNumber : __QdValue {
  union {
    int32_t integer;
    double real;
  };
};

extern "C" {
// The C locale in which all number text is read, whatever the process locale is.
locale_t QdNumberCLocale(void);
}
