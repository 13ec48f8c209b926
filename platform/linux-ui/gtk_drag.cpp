// GTK drag-and-drop on the display's windows (see gtk_drag.h).
#include "platform/linux-ui/gtk_drag.h"

#include <string.h>

#include <vector>

#include "platform/linux-ui/gtk_transfer.h"
#include "platform/linux-ui/key_codes.h"

namespace {

// How long a drop's data may take to arrive from the other program.
constexpr gint64 kFetchTimeoutMicroseconds = 5 * G_USEC_PER_SEC;

uint16_t PointerModifiers(GtkWidget *widget) {
  GdkWindow *window = gtk_widget_get_window(widget);
  GdkDevice *pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GdkModifierType mask = GdkModifierType(0);
  if (window != nullptr && pointer != nullptr)
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &mask);
  return QdUiModifiersFromGdkState(mask, (mask & GDK_MOD5_MASK) != 0);
}

// The one action GDK is told for an effect: move before copy before link.
GdkDragAction SingleAction(uint32_t effect) {
  if (effect & kQdUiDropEffectMove) return GDK_ACTION_MOVE;
  if (effect & kQdUiDropEffectCopy) return GDK_ACTION_COPY;
  if (effect & kQdUiDropEffectLink) return GDK_ACTION_LINK;
  return GdkDragAction(0);
}

}  // namespace

uint32_t QdGtkDropEffectsFromActions(GdkDragAction actions) {
  uint32_t effects = kQdUiDropEffectNone;
  if (actions & GDK_ACTION_COPY) effects |= kQdUiDropEffectCopy;
  if (actions & GDK_ACTION_MOVE) effects |= kQdUiDropEffectMove;
  if (actions & GDK_ACTION_LINK) effects |= kQdUiDropEffectLink;
  return effects;
}

GdkDragAction QdGtkActionsFromDropEffects(uint32_t effects) {
  int actions = 0;
  if (effects & kQdUiDropEffectCopy) actions |= GDK_ACTION_COPY;
  if (effects & kQdUiDropEffectMove) actions |= GDK_ACTION_MOVE;
  if (effects & kQdUiDropEffectLink) actions |= GDK_ACTION_LINK;
  return GdkDragAction(actions);
}

class QdGtkDropOffer;

// An outgoing drag: the provider it offers, its types by target info, and how it ended.
struct QdGtkDragSupport::Outgoing {
  QdClipboardDataProvider *provider;  // held
  std::vector<std::string> types;
  bool ended = false;
  bool failed = false;
};

// One window's area with the drag over it, if any, and the data a drop asked for.
struct QdGtkDragSupport::Area {
  QdGtkDragSupport *owner;
  GtkWidget *source;  // where drags out of the window start
  GtkWidget *widget;  // where drags over it arrive
  uint32_t window;
  std::unique_ptr<QdUiDropTarget> target;
  GdkDragContext *context = nullptr;  // held while a drag is over the area
  QdGtkDropOffer *offer = nullptr;    // the current drag's offer, held
  guint leave_source = 0;
  guint32 time = 0;
  bool waiting = false;
  GtkSelectionData *received = nullptr;  // owned
  Outgoing *outgoing = nullptr;
  std::vector<gulong> handlers, source_handlers;
};

// Another program's offer in a drag over one of our areas. Its data is asked for when read,
// and the read waits for the answer as the clipboard's reads do.
class QdGtkDropOffer : public QdClipboardForeignSource {
 public:
  QdGtkDropOffer(QdGtkDragSupport::Area *area, GdkDragContext *context)
      : area_(area), context_(GDK_DRAG_CONTEXT(g_object_ref(context))) {}
  ~QdGtkDropOffer() override { g_object_unref(context_); }
  // The area went, or a newer drag took it: nothing more can be read.
  void orphan() { area_ = nullptr; }

  bool listTypes(std::vector<std::string> *r_types) override {
    std::vector<GdkAtom> targets;
    for (GList *l = gdk_drag_context_list_targets(context_); l != nullptr; l = l->next)
      targets.push_back(GDK_POINTER_TO_ATOM(l->data));
    QdGtkTypesOfTargets(targets.data(), targets.size(), r_types);
    return true;
  }

