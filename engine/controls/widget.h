// QdWidget, the control that shows a tree of extension-language widgets: binding it to a kind
// (a widget module) makes the root widget, whose module then draws the control, answers its
// properties and takes its events through the event manager. The control keeps the widget's
// state over saving, copying, deleting and undoing; its stack-file record is tag 28
// (widget_record.cpp).
#pragma once

#include <stdint.h>

#include "engine/controls/widget_events.h"
#include "engine/controls/widget_host.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// The type the print recorder's drawing context answers.
constexpr int32_t kPrintRecorderType = 2;

// The first stack-file version that holds widgets.
constexpr uint32_t kQdWidgetMinimumFileVersion = 8000;

class QdWidget : public QdControl {
 public:
  QdWidget() = default;
  // A copy has no kind, state or widget until it is bound.
  QdWidget(const QdWidget &source) : QdControl(source) {}
  ~QdWidget() override;

  QdChunkType getChunkType() const override { return kQdChunkTypeWidget; }
  const char *getTypeName() const override { return "widget"; }
  const QdPropertyTable *getPropertyTable() const override;
  bool acceptVisitor(QdObjectVisitor *visitor) override { return visitor->onControl(this); }
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  uint32_t getMinimumFileVersion() const override { return kQdWidgetMinimumFileVersion; }

  bool keyDown(QdStringRef text, uint32_t key) override;
  bool keyUp(QdStringRef text, uint32_t key) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  void releaseMouseFocus() override;
  bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) override;
  bool deleteObject(bool check) override;
  void undo(QdUndoRecord *record) override;
  void fontsChanged() override;
  void updateNativeLayerTool(uint32_t tool) override;
  void relayerNativeLayer() override;
  void updateNativeLayerVisibility(bool visible) override;
  void updateNativeLayerGeometry() override;
  void openNativeLayer() override;
  void closeNativeLayer() override;
  void setName(QdExecContext *ctx, QdStringRef newName) override;
  void setRectangle(const QdRectangle &rectangle) override;
  bool isInRectangle(const QdRectangle &area) override;
  QdControl *findControlAtPoint(int32_t x, int32_t y) override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;

  bool getProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                   bool effective, QdExecValue *r_value) override;
  bool setProperty(QdExecContext *ctx, uint32_t part, uint32_t property, QdNameRef index,
                   bool effective, const QdExecValue &value) override;
  bool getCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                         QdExecValue *r_value) override;
  bool setCustomProperty(QdExecContext *ctx, QdNameRef set, QdNameRef name, uint32_t part,
                         QdExecValue *value) override;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Binds the control to the kind with the state (null for none). A widget that cannot be made
  // leaves the control without one, keeping the state to save and copy.
  void bind(QdNameRef newKind, QdValueRef state);
  QdNameRef getKind() const { return kind; }
  QdValueRef getRootWidget() const { return rootWidget; }
  QdValueRef getStoredState() const { return storedState; }
  // The state as a script value (an empty array when there is none); false with the error
  // raised into the context.
  bool copyStateArray(QdExecContext &ctx, QdValueRef *r_state);
  // Deletes the control, keeping the widget's state so that undo can rebuild it.
  bool deleteKeepingState(bool check);
  // The state to save or pass on: "OnSave" of the live widget, else the stored state; a new
  // reference, kQdNull when there is none.
  QdValueRef copyCurrentState(bool *r_failed);

 private:
  void releaseRoot();
  // Paints the tree into the print recorder as a picture of the control.
  void drawIntoRecorder(QdDrawContext *context);

  QdNameRef kind = nullptr;
  QdValueRef storedState = nullptr;
  QdValueRef rootWidget = nullptr;
};

// A new control of the kind placed on the container's card, as "create widget" makes it.
QdWidget *QdWidgetCreateControl(QdObject *container, QdNameRef kind, bool invisible);

void QdWidgetRegisterRecordClass();
// Tells the open widget controls that the current tool changed.
void QdWidgetsToolChanged(uint32_t tool);
// The widget type, the library's table and the event manager; safe to call again.
void QdWidgetsInitialize();
