// Shared by the styled-text interchange fuzz targets: start-up once, and the checks every
// paragraph list a reader builds must pass.
#pragma once

#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/text/html.h"
#include "engine/text/rtf.h"
#include "engine/text/styled_text_array.h"
#include "engine/text/text.h"
#include "engine/text/text_export.h"
#include "graphics/graphics.h"

inline void QdFuzzTextInitialize() {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
}

// Every paragraph's blocks cover its text; the list is a ring of at least one paragraph. The
// list is deleted.
inline void QdFuzzCheckAndDeleteParagraphs(QdParagraph *list, bool allowEmpty = false) {
  if (list == nullptr) {
    if (!allowEmpty) abort();
    return;
  }
  QdParagraph *paragraph = list;
  do {
    if (!paragraph->blocksCoverText()) abort();
    paragraph = paragraph->next();
  } while (paragraph != list);
  QdParagraphDeleteRing(list);
}