  bool fetch(const std::string &type, std::string *r_bytes) override {
    if (area_ == nullptr) return false;
    GdkAtom target = type == kQdGtkTextType ? textTarget() : QdGtkTargetOfType(type);
    if (target == GDK_NONE) return false;
    QdGtkDragSupport::Area *area = area_;
    area->waiting = true;
    gtk_drag_get_data(area->widget, context_, target, area->time);
    const gint64 deadline = g_get_monotonic_time() + kFetchTimeoutMicroseconds;
    while (area_ != nullptr && area->waiting && g_get_monotonic_time() < deadline)
      if (!g_main_context_iteration(nullptr, false)) g_usleep(1000);
    if (area_ == nullptr) return false;
    area->waiting = false;
    GtkSelectionData *data = area->received;
    area->received = nullptr;
    if (data == nullptr) return false;
    const bool made = QdGtkImportSelection(type, data, r_bytes);
    gtk_selection_data_free(data);
    return made;
  }

 private:
  // The first text target the source offers.
  GdkAtom textTarget() const {
    for (GList *l = gdk_drag_context_list_targets(context_); l != nullptr; l = l->next) {
      GdkAtom atom = GDK_POINTER_TO_ATOM(l->data);
      if (gtk_targets_include_text(&atom, 1)) return atom;
    }
    return GDK_NONE;
  }

  QdGtkDragSupport::Area *area_;
  GdkDragContext *context_;
};

