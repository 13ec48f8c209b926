// The scroll bars fields and groups embed: the text and stack libraries reach them through the
// services installed here, since they lie below the controls.
#include "engine/controls/scrollbar.h"
#include "engine/text/text.h"

namespace {

// Passes calls from code that holds a bar only as a QdControl on to the QdScrollbar behind it. The
// casts are unchecked, so callers must pass only objects that really are a QdScrollbar, such as
// those create returns. The class keeps no state of its own, and one shared instance is given to
// both installers.
class EmbeddedScrollbars : public QdEmbeddedScrollbarServices {
 public:
  void configure(QdControl *bar, double position, double size, double line, double end) override {
    static_cast<QdScrollbar *>(bar)->configure(position, size, line, end);
  }
  void setThumbPosition(QdControl *bar, double position) override {
    static_cast<QdScrollbar *>(bar)->setThumbPosition(position);
  }
  double getThumbPosition(const QdControl *bar) const override {
    return static_cast<const QdScrollbar *>(bar)->getThumbPosition();
  }
  void setBorderWidth(QdControl *bar, uint8_t width) override {
    static_cast<QdScrollbar *>(bar)->setBorderWidth(width);
  }
  void setEmbedded(QdControl *bar, QdControl *owner) override {
    auto *scrollbar = static_cast<QdScrollbar *>(bar);
    scrollbar->setOwner(owner);
    scrollbar->setEmbedded(true);
  }
  bool isHorizontal(const QdControl *bar) const override {
    return static_cast<const QdScrollbar *>(bar)->isHorizontal();
  }
  QdControl *create(bool horizontal) override {
    auto *bar = new QdScrollbar;
    bar->rect = horizontal ? QdRectangle{0, 0, 100, 20} : QdRectangle{0, 0, 20, 100};
    // The bit has to agree with the rectangle just chosen, by the same wider-than-high rule
    // layoutValueArea applies: 100 by 20 gives 1, 20 by 100 gives 0.
    bar->flags = (bar->flags & ~kQdScrollbarFlagOrientation) | (horizontal ? 1u : 0u);
    return bar;
  }
};

}  // namespace

void QdScrollbarInstallEmbeddingServices() {
  // Static storage keeps the object alive after the return, since the installers are given its
  // address.
  static EmbeddedScrollbars services;
  QdFieldSetScrollbarServices(&services);
  QdEmbeddedScrollbarsInstall(&services);
}
