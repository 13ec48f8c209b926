// What the printing tests share: the output of a shell command (the poppler tools).
#pragma once

#include <stdio.h>

#include <stdlib.h>

#include <string>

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
