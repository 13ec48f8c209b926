// The faces of text layout and the fallback lists of requested fonts. A list is what fontconfig
// sorts for the family, weight and slant (the private collection's fonts first when the family
// is one of them, then the system's); a face is a HarfBuzz font over its file, made once and
// shared by every size.
#include <cairo-ft.h>
#include <string.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <map>
#include <memory>
#include <utility>

#include "graphics/glyph_fonts.h"
#include "graphics/text_layout.h"

namespace {

// Owns the faces, keyed by file path and face index, and the lists, keyed by ListKey. Candidates
// in the lists point at faces in the first map without owning them; the unique_ptrs keep those
// addresses fixed as the maps grow. Deleting the cache frees only the records, so DestroyList and
// DestroyFont must first release what they hold from the libraries.
struct GlyphFontCache {
  std::map<std::pair<std::string, uint32_t>, std::unique_ptr<QdGGlyphFont>> fonts;
  std::map<std::string, std::unique_ptr<QdGFallbackList>> lists;
};

GlyphFontCache *gGlyphFonts = nullptr;

GlyphFontCache &Cache() {
  if (gGlyphFonts == nullptr) gGlyphFonts = new GlyphFontCache;
  return *gGlyphFonts;
}

// Drops the HarfBuzz and cairo references only; the record itself belongs to the cache's map.
void DestroyFont(QdGGlyphFont *font) {
  hb_font_destroy(font->shaper);
  if (font->cairoFace != nullptr) cairo_font_face_destroy(font->cairoFace);
}

// Each candidate's charset is borrowed from its pattern and goes with it. Its font is left alone,
// because other lists may share it.
void DestroyList(QdGFallbackList *list) {
  for (QdGFallbackCandidate &candidate : list->candidates) FcPatternDestroy(candidate.pattern);
}

// Family Sans at weight 700 in italic gives "Sans", a zero byte and "700i". A C string cannot
// contain the zero byte, so digits ending a family name never run into the weight. The size is
// left out, which lets one list serve every size.
std::string ListKey(const QdGFontDescriptor &d) {
  std::string key = d.family != nullptr ? d.family : "";
  key += '\0';
  key += std::to_string(d.weight) + (d.italic ? "i" : d.oblique ? "o" : "r");
  return key;
}

FcPattern *CreatePattern(const QdGFontDescriptor &d) {
  FcPattern *pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  if (d.family != nullptr)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(d.family));
  // Zero means unspecified and becomes 400; other values are held to 100 through 1000, so 50 gives
  // 100 and 1200 gives 1000.
  int weight = d.weight == 0 ? 400 : d.weight < 100 ? 100 : d.weight > 1000 ? 1000 : d.weight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT,
                      d.italic    ? FC_SLANT_ITALIC
                      : d.oblique ? FC_SLANT_OBLIQUE
                                  : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  return pattern;
}

// The index is compared as well as the path because one collection file can hold several faces.
bool HasCandidate(const QdGFallbackList &list, const FcChar8 *file, int index) {
  for (const QdGFallbackCandidate &c : list.candidates) {
    FcChar8 *other;
    int other_index = 0;
    if (FcPatternGetString(c.pattern, FC_FILE, 0, &other) == FcResultMatch &&
        FcPatternGetInteger(c.pattern, FC_INDEX, 0, &other_index) == FcResultMatch &&
        other_index == index &&
        strcmp(reinterpret_cast<const char *>(file), reinterpret_cast<const char *>(other)) == 0)
      return true;
  }
  return false;
}

// Appends the faces fontconfig sorts for the descriptor in the configuration, best first.
void AppendSorted(FcConfig *config, const QdGFontDescriptor &d, QdGFallbackList *list) {
  FcPattern *pattern = CreatePattern(d);
  if (pattern == nullptr) return;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // FcTrue trims the result: faces that add no characters to those sorted before them are left
  // out.
  FcFontSet *set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  for (int i = 0; set != nullptr && i < set->nfont; i++) {
    // Preparing makes a new pattern that does not depend on the set, so the set can be destroyed
    // below while the list keeps the patterns.
    FcPattern *prepared = FcFontRenderPrepare(config, pattern, set->fonts[i]);
    if (prepared == nullptr) continue;
    FcChar8 *file;
    int index = 0;
    FcPatternGetInteger(prepared, FC_INDEX, 0, &index);
    // A face already in the list keeps its earlier, better place. This matters in the second pass,
    // where the system's fonts may repeat faces that the first pass added.
    if (FcPatternGetString(prepared, FC_FILE, 0, &file) != FcResultMatch ||
        HasCandidate(*list, file, index)) {
      FcPatternDestroy(prepared);
      continue;
    }
    FcCharSet *charset = nullptr;
    if (FcPatternGetCharSet(prepared, FC_CHARSET, 0, &charset) != FcResultMatch) charset = nullptr;
    list->candidates.push_back({prepared, charset, nullptr});
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
}

// Characters drawn by no glyph of their own (joiners, variation selectors, controls) do not
// decide which face a cluster needs.
bool NeedsGlyph(UChar32 c) {
  // The joiner U+200D fails the first test and a line feed the second, while an ordinary space
  // still needs a glyph.
  return !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
         u_charType(c) != U_CONTROL_CHAR;
}

QdGGlyphFont *CreateFont(const char *file, uint32_t index, const char *family) {
  hb_blob_t *blob = hb_blob_create_from_file(file);
  hb_face_t *face = hb_face_create(blob, index);
  // The face holds its own reference to the blob, and the font below holds one to the face, so
  // dropping the local ones here leaves the data alive until the shaper is destroyed.
  hb_blob_destroy(blob);
  // HarfBuzz answers an unreadable file with an empty object rather than null, so a glyph count of
  // zero is the sign of failure.
  bool readable = hb_face_get_glyph_count(face) > 0;
  hb_font_t *shaper = readable ? hb_font_create(face) : nullptr;
  hb_face_destroy(face);
  if (shaper == nullptr) return nullptr;
  // 256 * 64 makes the em 16384 units. An advance of 8192 is half an em, reported as 8 pixels for
  // a font of size 16.
  int scale = kQdGLayoutHeight * kQdGLayoutUnitsPerPixel;
  hb_font_set_scale(shaper, scale, scale);
  QdGGlyphFont *font = new QdGGlyphFont;
  font->file = file;
  font->index = index;
  font->family = family != nullptr ? family : "";
  font->shaper = shaper;
  return font;
}

}  // namespace

