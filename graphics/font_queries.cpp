// What the installed and registered fonts offer a family: whether it has faces, the sizes it
// can be drawn at, the character set it stands for and a face's metrics, asked of fontconfig
// (the private collection when the family is one of its fonts, else the system's) and read
// with FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <math.h>

#include <algorithm>

#include <set>
#include <string>

#include "foundation/foundation.h"
#include "graphics/text_layout.h"

namespace {

// The faces of the family, with the properties asked for; null when none.
FcFontSet *ListFaces(const char *family, FcObjectSet *objects) {
  FcPattern *pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
  // FcFontList filters rather than matches, so a family that is not installed gives an empty set,
  // never a substitute face.
  FcFontSet *faces = FcFontList(QdGTextConfigForFamily(family), pattern, objects);
  FcPatternDestroy(pattern);
  // An empty set is folded into null, so a caller holding a non-null set may read fonts[0] without
  // checking the count.
  if (faces != nullptr && faces->nfont == 0) {
    FcFontSetDestroy(faces);
    return nullptr;
  }
  return faces;
}

struct CharsetLanguage {
  const char *language;
  uint32_t charset;
};

// The order is the priority when a face supports several of these languages: one with both ja and
// ko gives 128, because ja is tested first.
const CharsetLanguage kCharsetLanguages[] = {
    {"ja", 128}, {"zh-tw", 136}, {"ko", 129}, {"zh-cn", 134}, {"ar", 178},
    {"he", 177}, {"el", 161},    {"th", 222}, {"ru", 204},
};

// A face with both 'A' and 'z' is 0 before its languages are looked at, so a Japanese face that
// also has Latin letters gives 0, not 128. Only faces lacking one of the two letters, or carrying
// no character set, reach the table.
uint32_t CharsetOfFace(FcPattern *face) {
  FcCharSet *characters = nullptr;
  if (FcPatternGetCharSet(face, FC_CHARSET, 0, &characters) == FcResultMatch &&
      FcCharSetHasChar(characters, 'A') && FcCharSetHasChar(characters, 'z'))
    return 0;
  FcLangSet *languages = nullptr;
  if (FcPatternGetLangSet(face, FC_LANG, 0, &languages) != FcResultMatch) return 0;
  // Only an exact language match counts. A match that differs in territory alone is passed over,
  // which keeps zh-tw and zh-cn apart.
  for (const CharsetLanguage &row : kCharsetLanguages)
    if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8 *>(row.language)) == FcLangEqual)
      return row.charset;
  return 0;
}

}  // namespace

// The answer is text: "0" when a face is scalable, else the bitmap sizes in ascending order, one
// to a line. Pixel sizes 12.6, 10.4 and 13 give "10" and "13", since 12.6 rounds to 13 and the set
// drops the duplicate. A null or unknown family gives empty text, so the return value does not
// tell whether the family exists.
bool QdGFontCopyPlatformFontSizes(const char *family, QdStringRef *r_sizes) {
  FcObjectSet *objects = FcObjectSetBuild(FC_SCALABLE, FC_PIXEL_SIZE, nullptr);
  if (objects == nullptr) return false;
  FcFontSet *faces = family != nullptr ? ListFaces(family, objects) : nullptr;
  FcObjectSetDestroy(objects);
  bool scalable = false;
  std::set<int> sizes;
  for (int i = 0; faces != nullptr && i < faces->nfont; i++) {
    FcBool is_scalable = FcFalse;
    double pixels = 0;
    // A size is read only from a face that is not scalable. The range check comes before the
    // conversion to int and also drops a size that would round to 0.
    if (FcPatternGetBool(faces->fonts[i], FC_SCALABLE, 0, &is_scalable) == FcResultMatch &&
        is_scalable)
      scalable = true;
    else if (FcPatternGetDouble(faces->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch &&
             pixels >= 1 && pixels < 65536)
      sizes.insert(int(pixels + 0.5));
  }
  if (faces != nullptr) FcFontSetDestroy(faces);
  std::string text;
  // One scalable face settles the answer, even if bitmap sizes were collected from the others.
  if (scalable) {
    text = "0";
  } else {
    for (int size : sizes) text += (text.empty() ? "" : "\n") + std::to_string(size);
  }
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, r_sizes);
}

