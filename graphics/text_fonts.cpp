// The text platform: a font map over the system's fonts and one over the private collection of
// registered font files (a fontconfig configuration of its own), the Pango contexts that lay
// text out without metric hinting or rounded glyph positions, and the family list.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "graphics/glyph_runs.h"
#include "graphics/text_layout.h"

namespace {

// Chooses fonts for text and builds Pango layouts from them, with all state in the single
// gPlatform. QdGPlatformInitialize must run first; the system map follows on first use, the
// private one when a file is registered. Adding or removing a file edits a copy of the file list
// and hands it to Rebuild, which builds a whole new private collection and swaps it in.
// QdGTextLayoutCreate asks FamilyIsPrivate which collection has the font's family and takes that
// collection's context for the text direction.
struct TextPlatform {
  PangoFontMap *systemMap = nullptr;
  PangoContext *systemContext = nullptr;
  PangoContext *systemRtlContext = nullptr;
  PangoFontMap *privateMap = nullptr;
  PangoContext *privateContext = nullptr;
  PangoContext *privateRtlContext = nullptr;
  FcConfig *privateConfig = nullptr;
  // The registered paths, in the order added; the current private collection was built from
  // exactly this list.
  QdProperListRef files = nullptr;
  bool started = false;
  // The last family looked up in the private collection, and whether it was there.
  std::string lastFamily;
  // Valid only for lastFamily, and only while the same private configuration is in place.
  bool lastFamilyIsPrivate = false;
};

TextPlatform gPlatform;

// The caller owns the returned context. Metric hinting and position rounding are both switched
// off, since either one alone would still move glyphs to whole pixels. The language is fixed, so
// layout does not follow the process's locale.
PangoContext *CreateContext(PangoFontMap *map, PangoDirection direction) {
  PangoContext *context = pango_font_map_create_context(map);
  pango_context_set_base_dir(context, direction);
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_language(context, pango_language_from_string("en-us"));
  return context;
}

// The system map is made on first use: fontconfig's start-up reads the font caches.
PangoContext *SystemContext() {
  // Null before QdGPlatformInitialize and after QdGPlatformFinalize. A non-null result also tells
  // callers that the system map and the right-to-left context exist.
  if (!gPlatform.started) return nullptr;
  if (gPlatform.systemContext == nullptr) {
    gPlatform.systemMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (gPlatform.systemMap == nullptr) return nullptr;
    gPlatform.systemContext = CreateContext(gPlatform.systemMap, PANGO_DIRECTION_LTR);
    gPlatform.systemRtlContext = CreateContext(gPlatform.systemMap, PANGO_DIRECTION_RTL);
  }
  return gPlatform.systemContext;
}

void Unref(void *object) {
  if (object != nullptr) g_object_unref(object);
}

// Drops the maps, contexts and configuration but not gPlatform.files, which Rebuild and
// QdGPlatformFinalize handle themselves. It also works when there is no collection yet.
void ReleasePrivateCollection() {
  Unref(gPlatform.privateContext);
  Unref(gPlatform.privateRtlContext);
  gPlatform.privateRtlContext = nullptr;
  // Shutting the map down drops the fonts that keep its configuration alive.
  if (gPlatform.privateMap != nullptr) pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(gPlatform.privateMap));
  Unref(gPlatform.privateMap);
  if (gPlatform.privateConfig != nullptr) FcConfigDestroy(gPlatform.privateConfig);
  gPlatform.privateContext = nullptr;
  gPlatform.privateMap = nullptr;
  gPlatform.privateConfig = nullptr;
  // The remembered answer came from the configuration just dropped, and a newly added file may
  // bring that very family.
  gPlatform.lastFamily.clear();
}

bool FamilyIsPrivate(const char *family) {
  if (gPlatform.privateConfig == nullptr || family == nullptr) return false;
  // Repeated lookups of one family, as when many pieces of text share a font, skip the fontconfig
  // query.
  if (gPlatform.lastFamily == family) return gPlatform.lastFamilyIsPrivate;
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing returns only fonts that match the family, whereas a fontconfig match would offer a
  // substitute, so a non-empty set means the family is really there.
  FcFontSet *fonts = FcFontList(gPlatform.privateConfig, pattern, objects);
  gPlatform.lastFamily = family;
  gPlatform.lastFamilyIsPrivate = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return gPlatform.lastFamilyIsPrivate;
}