namespace {

using Area = QdGtkDragSupport::Area;

void CancelLeave(Area *area) {
  if (area->leave_source != 0) g_source_remove(area->leave_source);
  area->leave_source = 0;
}

void ForgetDrag(Area *area) {
  CancelLeave(area);
  if (area->offer != nullptr) {
    area->offer->orphan();
    area->offer->release();
  }
  area->offer = nullptr;
  if (area->context != nullptr) g_object_unref(area->context);
  area->context = nullptr;
}

void Leave(Area *area) {
  if (area->context == nullptr) return;
  ForgetDrag(area);
  if (area->target) area->target->dragLeave();
}

// A drag from one of our own windows shows the drag board's own data; any other brings its
// offer.
void Enter(Area *area, GdkDragContext *context, uint16_t modifiers) {
  Leave(area);
  area->context = GDK_DRAG_CONTEXT(g_object_ref(context));
  QdGtkDropOffer *offer = nullptr;
  if (gtk_drag_get_source_widget(context) == nullptr) {
    offer = new QdGtkDropOffer(area, context);
    area->offer = offer;
  }
  area->target->dragEnter(offer, modifiers);
}

// A drag is over the area (again): a leave that waited is off, and a new drag enters. The
// modifier keys of the moment are answered.
uint16_t Arrive(Area *area, GtkWidget *widget, GdkDragContext *context) {
  CancelLeave(area);
  const uint16_t modifiers = PointerModifiers(widget);
  if (area->context != context) Enter(area, context, modifiers);
  return modifiers;
}

gboolean Motion(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time,
                gpointer data) {
  Area *area = static_cast<Area *>(data);
  area->time = time;
  if (!area->target) {
    gdk_drag_status(context, GdkDragAction(0), time);
    return TRUE;
  }
  const uint16_t modifiers = Arrive(area, widget, context);
  const uint32_t offered = QdGtkDropEffectsFromActions(gdk_drag_context_get_actions(context));
  const uint32_t current =
      QdGtkDropEffectsFromActions(gdk_drag_context_get_suggested_action(context));
  const uint32_t effect = area->target->dragOver(x, y, modifiers, offered, current);
  gdk_drag_status(context, SingleAction(effect), time);
  return TRUE;
}

// GTK says a drag left just before it drops, so the leave waits for the loop's next turn,
// which a drop comes before.
void LeaveLater(GtkWidget *, GdkDragContext *context, guint, gpointer data) {
  Area *area = static_cast<Area *>(data);
  if (area->context != context || area->leave_source != 0) return;
  area->leave_source = g_idle_add(
      [](gpointer data) -> gboolean {
        Area *area = static_cast<Area *>(data);
        area->leave_source = 0;
        Leave(area);
        return G_SOURCE_REMOVE;
      },
      area);
}

gboolean Drop(GtkWidget *widget, GdkDragContext *context, gint x, gint y, guint time,
              gpointer data) {
  Area *area = static_cast<Area *>(data);
  area->time = time;
  if (!area->target) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  const uint16_t modifiers = Arrive(area, widget, context);
  const uint32_t current =
      QdGtkDropEffectsFromActions(gdk_drag_context_get_suggested_action(context));
  const uint32_t effect = area->target->drop(x, y, modifiers, current);
  g_object_ref(context);
  ForgetDrag(area);
  gtk_drag_finish(context, effect != kQdUiDropEffectNone, effect == kQdUiDropEffectMove, time);
  g_object_unref(context);
  return TRUE;
}

void Received(GtkWidget *, GdkDragContext *, gint, gint, GtkSelectionData *selection, guint, guint,
              gpointer data) {
  Area *area = static_cast<Area *>(data);
  if (!area->waiting) return;
  if (area->received != nullptr) gtk_selection_data_free(area->received);
  area->received = gtk_selection_data_copy(selection);
  area->waiting = false;
}

void DataGet(GtkWidget *, GdkDragContext *, GtkSelectionData *selection, guint info, guint,
             gpointer data) {
  Area *area = static_cast<Area *>(data);
  if (area->outgoing == nullptr || info >= area->outgoing->types.size()) return;
  QdGtkFillSelection(selection, area->outgoing->provider, area->outgoing->types[info]);
}

void DragEnd(GtkWidget *, GdkDragContext *, gpointer data) {
  Area *area = static_cast<Area *>(data);
  if (area->outgoing != nullptr) area->outgoing->ended = true;
}

gboolean DragFailed(GtkWidget *, GdkDragContext *, GtkDragResult, gpointer data) {
  Area *area = static_cast<Area *>(data);
  if (area->outgoing != nullptr) area->outgoing->failed = true;
  // No animation back to the source: the drag is simply over.
  return TRUE;
}

// A copy of the image with its hot spot at the offset.
cairo_surface_t *IconSurface(const QdGRaster &image, int32_t offset_x, int32_t offset_y) {
  if (image.width == 0 || image.height == 0 || image.pixels == nullptr) return nullptr;
  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char *to = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (uint32_t row = 0; row < image.height; ++row)
    memcpy(to + size_t(row) * size_t(stride),
           static_cast<const unsigned char *>(image.pixels) + size_t(row) * image.stride,
           size_t(image.width) * 4);
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_offset(surface, -offset_x, -offset_y);
  return surface;
}

}  // namespace

QdGtkDragSupport::QdGtkDragSupport() = default;

QdGtkDragSupport::~QdGtkDragSupport() {
  while (!areas_.empty()) detach(areas_.begin()->first);
}

void QdGtkDragSupport::setTarget(QdUiDragSink *sink, QdRawClipboardBase *drag_board) {
  sink_ = sink;
  board_ = drag_board;
  for (auto &[window, area] : areas_) {
    Leave(area.get());
    area->target.reset(sink != nullptr && drag_board != nullptr
                           ? new QdUiDropTarget(sink, drag_board, window)
                           : nullptr);
  }
}

