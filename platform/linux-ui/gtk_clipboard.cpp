// The GtkClipboard raw clipboard (see gtk_clipboard.h).
#include "platform/linux-ui/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <string.h>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_transfer.h"
#include "platform/linux-ui/gtk_transfer.h"

namespace {

class QdGtkRawClipboard;

// What GTK holds while our data is on the clipboard: the provider it reads and whether the
// offer is still the current one.
struct Offer {
  QdGtkRawClipboard *owner;           // null once the raw clipboard has gone
  QdClipboardDataProvider *provider;  // held
  std::vector<std::string> types;     // by target info
};

// Another program's offer, read through the clipboard's blocking requests.
class GtkForeignSource : public QdClipboardForeignSource {
 public:
  explicit GtkForeignSource(GtkClipboard *clipboard) : clipboard_(clipboard) {}

  bool listTypes(std::vector<std::string> *r_types) override {
    GdkAtom *targets = nullptr;
    gint count = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard_, &targets, &count)) return false;
    QdGtkTypesOfTargets(targets, size_t(count), r_types);
    g_free(targets);
    return true;
  }

  bool fetch(const std::string &type, std::string *r_bytes) override {
    if (type == kQdGtkTextType) {
      gchar *text = gtk_clipboard_wait_for_text(clipboard_);
      if (text == nullptr) return false;
      const bool made = QdClipboardImportFromDesktop(type, reinterpret_cast<const uint8_t *>(text),
                                                     strlen(text), r_bytes);
      g_free(text);
      return made;
    }
    GtkSelectionData *contents =
        gtk_clipboard_wait_for_contents(clipboard_, QdGtkTargetOfType(type));
    if (contents == nullptr) return false;
    const bool made = QdGtkImportSelection(type, contents, r_bytes);
    gtk_selection_data_free(contents);
    return made;
  }

 private:
  GtkClipboard *clipboard_;
};

class QdGtkRawClipboard : public QdRawClipboardBase {
 public:
  QdGtkRawClipboard() : clipboard_(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {}
  ~QdGtkRawClipboard() override {
    if (offer_ != nullptr) offer_->owner = nullptr;
  }

  // Another program's offer is never ours; our own item is while GTK still holds its offer
  // (an item not published yet counts as ours).
  bool isOwned() const override {
    if (item_ == nullptr) return true;
    if (item_->isExternal()) return false;
    return offer_ != nullptr || isDirty();
  }

  bool pushUpdates() override {
    if (!isDirty()) return true;
    QdClipboardDataProvider *provider = item_ != nullptr ? item_->getDataProvider() : nullptr;
    if (provider == nullptr) {
      if (offer_ != nullptr) gtk_clipboard_clear(clipboard_);
      takeDirty();
      return true;
    }
    Offer *offer = new Offer{this, provider, {}};
    provider->retain();
    GtkTargetList *list = QdGtkTargetListForProvider(provider, &offer->types);
    gint count = 0;
    GtkTargetEntry *targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // An item without representations (only private data) still claims the clipboard, so
    // another program's later copy takes it from us; GTK wants a table even for no targets.
    static GtkTargetEntry none;
    // GTK calls Clear for the offer it replaces, which may be our previous one.
    const bool set = gtk_clipboard_set_with_data(clipboard_, count > 0 ? targets : &none,
                                                 guint(count), Get, Clear, offer);
    gtk_target_table_free(targets, count);
    if (!set) {
      Clear(clipboard_, offer);
      return false;
    }
    offer_ = offer;
    gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
    takeDirty();
    return true;
  }

  bool pullUpdates() override {
    if (item_ != nullptr && isOwned()) return true;
    clear();
    takeDirty();
    if (!gtk_clipboard_wait_is_target_available(clipboard_, gdk_atom_intern("TARGETS", false)))
      return true;  // an empty desktop clipboard
    GtkForeignSource *source = new GtkForeignSource(clipboard_);
    setForeignSource(source);
    source->release();
    takeDirty();
    return true;
  }

  bool flushData() override {
    if (offer_ != nullptr) gtk_clipboard_store(clipboard_);
    return true;
  }

 private:
  static void Get(GtkClipboard *, GtkSelectionData *selection, guint info, gpointer data) {
    Offer *offer = static_cast<Offer *>(data);
    if (info >= offer->types.size()) return;
    QdGtkFillSelection(selection, offer->provider, offer->types[info]);
  }

  static void Clear(GtkClipboard *, gpointer data) {
    Offer *offer = static_cast<Offer *>(data);
    if (offer->owner != nullptr && offer->owner->offer_ == offer) offer->owner->offer_ = nullptr;
    offer->provider->release();
    delete offer;
  }

  GtkClipboard *clipboard_;
  Offer *offer_ = nullptr;  // GTK's, while it is the current one
};

}  // namespace

QdRawClipboard *QdGtkRawClipboardCreate() {
  return new QdGtkRawClipboard;
}
