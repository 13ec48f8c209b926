// Bidirectional text: embedding levels of a whole string taken as one paragraph (explicit
// embeddings, overrides and isolates, then the weak, neutral and implicit rules over each run
// of equal level) and the first-strong test. Bracket pairs and the line-level rules are left to
// the callers, which reorder by the levels themselves.
#include "foundation/api/bidi.h"

#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/unicode.h"
#include "foundation/string.h"

namespace {

constexpr uint32_t kQdBidiClassProperty = 57;

// Bidi classes, numbered as the Bidi_Class property numbers them.
enum : uint8_t {
  kL = 0,
  kR = 1,
  kEN = 2,
  kES = 3,
  kET = 4,
  kAN = 5,
  kCS = 6,
  kB = 7,
  kS = 8,
  kWS = 9,
  kON = 10,
  kLRE = 11,
  kLRO = 12,
  kAL = 13,
  kRLE = 14,
  kRLO = 15,
  kPDF = 16,
  kNSM = 17,
  kBN = 18,
  kFSI = 19,
  kLRI = 20,
  kRLI = 21,
  kPDI = 22,
};

// The deepest embedding level an explicit push may reach.
constexpr uint8_t kQdBidiMaxDepth = 125;
constexpr int kQdBidiStackSize = 256;

enum : int32_t { kOverrideNeutral = 0, kOverrideLeftToRight = 1, kOverrideRightToLeft = 2 };

struct StatusEntry {
  uint8_t level;
  int32_t override_status;
  bool isolate;
};

inline bool IsIsolateControl(uint8_t type) {
  return type == kLRI || type == kRLI || type == kFSI || type == kPDI;
}

inline bool IsNeutralOrIsolate(uint8_t type) {
  return type == kB || type == kS || type == kWS || type == kON || IsIsolateControl(type);
}

inline uint8_t DirectionOfLevel(uint8_t level) {
  return (level & 1) != 0 ? kR : kL;
}

// The first-strong rule: true when the first strong class, passing over isolated runs, is R or
// AL. `next` gives the classes in order and false after the last.
template <typename Next>
bool FirstStrongIsRtlOf(Next next) {
  uint32_t open_isolates = 0;
  int32_t type;
  while (next(&type)) {
    if (type == kLRI || type == kRLI) {
      ++open_isolates;
    } else if (type == kPDI) {
      if (open_isolates > 0) --open_isolates;
    } else if (open_isolates == 0) {
      if (type == kL) return false;
      if (type == kR || type == kAL) return true;
    }
  }
  return false;
}

// Over bidi classes, one per code unit.
bool FirstStrongIsRtl(const uint8_t *classes, uint32_t count, uint32_t start) {
  return FirstStrongIsRtlOf([&](int32_t *r_type) {
    if (start >= count) return false;
    *r_type = classes[start++];
    return true;
  });
}

// Explicit levels and directions: fills levels and rewrites types (overrides, and BN for the
// embedding and override controls).
void ResolveExplicit(const uint8_t *classes, uint32_t count, uint8_t paragraph_level,
                     uint8_t *types, uint8_t *levels) {
  StatusEntry stack[kQdBidiStackSize];
  int depth = 1;
  stack[0] = {paragraph_level, kOverrideNeutral, false};
  uint32_t overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;

  for (uint32_t i = 0; i < count; ++i) {
    uint8_t type = classes[i];
    const StatusEntry &top = stack[depth - 1];
    switch (type) {
      case kRLE:
      case kLRE:
      case kRLO:
      case kLRO: {
        bool rtl = type == kRLE || type == kRLO;
        uint8_t level = rtl ? uint8_t((top.level + 1) | 1) : uint8_t((top.level + 2) & ~1);
        if (level <= kQdBidiMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0) {
          int32_t override_status = type == kRLO   ? kOverrideRightToLeft
                                    : type == kLRO ? kOverrideLeftToRight
                                                   : kOverrideNeutral;
          stack[depth++] = {level, override_status, false};
        } else if (overflow_isolates == 0) {
          ++overflow_embeddings;
        }
        types[i] = kBN;
        levels[i] = stack[depth - 1].level;
        break;
      }
      case kRLI:
      case kLRI:
      case kFSI: {
        // The initiator stands at the outer level, under the outer override.
        levels[i] = top.level;
        if (top.override_status != kOverrideNeutral)
          types[i] = top.override_status == kOverrideRightToLeft ? kR : kL;
        bool rtl = type == kRLI || (type == kFSI && FirstStrongIsRtl(classes, count, i));
        uint8_t level = rtl ? uint8_t((top.level + 1) | 1) : uint8_t((top.level + 2) & ~1);
        if (level <= kQdBidiMaxDepth && overflow_isolates == 0 && overflow_embeddings == 0) {
          ++valid_isolates;
          stack[depth++] = {level, kOverrideNeutral, true};
        } else {
          ++overflow_isolates;
        }
        break;
      }
      case kPDI:
        if (overflow_isolates > 0) {
          --overflow_isolates;
        } else if (valid_isolates > 0) {
          overflow_embeddings = 0;
          while (!stack[depth - 1].isolate) --depth;
          --depth;
          --valid_isolates;
        }
        levels[i] = stack[depth - 1].level;
        if (stack[depth - 1].override_status != kOverrideNeutral)
          types[i] = stack[depth - 1].override_status == kOverrideRightToLeft ? kR : kL;
        break;
      case kPDF:
        // Inside an overflowed isolate a PDF matches nothing.
        if (overflow_isolates == 0 && overflow_embeddings > 0) {
          --overflow_embeddings;
        } else if (overflow_isolates == 0 && !top.isolate && depth >= 2) {
          --depth;
        }
        types[i] = kBN;
        levels[i] = stack[depth - 1].level;
        break;
      case kBN:
        levels[i] = top.level;
        break;
      default:
        levels[i] = top.level;
        if (top.override_status != kOverrideNeutral)
          types[i] = top.override_status == kOverrideRightToLeft ? kR : kL;
        break;
    }
  }
}

// The weak, neutral and implicit rules over one run of equal level. `seq` lists the n code
// units of the run other than BN, which every rule steps over.
void ResolveRun(const uint32_t *seq, size_t n, uint8_t level, uint8_t *types, uint8_t *levels) {
  if (n == 0) return;
  const uint8_t sos = DirectionOfLevel(level), eos = sos;
  auto type = [&](size_t k) -> uint8_t & { return types[seq[k]]; };

  // W1: non-spacing marks take the class before them.
  uint8_t previous = sos;
  for (size_t k = 0; k < n; ++k) {
    if (type(k) == kNSM) type(k) = IsIsolateControl(previous) ? uint8_t(kON) : previous;
    previous = type(k);
  }
  // W2: European numbers after Arabic letters become Arabic numbers. W3: AL becomes R.
  uint8_t last_strong = sos;
  for (size_t k = 0; k < n; ++k) {
    uint8_t t = type(k);
    if (t == kL || t == kR || t == kAL)
      last_strong = t;
    else if (t == kEN && last_strong == kAL)
      type(k) = kAN;
  }
  for (size_t k = 0; k < n; ++k)
    if (type(k) == kAL) type(k) = kR;
  // W4: one separator between two numbers of one kind joins them.
  for (size_t k = 1; k + 1 < n; ++k) {
    uint8_t before = type(k - 1), after = type(k + 1);
    if (type(k) == kES && before == kEN && after == kEN)
      type(k) = kEN;
    else if (type(k) == kCS && before == after && (before == kEN || before == kAN))
      type(k) = before;
  }
  // W5: terminators next to a European number join it.
  for (size_t k = 0; k < n;) {
    if (type(k) != kET) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < n && type(end) == kET) ++end;
    bool joins = (k > 0 && type(k - 1) == kEN) || (end < n && type(end) == kEN);
    if (joins)
      for (size_t j = k; j < end; ++j) type(j) = kEN;
    k = end;
  }
  // W6: the remaining separators and terminators are neutral.
  for (size_t k = 0; k < n; ++k) {
    uint8_t t = type(k);
    if (t == kES || t == kET || t == kCS) type(k) = kON;
  }
  // W7: European numbers in left-to-right context are L.
  last_strong = sos;
  for (size_t k = 0; k < n; ++k) {
    uint8_t t = type(k);
    if (t == kL || t == kR)
      last_strong = t;
    else if (t == kEN && last_strong == kL)
      type(k) = kL;
  }
  // N1 and N2: neutrals between two agreeing directions take it, the others the run's own.
  auto strong_direction = [](uint8_t t) -> uint8_t { return t == kL ? kL : kR; };
  for (size_t k = 0; k < n;) {
    if (!IsNeutralOrIsolate(type(k))) {
      ++k;
      continue;
    }
    size_t end = k;
    while (end < n && IsNeutralOrIsolate(type(end))) ++end;
    uint8_t before = k == 0 ? sos : strong_direction(type(k - 1));
    uint8_t after = end == n ? eos : strong_direction(type(end));
    uint8_t resolved = before == after ? before : DirectionOfLevel(level);
    for (size_t j = k; j < end; ++j) type(j) = resolved;
    k = end;
  }
  // I1 and I2.
  for (size_t k = 0; k < n; ++k) {
    uint8_t t = type(k);
    uint8_t &unit_level = levels[seq[k]];
    if ((unit_level & 1) == 0) {
      if (t == kR)
        unit_level += 1;
      else if (t == kAN || t == kEN)
        unit_level += 2;
    } else if (t == kL || t == kEN || t == kAN) {
      unit_level += 1;
    }
  }
}

