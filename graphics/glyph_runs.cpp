// Laying text out into glyph runs: ICU's bidi algorithm splits the text into level runs, each
// is split into items of one script, each item's clusters choose their faces from the fallback
// list, and the pieces of one face are shaped by HarfBuzz at the layout height and placed into
// runs of one face and level, which are finally reported in visual order.
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/glyph_fonts.h"

namespace {

struct Run {
  QdGGlyphFont *font;
  uint8_t level;
  std::vector<char16_t> characters;
  std::vector<uint32_t> clusters;
  // In visual order, in layout units.
  std::vector<uint32_t> glyphs;
  std::vector<int32_t> advances;
  std::vector<int32_t> xOffsets, yOffsets;
};

struct Layout {
  const char16_t *text;
  uint32_t count;
  QdGFallbackList *fallback;
  std::vector<Run> runs;
};

bool IsRightToLeft(uint8_t level) {
  return (level & 1) != 0;
}

// Adds the shaped piece [start, end) to the last run when it has the same face and level, else
// to a new one. Right to left, the piece's glyphs go in front of the run's, so the run stays in
// visual order as pieces are added in logical order.
void Place(Layout &layout, uint32_t start, uint32_t end, QdGGlyphFont *font, uint8_t level,
           hb_buffer_t *buffer) {
  if (layout.runs.empty() || layout.runs.back().font != font || layout.runs.back().level != level)
    layout.runs.push_back(Run{font, level, {}, {}, {}, {}, {}, {}});
  Run &run = layout.runs.back();
  unsigned int count = 0;
  const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  bool rtl = IsRightToLeft(level);
  uint32_t base = rtl ? 0 : uint32_t(run.glyphs.size());
  if (rtl)
    for (uint32_t &c : run.clusters) c += count;
  // A character's glyph is the first of its cluster in logical order: left to right the
  // lowest index, right to left the highest.
  constexpr uint32_t kUnset = UINT32_MAX;
  std::vector<uint32_t> map(end - start, kUnset);
  for (unsigned int g = 0; g < count; g++) {
    uint32_t c = infos[g].cluster - start;
    if (c >= map.size()) continue;
    if (map[c] == kUnset || (rtl ? g > map[c] : g < map[c])) map[c] = g;
  }
  for (size_t i = 0; i < map.size(); i++) {
    if (map[i] == kUnset) map[i] = i > 0 ? map[i - 1] - base : 0;
    map[i] += base;
  }
  auto at = [&](auto &v) { return rtl ? v.begin() : v.end(); };
  std::vector<uint32_t> ids(count);
  std::vector<int32_t> advances(count), dx(count), dy(count);
  for (unsigned int g = 0; g < count; g++) {
    ids[g] = infos[g].codepoint;
    advances[g] = positions[g].x_advance;
    dx[g] = positions[g].x_offset;
    dy[g] = positions[g].y_offset;
  }
  run.glyphs.insert(at(run.glyphs), ids.begin(), ids.end());
  run.advances.insert(at(run.advances), advances.begin(), advances.end());
  run.xOffsets.insert(at(run.xOffsets), dx.begin(), dx.end());
  run.yOffsets.insert(at(run.yOffsets), dy.begin(), dy.end());
  run.characters.insert(run.characters.end(), layout.text + start, layout.text + end);
  run.clusters.insert(run.clusters.end(), map.begin(), map.end());
}

bool Shape(Layout &layout, uint32_t start, uint32_t end, QdGFallbackCandidate *candidate,
           uint8_t level, UScriptCode script) {
  QdGGlyphFont *font = QdGFallbackCandidateGetFont(candidate);
  // A face whose file cannot be read leaves the piece to the requested face.
  if (font == nullptr) font = QdGFallbackCandidateGetFont(&layout.fallback->candidates[0]);
  if (font == nullptr) return false;
  hb_buffer_t *buffer = hb_buffer_create();
  if (!hb_buffer_allocation_successful(buffer)) return false;
  // The whole text goes in as context, so that joining and contextual forms see the
  // neighbours of the piece.
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(layout.text), int(layout.count),
                      start, int(end - start));
  hb_buffer_set_direction(buffer, IsRightToLeft(level) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_UNKNOWN)
    hb_buffer_set_script(buffer, hb_script_from_string(uscript_getShortName(script), -1));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font->shaper, buffer, nullptr, 0);
  bool shaped = hb_buffer_allocation_successful(buffer);
  if (shaped) Place(layout, start, end, font, level, buffer);
  hb_buffer_destroy(buffer);
  return shaped;
}

