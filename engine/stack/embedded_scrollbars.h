// The scroll bars that fields and groups embed are controls of a library above both; fields and
// groups reach the few operations they need through these services, which that library
// installs at start-up. Reading and writing a bar go through the tag-15 record class.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

class QdEmbeddedScrollbarServices {
 public:
  virtual ~QdEmbeddedScrollbarServices() = default;
  // Position, thumb (and page) size, line step and end; the start becomes 0.
  virtual void configure(QdControl *bar, double position, double size, double line, double end) = 0;
  virtual void setThumbPosition(QdControl *bar, double position) = 0;
  virtual double getThumbPosition(const QdControl *bar) const = 0;
  // Grows or shrinks the bar across by the change of its border width on each side.
  virtual void setBorderWidth(QdControl *bar, uint8_t width) = 0;
  // Makes the bar one of the control's own: it reports to it and takes no messages.
  virtual void setEmbedded(QdControl *bar, QdControl *owner) = 0;
  virtual bool isHorizontal(const QdControl *bar) const = 0;
  // A new bar of the orientation, or null when none can be made.
  virtual QdControl *create(bool horizontal) = 0;
};

void QdEmbeddedScrollbarsInstall(QdEmbeddedScrollbarServices *services);
// Null until the library of the scroll bars starts.
QdEmbeddedScrollbarServices *QdEmbeddedScrollbarsGet();
