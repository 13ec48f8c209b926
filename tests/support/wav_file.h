// Writes small WAV files for the tests and benchmarks that play sound: mono, 16-bit PCM.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

// A tone of the length at the sample rate; false when the file cannot be written.
inline bool QdTestWriteWav(const std::string &path, uint32_t rate, uint32_t milliseconds) {
  const uint32_t samples = uint32_t(uint64_t(rate) * milliseconds / 1000), bytes = samples * 2;
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, file); };
  fwrite("RIFF", 1, 4, file);
  u32(36 + bytes);
  fwrite("WAVEfmt ", 1, 8, file);
  u32(16);
  u16(1);  // PCM
  u16(1);  // channels
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  fwrite("data", 1, 4, file);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i / 8) % 2 ? 1000 : -1000));
  return fclose(file) == 0;
}