// The cache owns the list returned, which stays valid until QdGTextLayoutFinalize.
QdGFallbackList *QdGFallbackListForFont(const QdGFont &font) {
  if (font.fid == nullptr) return nullptr;
  GlyphFontCache &cache = Cache();
  std::string key = ListKey(*font.fid);
  auto found = cache.lists.find(key);
  if (found != cache.lists.end()) return found->second.get();
  auto list = std::make_unique<QdGFallbackList>();
  FcConfig *config = QdGTextConfigForFamily(font.fid->family);
  AppendSorted(config, *font.fid, list.get());
  // A non-null configuration is a private collection, so the system's faces are appended after its
  // own. A null one has already been searched as the system's.
  if (config != nullptr) AppendSorted(nullptr, *font.fid, list.get());
  // An empty list is not stored, so the next request searches again. It also means that callers
  // can rely on a list having a first candidate.
  if (list->candidates.empty()) return nullptr;
  QdGFallbackList *result = list.get();
  cache.lists.emplace(key, std::move(list));
  return result;
}

// The range counts UTF-16 units with the end exclusive, and a surrogate pair is read as one
// character. A cluster of e and U+0301 needs both in the charset; one made only of characters that
// need no glyph is covered by any face that has a charset.
bool QdGFallbackCandidateCovers(const QdGFallbackCandidate &candidate, const char16_t *text,
                                uint32_t start, uint32_t end) {
  if (candidate.charset == nullptr) return false;
  const UChar *units = reinterpret_cast<const UChar *>(text);
  uint32_t i = start;
  while (i < end) {
    UChar32 c;
    U16_NEXT(units, i, end, c);
    if (NeedsGlyph(c) && !FcCharSetHasChar(candidate.charset, FcChar32(c))) return false;
  }
  return true;
}

// The candidate's own pointer is tried first, then the shared map, so candidates of different
// lists that name the same file and index get one font.
QdGGlyphFont *QdGFallbackCandidateGetFont(QdGFallbackCandidate *candidate) {
  if (candidate->font != nullptr) return candidate->font;
  FcChar8 *file, *family = nullptr;
  int index = 0;
  if (FcPatternGetString(candidate->pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(candidate->pattern, FC_INDEX, 0, &index);
  FcPatternGetString(candidate->pattern, FC_FAMILY, 0, &family);
  GlyphFontCache &cache = Cache();
  auto key = std::make_pair(std::string(reinterpret_cast<const char *>(file)), uint32_t(index));
  auto found = cache.fonts.find(key);
  if (found == cache.fonts.end()) {
    QdGGlyphFont *font =
        CreateFont(key.first.c_str(), key.second, reinterpret_cast<const char *>(family));
    // Failure is not recorded in the candidate or the map, so a later call tries the file again.
    if (font == nullptr) return nullptr;
    found = cache.fonts.emplace(key, std::unique_ptr<QdGGlyphFont>(font)).first;
  }
  candidate->font = found->second.get();
  return candidate->font;
}

// Every list, face and cairo face borrowed from the cache is invalid afterwards, unless the caller
// took a cairo reference of its own. The widths are flushed before the early return, so they go
// even when no face was made. Later use builds a new cache.
void QdGTextLayoutFinalize() {
  QdGTextRunWidthCacheFlush();
  if (gGlyphFonts == nullptr) return;
  for (auto &entry : gGlyphFonts->lists) DestroyList(entry.second.get());
  for (auto &entry : gGlyphFonts->fonts) DestroyFont(entry.second.get());
  delete gGlyphFonts;
  gGlyphFonts = nullptr;
}

// The font keeps the reference, so the caller must not destroy the face returned. File and index
// are those the shaper was made from, so its glyph numbers mean the same glyphs to cairo.
cairo_font_face_t *QdGGlyphFontGetCairoFace(QdGGlyphFontRef font) {
  if (font == nullptr) return nullptr;
  if (font->cairoFace == nullptr) {
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(font->file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, int(font->index));
    cairo_font_face_t *face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    // Cairo reports failure through an object in an error state, not null. It is released and not
    // kept, so the next call tries again.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(face);
      return nullptr;
    }
    font->cairoFace = face;
  }
  return font->cairoFace;
}

// The font must not be null here or in the two getters below. The string belongs to the font and
// lasts as long as it does.
const char *QdGGlyphFontGetFile(QdGGlyphFontRef font) {
  return font->file.c_str();
}

uint32_t QdGGlyphFontGetFaceIndex(QdGGlyphFontRef font) {
  return font->index;
}

// Empty, not null, when the pattern the font was made from named no family.
const char *QdGGlyphFontGetFamily(QdGGlyphFontRef font) {
  return font->family.c_str();
}