// Callback for the walk in Rebuild. False, from a path that does not convert or a file fontconfig
// does not accept, makes the whole rebuild fail.
bool AddFileToConfig(void *context, QdValueRef element) {
  char *path;
  if (!QdStringConvertToUTF8String(QdStringRef(element), &path)) return false;
  bool added = FcConfigAppFontAddFile(static_cast<FcConfig *>(context),
                                      reinterpret_cast<const FcChar8 *>(path));
  QdMemoryDeallocate(path);
  return added;
}

// Makes the private collection over the files; on failure the old one stays.
bool Rebuild(QdProperListRef files) {
  // A configuration made this way starts without the system's fonts, so the private collection
  // holds the registered files alone.
  FcConfig *config = FcConfigCreate();
  if (config == nullptr) return false;
  if (!QdProperListApply(files, AddFileToConfig, config)) {
    FcConfigDestroy(config);
    return false;
  }
  PangoFontMap *map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map == nullptr) {
    FcConfigDestroy(config);
    return false;
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  // Nothing below returns false, so the old collection is given up only here, once the new
  // configuration and map both exist.
  ReleasePrivateCollection();
  gPlatform.privateConfig = config;
  gPlatform.privateMap = map;
  gPlatform.privateContext = CreateContext(map, PANGO_DIRECTION_LTR);
  gPlatform.privateRtlContext = CreateContext(map, PANGO_DIRECTION_RTL);
  // Callers pass a fresh copy of the list. Passing gPlatform.files itself could free it here
  // before the retain below.
  QdValueRelease(gPlatform.files);
  gPlatform.files = QdProperListRef(QdValueRetain(files));
  // The system's configuration may have changed with the files (the process's own font set),
  // so its map lists its families afresh.
  if (gPlatform.systemMap != nullptr)
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(gPlatform.systemMap));
  QdGTextWidthCacheFlush();
  // Also called by QdGPlatformFinalize, but here the platform stays started and goes on making
  // layouts, so it must not be treated as a shutdown-only step.
  QdGTextLayoutFinalize();
  return true;
}