// `seq` has room for count indices.
void ResolveImplicit(uint32_t count, uint8_t *types, uint8_t *levels, uint32_t *seq) {
  // A run's extent is read from the explicit levels before its rules raise them.
  for (uint32_t start = 0; start < count;) {
    uint8_t level = levels[start];
    uint32_t end = start;
    size_t n = 0;
    while (end < count && levels[end] == level) {
      if (types[end] != kBN) seq[n++] = end;
      ++end;
    }
    ResolveRun(seq, n, level, types, levels);
    start = end;
  }
}

// The bidi class of every code unit of a UTF-16 text, in a new buffer.
bool CreateClasses(const char16_t *units, uint32_t count, uint8_t **r_classes) {
  void *block = nullptr;
  if (!QdMemoryAllocate(count, &block)) return false;
  uint8_t *classes = static_cast<uint8_t *>(block);
  if (!QdUnicodeGetPropertyRun(units, count, kQdBidiClassProperty, kQdUnicodePropertyKindUInt8,
                               classes)) {
    QdMemoryDeallocate(classes);
    return false;
  }
  *r_classes = classes;
  return true;
}

}  // namespace

extern "C" {

bool QdBidiFirstStrongIsRtl(QdStringRef string, uint32_t start) {
  // No native character is right-to-left or an isolate (a test checks each against ICU), so
  // native text, such as the window titles a start-up sets, is answered without ICU.
  if (QdStringIsNative(string)) return false;
  uint32_t length = QdStringGetLength(string);
  return FirstStrongIsRtlOf([&](int32_t *r_type) {
    if (start >= length) return false;
    uint32_t codepoint = QdStringGetCodepointAtIndex(string, start);
    start += codepoint > 0xFFFF ? 2 : 1;
    *r_type = QdUnicodeGetIntegerProperty(int32_t(codepoint), kQdBidiClassProperty);
    return true;
  });
}

bool QdBidiComputeLevels(QdStringRef string, int32_t paragraph_level, uint8_t **r_levels,
                         uint32_t *r_count) {
  uint32_t count = QdStringGetLength(string);
  if (count == 0) {
    *r_levels = nullptr;
    *r_count = 0;
    return true;
  }

  // Native text is widened for the property run.
  __QdString *direct = QdStringGetDirect(string);
  char16_t *widened = nullptr;
  const char16_t *units = direct->units;
  if (!QdStringIsUnicodeRecord(direct)) {
    void *block = nullptr;
    if (!QdMemoryAllocate(size_t(count) * sizeof(char16_t), &block)) return false;
    widened = static_cast<char16_t *>(block);
    QdStringGetChars(string, kQdRangeAll, widened);
    units = widened;
  }

  uint8_t *classes = nullptr;
  void *types_block = nullptr, *seq_block = nullptr, *levels_block = nullptr;
  bool made = CreateClasses(units, count, &classes);
  QdMemoryDeallocate(widened);
  if (made && !QdMemoryAllocateCopy(classes, count, &types_block)) made = false;
  if (made && !QdMemoryAllocate(size_t(count) * sizeof(uint32_t), &seq_block)) made = false;
  if (made && !QdMemoryAllocate(count, &levels_block)) made = false;
  if (!made) {
    QdMemoryDeallocate(classes);
    QdMemoryDeallocate(types_block);
    QdMemoryDeallocate(seq_block);
    return false;
  }
  uint8_t *types = static_cast<uint8_t *>(types_block);
  uint32_t *seq = static_cast<uint32_t *>(seq_block);
  uint8_t *levels = static_cast<uint8_t *>(levels_block);

  uint8_t level;
  if (paragraph_level == 0 || paragraph_level == 1)
    level = uint8_t(paragraph_level);
  else
    level = FirstStrongIsRtl(classes, count, 0) ? 1 : 0;

  ResolveExplicit(classes, count, level, types, levels);
  ResolveImplicit(count, types, levels, seq);

  QdMemoryDeallocate(classes);
  QdMemoryDeallocate(types);
  QdMemoryDeallocate(seq);
  *r_levels = levels;
  *r_count = count;
  return true;
}

}  // extern "C"
