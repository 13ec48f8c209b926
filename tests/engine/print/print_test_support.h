// What the printing tests share: the output of a shell command (the poppler tools) and a page
// of a PDF as pixels.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

inline std::string RunCommand(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The page count pdfinfo reports, or -1.
inline int PdfPageCount(const std::string &info) {
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : atoi(info.c_str() + at + 6);
}

// Page 1 of a PDF at 72 dpi, as packed red, green and blue bytes.
struct PagePixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Through poppler's own renderer, which leaves page-1.ppm in the folder.
inline PagePixels RenderPageWithPoppler(const std::string &path, const std::string &folder) {
  RunCommand("pdftoppm -r 72 -f 1 -l 1 '" + path + "' '" + folder + "/page'");
  std::ifstream ppm(folder + "/page-1.ppm", std::ios::binary);
  std::string magic;
  PagePixels page;
  int depth = 0;
  ppm >> magic >> page.width >> page.height >> depth;
  ppm.get();
  EXPECT_EQ(magic, "P6");
  page.rgb.resize(size_t(page.width) * page.height * 3);
  ppm.read(reinterpret_cast<char *>(page.rgb.data()), std::streamsize(page.rgb.size()));
  return page;
}
