// The fields and text library's start-up: the engine's fonts resolve their faces through the
// platform font table, and the renderer draws text through them; the clipboard converts
// styled text through the text converters; a script's paste goes into the field holding the
// text selection.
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
}