void QdGtkDragSupport::attach(GtkWidget *source, GtkWidget *widget, uint32_t window) {
  detach(window);
  auto area = std::make_unique<Area>();
  area->owner = this;
  area->source = source;
  area->widget = widget;
  area->window = window;
  if (sink_ != nullptr && board_ != nullptr)
    area->target = std::make_unique<QdUiDropTarget>(sink_, board_, window);
  // What the area accepts is the scripts' choice, so GTK decides nothing by itself.
  gtk_drag_dest_set(widget, GtkDestDefaults(0), nullptr, 0,
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  GtkTargetList *accepted = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(accepted, 0);
  gtk_target_list_add_uri_targets(accepted, 0);
  gtk_target_list_add_image_targets(accepted, 0, FALSE);
  gtk_drag_dest_set_target_list(widget, accepted);
  gtk_target_list_unref(accepted);
  Area *a = area.get();
  a->handlers = {
      g_signal_connect(widget, "drag-motion", G_CALLBACK(Motion), a),
      g_signal_connect(widget, "drag-leave", G_CALLBACK(LeaveLater), a),
      g_signal_connect(widget, "drag-drop", G_CALLBACK(Drop), a),
      g_signal_connect(widget, "drag-data-received", G_CALLBACK(Received), a),
  };
  a->source_handlers = {
      g_signal_connect(source, "drag-data-get", G_CALLBACK(DataGet), a),
      g_signal_connect(source, "drag-end", G_CALLBACK(DragEnd), a),
      g_signal_connect(source, "drag-failed", G_CALLBACK(DragFailed), a),
  };
  areas_[window] = std::move(area);
}

void QdGtkDragSupport::detach(uint32_t window) {
  auto it = areas_.find(window);
  if (it == areas_.end()) return;
  Area *area = it->second.get();
  Leave(area);
  for (gulong handler : area->handlers) g_signal_handler_disconnect(area->widget, handler);
  for (gulong handler : area->source_handlers) g_signal_handler_disconnect(area->source, handler);
  gtk_drag_dest_unset(area->widget);
  if (area->received != nullptr) gtk_selection_data_free(area->received);
  // A drag still running from here ends as failed.
  if (area->outgoing != nullptr) area->outgoing->ended = area->outgoing->failed = true;
  areas_.erase(it);
}

uint32_t QdGtkDragSupport::run(uint32_t window, uint32_t allowed_actions, GdkEvent *trigger,
                               const QdGRaster *image, int32_t offset_x, int32_t offset_y) {
  auto it = areas_.find(window);
  if (it == areas_.end() || board_ == nullptr) return kQdUiDragActionNone;
  // The drag offers the board's item; a board of private data only offers an empty one.
  QdRawClipboardItem *item = board_->getItemAtIndex(0);
  if (item == nullptr && (item = board_->createNewItem()) != nullptr && !board_->addItem(item)) {
    item->release();
    item = nullptr;
  }
  if (item == nullptr) return kQdUiDragActionNone;
  QdClipboardDataProvider *provider = item->getDataProvider();
  if (provider != nullptr) provider->retain();
  item->release();
  if (provider == nullptr) return kQdUiDragActionNone;
  Outgoing outgoing{provider, {}};
  GtkTargetList *targets = QdGtkTargetListForProvider(provider, &outgoing.types);
  Area *area = it->second.get();
  area->outgoing = &outgoing;
  const GdkDragAction actions =
      QdGtkActionsFromDropEffects(QdDragEffectsFromAllowedActions(allowed_actions));
  GdkDragContext *context =
      gtk_drag_begin_with_coordinates(area->source, targets, actions, 1, trigger, -1, -1);
  gtk_target_list_unref(targets);
  uint32_t action = kQdUiDragActionNone;
  if (context != nullptr) {
    g_object_ref(context);
    if (cairo_surface_t *icon =
            image != nullptr ? IconSurface(*image, offset_x, offset_y) : nullptr) {
      gtk_drag_set_icon_surface(context, icon);
      cairo_surface_destroy(icon);
    }
    // The drag runs in the loop until GTK says it ended, as a modal loop would.
    while (!outgoing.ended) g_main_context_iteration(nullptr, true);
    const bool dropped = !outgoing.failed && gdk_drag_drop_succeeded(context);
    action = QdDragActionFromDropResult(
        dropped, QdGtkDropEffectsFromActions(gdk_drag_context_get_selected_action(context)));
    g_object_unref(context);
  }
  auto still = areas_.find(window);
  if (still != areas_.end()) still->second->outgoing = nullptr;
  provider->release();
  return action;
}
