// The widget control's stack-file record (tag 28), written only from version 8000 on: the
// control's record, the kind as a UTF-8 string, the widget's state as a typed value and the
// property sets. The state comes from outside bytes: its reader bounds every length by the
// bytes left and caps the nesting depth.
#include "engine/controls/control_record.h"
#include "engine/controls/widget.h"

QdIoStatus QdWidget::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  if (version < kQdWidgetMinimumFileVersion) return kQdIoStatusNormal;
  bool failed = false;
  QdAutoRef<QdValueRef> state(copyCurrentState(&failed));
  // A widget whose "OnSave" failed has reported it; what it saves is no state.
  if (failed) QdErrorReset();
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagWidget, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal)
    status =
        QdIoWriteString(kind != nullptr ? QdNameGetString(kind) : kQdEmptyString, true, 0, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteArray(state.get(), stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

QdIoStatus QdWidget::load(QdFileHandle *stream, QdStackFileReader &reader) {
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  QdAutoRef<QdNameRef> name;
  status = QdIoReadName(&name, true, 0, false, stream);
  if (status != kQdIoStatusNormal) return status;
  QdAutoRef<QdValueRef> state;
  status = QdIoReadArray(&state, stream);
  if (status != kQdIoStatusNormal) return status;
  bind(name.get(), state.get() != kQdNull ? state.get() : nullptr);
  return loadPropertySets(stream, reader.version, reader.charsetMapped);
}

void QdWidgetRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdWidget>(kQdObjectTagWidget, kQdChunkTypeWidget);
}