// Paths are compared as exact strings, so two spellings of the same file count as two entries. The
// index is written only when the path is found.
bool IndexOfPath(QdStringRef path, uint32_t *r_index) {
  uint32_t count = QdProperListGetLength(gPlatform.files);
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef element = QdProperListFetchElementAtIndex(gPlatform.files, i);
    if (QdStringIsEqualTo(QdStringRef(element), path, kQdStringOptionCompareExact)) {
      *r_index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// Null for a family outside the private collection. The configuration still belongs to gPlatform,
// which drops it at the next successful add or remove, so the pointer is not for keeping.
_FcConfig *QdGTextConfigForFamily(const char *family) {
  return FamilyIsPrivate(family) ? gPlatform.privateConfig : nullptr;
}

// Repeated calls succeed but are not counted: one QdGPlatformFinalize ends the platform however
// often this ran.
bool QdGPlatformInitialize() {
  if (gPlatform.started) return true;
  if (!QdProperListCreate(nullptr, 0, &gPlatform.files)) return false;
  gPlatform.started = true;
  return true;
}

void QdGPlatformFinalize() {
  if (!gPlatform.started) return;
  // Runs while the contexts and maps still exist. Every pointer is cleared further down, so a
  // later QdGPlatformInitialize starts afresh.
  QdGTextLayoutFinalize();
  QdValueRelease(gPlatform.files);
  gPlatform.files = nullptr;
  ReleasePrivateCollection();
  Unref(gPlatform.systemContext);
  Unref(gPlatform.systemRtlContext);
  Unref(gPlatform.systemMap);
  gPlatform.systemContext = nullptr;
  gPlatform.systemRtlContext = nullptr;
  gPlatform.systemMap = nullptr;
  gPlatform.started = false;
}

// A path already registered succeeds without a rebuild. Otherwise all files are loaded again: with
// two registered, adding a third builds a configuration from all three.
bool QdGFontAddPlatformFileResource(QdStringRef path) {
  if (!gPlatform.started) return false;
  uint32_t index;
  if (IndexOfPath(path, &index)) return true;
  QdProperListRef files;
  // Working on a copy keeps gPlatform.files in step with the collection in use when the push or
  // the rebuild fails.
  if (!QdProperListMutableCopy(gPlatform.files, &files)) return false;
  bool rebuilt = QdProperListPushElementOntoBack(files, path) && Rebuild(files);
  // Drops this function's own reference on both outcomes; after a successful rebuild gPlatform
  // holds another.
  QdValueRelease(files);
  return rebuilt;
}

// Removing a path that is not registered counts as success. Fontconfig cannot take a single file
// out of a configuration, so the collection is rebuilt from the files that remain.
bool QdGFontRemovePlatformFileResource(QdStringRef path) {
  if (!gPlatform.started) return false;
  uint32_t index;
  if (!IndexOfPath(path, &index)) return true;
  QdProperListRef files;
  if (!QdProperListMutableCopy(gPlatform.files, &files)) return false;
  bool rebuilt = QdProperListRemoveElement(files, index) && Rebuild(files);
  QdValueRelease(files);
  return rebuilt;
}

namespace {

// Appends in the map's order, without looking for duplicates, so a family present in both maps is
// listed twice. It stops at the first name that cannot be added.
bool AppendFamilies(PangoFontMap *map, QdProperListRef list) {
  PangoFontFamily **families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool appended = true;
  for (int i = 0; i < count && appended; i++) {
    const char *name = pango_font_family_get_name(families[i]);
    QdStringRef string;
    appended = QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(name),
                                       uint32_t(strlen(name)), kQdStringEncodingUTF8, false,
                                       &string) &&
               QdProperListPushElementOntoBack(list, string);
    if (appended) QdValueRelease(string);
  }
  // Only the array is the caller's to free; the families and their names belong to the map.
  g_free(families);
  return appended;
}

}  // namespace

bool QdGFontGetPlatformFontList(QdProperListRef *r_list) {
  // Called for its effect as well: it makes the system map that is listed below.
  if (SystemContext() == nullptr) return false;
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  if (!AppendFamilies(gPlatform.systemMap, list) ||
      (gPlatform.privateMap != nullptr && !AppendFamilies(gPlatform.privateMap, list))) {
    QdValueRelease(list);
    return false;
  }
  *r_list = list;
  return true;
}

// The length is in bytes, so 10 means five UTF-16 units. The caller owns the layout returned; null
// means the platform is not started, the font has no descriptor, or the text is not valid UTF-16.
PangoLayout *QdGTextLayoutCreate(const char16_t *text, uint32_t length, const QdGFont &font,
                                 bool right_to_left) {
  if (SystemContext() == nullptr || font.fid == nullptr) return nullptr;
  const QdGFontDescriptor &descriptor = *font.fid;
  bool is_private = FamilyIsPrivate(descriptor.family);
  // The private contexts exist whenever a family is found private, since Rebuild sets them
  // together with the configuration that was searched.
  PangoContext *context = is_private ? (right_to_left ? gPlatform.privateRtlContext
                                                      : gPlatform.privateContext)
                                     : (right_to_left ? gPlatform.systemRtlContext
                                                      : gPlatform.systemContext);
  glong utf8_length = 0;
  gchar *utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2 *>(text), glong(length / 2),
                                nullptr, &utf8_length, nullptr);
  if (utf8 == nullptr) return nullptr;
  PangoFontDescription *description = pango_font_description_new();
  if (descriptor.family != nullptr) pango_font_description_set_family(description, descriptor.family);
  // Weight 0 stands for unset and becomes 400, the normal weight; others are held to 100..1000, so
  // 50 becomes 100 and 1200 becomes 1000.
  int weight = descriptor.weight == 0 ? 400 : descriptor.weight;
  pango_font_description_set_weight(description,
                                    PangoWeight(weight < 100 ? 100 : weight > 1000 ? 1000 : weight));
  // Italic wins when a descriptor has both flags set.
  pango_font_description_set_style(description, descriptor.italic    ? PANGO_STYLE_ITALIC
                                                : descriptor.oblique ? PANGO_STYLE_OBLIQUE
                                                                     : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, not points, so the context's resolution does not scale
  // it. Pango counts in 1024ths: size 12 becomes 12288.
  pango_font_description_set_absolute_size(description, double(font.size) * PANGO_SCALE);
  PangoLayout *layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // Line breaks in the text do not start new paragraphs, so one layout stays one paragraph.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  // With automatic direction on, Pango would take the base direction from the text itself, and
  // right-to-left text that opens with a Latin word would be laid out left to right.
  if (right_to_left) pango_layout_set_auto_dir(layout, FALSE);
  // Pango wants the length in UTF-8 bytes, which can differ from the UTF-16 count: é is one unit
  // but two bytes.
  pango_layout_set_text(layout, utf8, int(utf8_length));
  g_free(utf8);
  return layout;
}
