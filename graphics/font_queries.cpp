// What the installed and registered fonts offer a family: the sizes it can be drawn at and the
// character set it stands for, asked of fontconfig (the private collection when the family is
// one of its fonts, else the system's).
#include <fontconfig/fontconfig.h>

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
  FcFontSet *faces = FcFontList(QdGTextConfigForFamily(family), pattern, objects);
  FcPatternDestroy(pattern);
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

const CharsetLanguage kCharsetLanguages[] = {
    {"ja", 128}, {"zh-tw", 136}, {"ko", 129}, {"zh-cn", 134}, {"ar", 178},
    {"he", 177}, {"el", 161},    {"th", 222}, {"ru", 204},
};

uint32_t CharsetOfFace(FcPattern *face) {
  FcCharSet *characters = nullptr;
  if (FcPatternGetCharSet(face, FC_CHARSET, 0, &characters) == FcResultMatch &&
      FcCharSetHasChar(characters, 'A') && FcCharSetHasChar(characters, 'z'))
    return 0;
  FcLangSet *languages = nullptr;
  if (FcPatternGetLangSet(face, FC_LANG, 0, &languages) != FcResultMatch) return 0;
  for (const CharsetLanguage &row : kCharsetLanguages)
    if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8 *>(row.language)) == FcLangEqual)
      return row.charset;
  return 0;
}

}  // namespace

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
    if (FcPatternGetBool(faces->fonts[i], FC_SCALABLE, 0, &is_scalable) == FcResultMatch &&
        is_scalable)
      scalable = true;
    else if (FcPatternGetDouble(faces->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch &&
             pixels >= 1 && pixels < 65536)
      sizes.insert(int(pixels + 0.5));
  }
  if (faces != nullptr) FcFontSetDestroy(faces);
  std::string text;
  if (scalable) {
    text = "0";
  } else {
    for (int size : sizes) text += (text.empty() ? "" : "\n") + std::to_string(size);
  }
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, r_sizes);
}

uint32_t QdGFontGetPlatformFontCharset(const char *family) {
  FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, FC_LANG, nullptr);
  if (objects == nullptr) return 0;
  FcFontSet *faces = family != nullptr ? ListFaces(family, objects) : nullptr;
  FcObjectSetDestroy(objects);
  uint32_t charset = faces != nullptr ? CharsetOfFace(faces->fonts[0]) : 0;
  if (faces != nullptr) FcFontSetDestroy(faces);
  return charset;
}