// Splits the item [start, end) into clusters; each takes the first face of the fallback list
// that has its characters (the requested face when none has), and runs of clusters with one
// face are shaped together.
bool LayItem(Layout &layout, uint32_t start, uint32_t end, uint8_t level, UScriptCode script) {
  UErrorCode error = U_ZERO_ERROR;
  UBreakIterator *breaks =
      ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(layout.text + start),
                int32_t(end - start), &error);
  if (U_FAILURE(error)) return false;
  std::vector<QdGFallbackCandidate> &candidates = layout.fallback->candidates;
  QdGFallbackCandidate *piece_face = nullptr;
  uint32_t piece_start = start;
  bool laid = true;
  for (int32_t from = ubrk_first(breaks), to = ubrk_next(breaks); to != UBRK_DONE && laid;
       from = to, to = ubrk_next(breaks)) {
    QdGFallbackCandidate *face = &candidates[0];
    for (QdGFallbackCandidate &candidate : candidates) {
      if (QdGFallbackCandidateCovers(candidate, layout.text, start + from, start + to)) {
        face = &candidate;
        break;
      }
    }
    if (piece_face != nullptr && face != piece_face) {
      laid = Shape(layout, piece_start, start + from, piece_face, level, script);
      piece_start = start + from;
    }
    piece_face = face;
  }
  ubrk_close(breaks);
  if (laid && piece_face != nullptr)
    laid = Shape(layout, piece_start, end, piece_face, level, script);
  return laid;
}

// Splits the level run [start, end) into items of one script; characters common to scripts
// (spaces, digits, punctuation) and combining marks join the script around them.
bool LayLevelRun(Layout &layout, uint32_t start, uint32_t end, uint8_t level) {
  const UChar *units = reinterpret_cast<const UChar *>(layout.text);
  UScriptCode current = USCRIPT_COMMON;
  uint32_t item_start = start, i = start;
  while (i < end) {
    uint32_t at = i;
    UChar32 c;
    U16_NEXT(units, i, end, c);
    UErrorCode error = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(c, &error);
    if (U_FAILURE(error) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
    if (current == USCRIPT_COMMON) {
      current = script;
    } else if (script != current) {
      if (!LayItem(layout, item_start, at, level, current)) return false;
      item_start = at;
      current = script;
    }
  }
  return LayItem(layout, item_start, end, level, current);
}

bool Report(const Layout &layout, const QdGFont &font, QdGGlyphRunCallback callback,
            void *context) {
  size_t count = layout.runs.size();
  std::vector<UBiDiLevel> levels(count);
  std::vector<int32_t> order(count);
  for (size_t i = 0; i < count; i++) levels[i] = layout.runs[i].level;
  if (count != 0) ubidi_reorderVisual(levels.data(), int32_t(count), order.data());
  double scale = double(font.size) / (kQdGLayoutHeight * kQdGLayoutUnitsPerPixel);
  // The pen runs on across the runs, in layout units.
  int64_t pen = 0;
  std::vector<QdGPositionedGlyph> glyphs;
  std::vector<double> advances;
  for (size_t v = 0; v < count; v++) {
    const Run &run = layout.runs[size_t(order[v])];
    size_t n = run.glyphs.size();
    glyphs.resize(n);
    advances.resize(n);
    for (size_t g = 0; g < n; g++) {
      // HarfBuzz offsets point up; the engine's y points down.
      glyphs[g] = {run.glyphs[g], double(pen + run.xOffsets[g]) * scale,
                   -double(run.yOffsets[g]) * scale};
      advances[g] = double(run.advances[g]) * scale;
      pen += run.advances[g];
    }
    QdGGlyphRun reported = {run.characters.data(),
                            run.clusters.data(),
                            uint32_t(run.characters.size()),
                            glyphs.data(),
                            advances.data(),
                            uint32_t(n),
                            run.level,
                            run.font};
    if (!callback(context, &reported)) return false;
  }
  return true;
}

}  // namespace

bool QdGTextLayout(const char16_t *text, uint32_t length, const QdGFont &font,
                   QdGGlyphRunCallback callback, void *context) {
  QdGFallbackList *fallback = QdGFallbackListForFont(font);
  if (fallback == nullptr || callback == nullptr) return false;
  uint32_t count = text != nullptr ? length / 2 : 0;
  if (count == 0) return true;
  Layout layout = {text, count, fallback, {}};
  UErrorCode error = U_ZERO_ERROR;
  UBiDi *bidi = ubidi_openSized(int32_t(count), 0, &error);
  ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text), int32_t(count), UBIDI_LTR, nullptr,
                &error);
  bool laid = U_SUCCESS(error);
  for (int32_t at = 0; laid && at < int32_t(count);) {
    int32_t limit;
    UBiDiLevel level;
    ubidi_getLogicalRun(bidi, at, &limit, &level);
    laid = LayLevelRun(layout, uint32_t(at), uint32_t(limit), level);
    at = limit;
  }
  ubidi_close(bidi);
  return laid && Report(layout, font, callback, context);
}
