// The engine's side of native layers: each control's layer over its view asks the control's
// stack for the window's layer host, the device transform and the current card, and finds the
// layer below it in the card's order.
#include "engine/app/ui_screen.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The last control before the owner, in the card's order, that has a native layer.
class LayerBelowFinder : public QdObjectVisitor {
 public:
  explicit LayerBelowFinder(QdObject *owner) : owner_(owner) {}
  bool onControl(QdObject *control) override {
    if (control == owner_) return false;
    if (control->getNativeLayer() != nullptr) below = control;
    return true;
  }
  QdObject *below = nullptr;

 private:
  QdObject *owner_;
};

// The views the live native layers show, in the order they were made.
std::vector<void *> gEngineViews;

// A native view is only ever made on a display, so the GTK module is open by then.
QdUiNativeLayer *NativeLayerCreate(QdUiNativeLayerOwner *owner, void *view) {
  const QdGtkModuleEntries *gtk = QdGtkModuleGet();
  return gtk != nullptr ? gtk->nativeLayerCreate(owner, view) : nullptr;
}

class AppNativeLayer : public QdNativeLayer, public QdUiNativeLayerOwner {
 public:
  AppNativeLayer(QdObject *owner, void *view)
      : owner_(owner), layer_(NativeLayerCreate(this, view)) {
    if (layer_ != nullptr) gEngineViews.push_back(view_ = view);
  }
  ~AppNativeLayer() override {
    if (view_ == nullptr) return;
    auto at = std::find(gEngineViews.begin(), gEngineViews.end(), view_);
    if (at != gEngineViews.end()) gEngineViews.erase(at);
  }
  bool isMade() const { return layer_ != nullptr; }
  QdUiNativeLayer *getUiLayer() const { return layer_.get(); }

  void attach() override { layer_->onAttach(); }
  void detach() override { layer_->onDetach(); }
  void setGeometry(const QdRectangle &rectangle) override { layer_->onGeometryChanged(rectangle); }
  void setViewport(const QdRectangle &viewport) override {
    layer_->onViewportGeometryChanged(viewport);
  }
  void setVisible(bool visible) override { layer_->onVisibilityChanged(visible); }
  void setTool(uint32_t tool) override { layer_->onToolChanged(tool); }
  void relayer() override { layer_->onLayerChanged(); }
  void updateTransform() override { layer_->onTransformChanged(); }
  void *getView() const override { return layer_->getNativeView(); }

  void *getLayerHost() override {
    QdStack *stack = getStack();
    auto *screen = dynamic_cast<QdUiScreen *>(gScreen);
    if (stack == nullptr || screen == nullptr || stack->window == 0) return nullptr;
    return screen->getDevice()->getWindowLayerHost(stack->window);
  }
  QdGAffineTransform getDeviceTransform() override {
    QdStack *stack = getStack();
    return stack != nullptr ? stack->getDeviceTransform() : QdGAffineTransformMakeIdentity();
  }
  bool hasCurrentCard() override {
    QdStack *stack = getStack();
    return stack != nullptr && stack->currentCard != nullptr;
  }
  QdUiNativeLayer *findLayerBelow() override {
    QdStack *stack = getStack();
    if (stack == nullptr || stack->currentCard == nullptr) return nullptr;
    LayerBelowFinder finder(owner_);
    stack->currentCard->visit(kQdVisitRecurse, 0, &finder);
    if (finder.below == nullptr) return nullptr;
    auto *below = dynamic_cast<AppNativeLayer *>(finder.below->getNativeLayer());
    return below != nullptr ? below->getUiLayer() : nullptr;
  }
  void redrawIfOpen() override {
    auto *control = dynamic_cast<QdControl *>(owner_);
    if (control != nullptr && control->getOpenCount() != 0) control->layerRedrawAll();
  }

 private:
  QdStack *getStack() { return dynamic_cast<QdStack *>(owner_->getStack().get()); }

  // The layer lives inside its owner, which destroys it.
  QdObject *owner_;
  std::unique_ptr<QdUiNativeLayer> layer_;
  void *view_ = nullptr;
};

class AppPlatformServices : public QdPlatformServices {
 public:
  QdNativeLayer *createNativeLayer(QdObject *object, void *view) override {
    // Views are GTK widgets; only a display that shows them takes them.
    auto *screen = dynamic_cast<QdUiScreen *>(gScreen);
    if (screen == nullptr || std::string_view(screen->getDevice()->getName()) != "GTK")
      return nullptr;
    auto layer = std::make_unique<AppNativeLayer>(object, view);
    return layer->isMade() ? layer.release() : nullptr;
  }
};

AppPlatformServices gAppPlatformServices;
QdPlatformServices *gPreviousPlatformServices = nullptr;

}  // namespace

void QdUiNativeLayersInstall() {
  if (gPlatformServices == &gAppPlatformServices) return;
  gPreviousPlatformServices = gPlatformServices;
  gPlatformServices = &gAppPlatformServices;
}

bool QdUiNativeLayerGetCanRenderToContext(QdNativeLayer *layer) {
  auto *made = dynamic_cast<AppNativeLayer *>(layer);
  return made != nullptr && made->getUiLayer()->getCanRenderToContext();
}

void QdUiNativeLayerSetCanRenderToContext(QdNativeLayer *layer, bool can_render) {
  if (auto *made = dynamic_cast<AppNativeLayer *>(layer))
    made->getUiLayer()->setCanRenderToContext(can_render);
}

bool QdUiNativeLayerIsEngineView(void *view) {
  return view != nullptr &&
         std::find(gEngineViews.begin(), gEngineViews.end(), view) != gEngineViews.end();
}

void QdUiNativeLayersRemove() {
  if (gPlatformServices != &gAppPlatformServices) return;
  gPlatformServices = gPreviousPlatformServices;
}
