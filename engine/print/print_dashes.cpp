// Folding a dash offset into the dash list.
#include "engine/print/print_dashes.h"

std::vector<double> QdPrintDashesFromOffset(const uint8_t *lengths, uint32_t count,
                                            uint32_t offset) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) total += lengths[i];
  std::vector<double> out;
  // All zero: a solid line.
  if (total == 0) return out;
  // Whole rounds of the pattern change nothing; an odd count repeats once more to pair up.
  uint64_t period = count % 2 == 0 ? total : 2 * total;
  uint64_t left = offset % period;
  uint32_t index = 0;
  while (left >= lengths[index % count]) {
    left -= lengths[index % count];
    index++;
  }
  // Ending inside a gap, the pattern starts with an empty dash.
  if (index % 2 == 1) out.push_back(0);
  out.push_back(double(lengths[index % count] - left));
  uint32_t steps = count % 2 == 0 ? count : 2 * count;
  for (uint32_t k = 1; k < steps; ++k) out.push_back(lengths[(index + k) % count]);
  if (left != 0) out.push_back(double(left));
  return out;
}
