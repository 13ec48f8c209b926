// The fields and text library's start-up: the engine's fonts resolve their faces through the
// platform font table, and the renderer draws text through them; the clipboard converts
// styled text through the text converters; a script's paste goes into the field holding the
// text selection, and chunks of the click and selection functions name the fields they mean.
#include "engine/text/text_library.h"

#include "engine/app/app.h"
#include "engine/text/clipboard_styled_text.h"
#include "engine/text/field.h"
#include "engine/text/field_editing.h"
#include "engine/text/font_text_drawing.h"
#include "engine/text/platform_font_table.h"
#include "engine/text/text_export.h"

namespace {

bool PasteIntoActiveField() {
  QdObject *object = gActiveField.get();
  return object != nullptr && object->getChunkType() == kQdChunkTypeField &&
         static_cast<QdField *>(object)->pasteFromClipboard();
}

// The click functions name the field a press last went to; the selection functions the field
// that holds the text selection.
QdObject *FindTextFunctionField(uint16_t function_id) {
  const bool click = function_id == kQdFunctionIdClickcharchunk ||
                     function_id == kQdFunctionIdClickchunk ||
                     function_id == kQdFunctionIdClickfield ||
                     function_id == kQdFunctionIdClickline || function_id == kQdFunctionIdClicktext;
  return click ? gClickField.get() : gActiveField.get();
}

bool FindTextFunctionRange(QdObject *object, uint16_t function_id, uint32_t *r_start,
                           uint32_t *r_finish) {
  int32_t start = 0, end = 0;
  if (object->getChunkType() != kQdChunkTypeField ||
      !static_cast<QdField *>(object)->getFunctionRange(function_id, &start, &end) || start < 0 ||
      end < start)
    return false;
  *r_start = uint32_t(start);
  *r_finish = uint32_t(end);
  return true;
}

}  // namespace

void QdTextLibraryInitialize() {
  QdPlatformFontTableInstall();
  QdFontTextDrawingInstall();
  QdFieldRegisterRecordClass();
  QdStyledTextRegisterRecordClass();
  QdFieldInstallSearchServices();
  QdFieldInstallDropServices();
  gImeComposeHandler = QdFieldCompose;
  QdTextInstallClipboardConverters();
  gSelectionPasteIntoActiveField = PasteIntoActiveField;
  gChunkFieldFinder = FindTextFunctionField;
  gChunkFieldRangeFinder = FindTextFunctionRange;
}
