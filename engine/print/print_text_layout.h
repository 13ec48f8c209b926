// Glyph runs of a text for the PDF writer: the text shaped into runs of one font each, every
// glyph knowing the UTF-16 unit of its run where its cluster starts, and every run carrying its
// UTF-8 text with one cluster value per byte, so the writer can keep the text behind the glyphs.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/print/print_library.h"

class QdFont;

struct QdPrintGlyphRun {
  void *font;  // the run's Cairo scaled font, owned by the layout
  double size;
  std::vector<QdPrintGlyph> glyphs;
  std::string text;                // UTF-8
  std::vector<uint32_t> clusters;  // one per byte of text
};

class QdPrintTextLayout {
 public:
  QdPrintTextLayout() = default;
  QdPrintTextLayout(const QdPrintTextLayout &) = delete;
  QdPrintTextLayout &operator=(const QdPrintTextLayout &) = delete;
  ~QdPrintTextLayout();

  // Lays the text out in the font's face (family, weight, slant and size; without a font the
  // default face at 12 points), one run per face and direction in visual order, each run's
  // glyphs in the order of its text.
  bool layOut(const char16_t *text, uint32_t length, QdFont *font);
  const std::vector<QdPrintGlyphRun> &getRuns() const { return runs; }

 private:
  void clear();
  std::vector<QdPrintGlyphRun> runs;
};

// The UTF-8 form of the UTF-16 text and, per byte, the cluster its character belongs to: the
// largest of the sorted cluster starts (UTF-16 units) at or before the character.
void QdPrintClustersForText(const char16_t *text, uint32_t length,
                            const std::vector<uint32_t> &clusterStarts, std::string *r_text,
                            std::vector<uint32_t> *r_clusters);