// The first face listed speaks for the whole family. The result 0 also stands for a null or
// unknown family, so it cannot be used to test for existence.
uint32_t QdGFontGetPlatformFontCharset(const char *family) {
  FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, FC_LANG, nullptr);
  if (objects == nullptr) return 0;
  FcFontSet *faces = family != nullptr ? ListFaces(family, objects) : nullptr;
  FcObjectSetDestroy(objects);
  uint32_t charset = faces != nullptr ? CharsetOfFace(faces->fonts[0]) : 0;
  if (faces != nullptr) FcFontSetDestroy(faces);
  return charset;
}

bool QdGFontHasPlatformFamily(const char *family) {
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (objects == nullptr) return false;
  FcFontSet *faces = family != nullptr && *family != 0 ? ListFaces(family, objects) : nullptr;
  FcObjectSetDestroy(objects);
  if (faces == nullptr) return false;
  FcFontSetDestroy(faces);
  return true;
}

namespace {

// One FreeType library for the process's metric reads, made on first use.
FT_Library MetricsLibrary() {
  static FT_Library library = nullptr;
  static bool tried = false;
  // The flag is set before the attempt, so a failed initialisation is remembered: later calls
  // return null at once instead of trying again.
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  return library;
}

// The file and face index fontconfig matches for the descriptor; false when none.
bool MatchFaceFile(const QdGFontDescriptor &face, std::string *r_file, int *r_index) {
  FcPattern *pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(face.family));
  // Fontconfig has its own weight scale, so the OpenType value is converted: 400 becomes 80 and
  // 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(face.weight));
  FcPatternAddInteger(pattern, FC_SLANT,
                      face.italic    ? FC_SLANT_ITALIC
                      : face.oblique ? FC_SLANT_OBLIQUE
                                     : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, face.pixelSize);
  FcConfig *config = QdGTextConfigForFamily(face.family);
  // FcFontMatch expects both substitutions to have been made on the pattern, configuration rules
  // first and defaults second. Unlike ListFaces, this route may settle on another family when the
  // one asked for is not installed.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern *match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8 *file = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  // The file string belongs to the match pattern, so it is copied out before the pattern is
  // destroyed.
  if (found) {
    *r_file = reinterpret_cast<const char *>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, r_index) != FcResultMatch) *r_index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

int32_t Scaled(double units, double scale) {
  return int32_t(lround(units * scale));
}

}  // namespace

// The record is written only on the paths that return true; after false it holds what the caller
// put there. Scalable faces are computed from design units, others from the bitmap strike that
// FreeType selects.
bool QdGFontGetPlatformMetrics(const QdGFontDescriptor &face, QdGFontPlatformMetrics *r_metrics) {
  std::string file;
  int index = 0;
  FT_Library library = MetricsLibrary();
  if (library == nullptr || face.family == nullptr || !MatchFaceFile(face, &file, &index))
    return false;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &ft) != 0) return false;
  bool measured = false;
  if (FT_IS_SCALABLE(ft) && ft->units_per_EM != 0) {
    // At 16 pixels and 2048 units per em, an ascender of 1900, a descender of -500 and a height of
    // 2500 give 15, 4 and a line gap of 1 (100 units are 0.78).
    const double scale = double(face.pixelSize) / ft->units_per_EM;
    r_metrics->ascender = Scaled(ft->ascender, scale);
    // FreeType counts the descender as negative below the baseline; the record holds it as a
    // positive distance.
    r_metrics->descender = Scaled(-ft->descender, scale);
    r_metrics->lineGap = std::max(0, Scaled(ft->height - (ft->ascender - ft->descender), scale));
    r_metrics->emSize = Scaled(ft->units_per_EM, scale);
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // Without an OS/2 table, or with no positive average in it, half the em size stands in.
    r_metrics->averageWidth = os2 != nullptr && os2->xAvgCharWidth > 0
                                  ? Scaled(os2->xAvgCharWidth, scale)
                                  : r_metrics->emSize / 2;
    measured = true;
  } else if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(std::max(1.0f, face.pixelSize))) == 0) {
    const FT_Size_Metrics &size = ft->size->metrics;
    r_metrics->ascender = int32_t(size.ascender >> 6);
    r_metrics->descender = int32_t(-size.descender >> 6);
    r_metrics->lineGap =
        std::max(0, int32_t(size.height >> 6) - r_metrics->ascender - r_metrics->descender);
    r_metrics->emSize = int32_t(size.y_ppem);
    r_metrics->averageWidth = int32_t(size.max_advance >> 6) / 2;
    measured = true;
  }
  FT_Done_Face(ft);
  return measured;
}
