// The dialog host on a GTK display: the file, save and folder choosers through
// GtkFileChooserNative (the desktop's own dialog where a portal serves one, GTK's otherwise)
// and the colour chooser through GtkColorChooserDialog, which offers the custom colours as a
// palette, and error messages through GtkMessageDialog. Each runs modally in a nested main loop
// over the owner window.
#include <gtk/gtk.h>

#include "platform/linux-ui/standard_dialogs.h"

namespace {

// The toplevel window of a stack window's layer host; null without one.
GtkWindow *OwnerWindow(void *owner) {
  if (owner == nullptr) return nullptr;
  GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(owner));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GtkFileFilter *CreateFilter(const QdUiFileType &type) {
  GtkFileFilter *filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, type.label.c_str());
  size_t at = 0;
  while (at <= type.pattern.size()) {
    size_t end = type.pattern.find(';', at);
    if (end == std::string::npos) end = type.pattern.size();
    std::string pattern = type.pattern.substr(at, end - at);
    // "*.*" means every file, also those without an extension.
    if (pattern == "*.*") pattern = "*";
    if (!pattern.empty()) gtk_file_filter_add_pattern(filter, pattern.c_str());
    at = end + 1;
  }
  return filter;
}

GdkRGBA ToRgba(QdUiRgb color) {
  return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1.0};
}

uint8_t ToByte(double component) {
  const double clamped = component < 0 ? 0 : (component > 1 ? 1 : component);
  return uint8_t(clamped * 255 + 0.5);
}

// Shows the dialog and waits in the main loop for its response, as gtk_native_dialog_run
// does; when `stop` answers true meanwhile (the engine is quitting: a closed window, say) the
// dialog is hidden and answers as cancelled.
gint Run(GtkNativeDialog *dialog, bool (*stop)()) {
  gint response = GTK_RESPONSE_NONE;
  const gulong handler = g_signal_connect(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog *, gint answer, gpointer data) {
        *static_cast<gint *>(data) = answer;
      }),
      &response);
  gtk_native_dialog_show(dialog);
  while (response == GTK_RESPONSE_NONE) {
    if (stop != nullptr && stop()) {
      gtk_native_dialog_hide(dialog);
      response = GTK_RESPONSE_CANCEL;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_signal_handler_disconnect(dialog, handler);
  return response;
}

class GtkDialogs : public QdUiDialogHost {
 public:
  int32_t runFileDialog(const QdUiFileDialogRequest &request, std::vector<std::string> *r_paths,
                        uint32_t *r_type) override {
    const bool folder = (request.options & kQdUiDialogFolder) != 0;
    const bool save = !folder && (request.options & kQdUiDialogSave) != 0;
    const GtkFileChooserAction action = folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                        : save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative *native = gtk_file_chooser_native_new(
        request.prompt.c_str(), OwnerWindow(request.owner), action, nullptr, nullptr);
    if (native == nullptr) return 1;
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!save)
      gtk_file_chooser_set_select_multiple(chooser, (request.options & kQdUiDialogMultiple) != 0);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.initial_folder.empty())
      gtk_file_chooser_set_current_folder(chooser, request.initial_folder.c_str());
    if (save && !request.initial_name.empty())
      gtk_file_chooser_set_current_name(chooser, request.initial_name.c_str());
    std::vector<GtkFileFilter *> filters;
    for (const QdUiFileType &type : request.types) {
      GtkFileFilter *filter = CreateFilter(type);
      filters.push_back(filter);
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    if (!filters.empty()) gtk_file_chooser_set_filter(chooser, filters[0]);

    const gint response = Run(GTK_NATIVE_DIALOG(native), request.stop);
    if (response == GTK_RESPONSE_ACCEPT) {
      GSList *names = gtk_file_chooser_get_filenames(chooser);
      for (GSList *item = names; item != nullptr; item = item->next) {
        r_paths->push_back(static_cast<const char *>(item->data));
        g_free(item->data);
      }
      g_slist_free(names);
      GtkFileFilter *chosen = gtk_file_chooser_get_filter(chooser);
      for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen) *r_type = uint32_t(i + 1);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
    g_object_unref(native);
    return 0;
  }

  bool runColorDialog(QdUiRgb initial, const QdUiRgb custom[16], void *owner,
                      QdUiRgb *r_color) override {
    GtkWidget *dialog = gtk_color_chooser_dialog_new(nullptr, OwnerWindow(owner));
    if (dialog == nullptr) return false;
    GtkColorChooser *chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    GdkRGBA palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = ToRgba(custom[i]);
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, 16, palette);
    const GdkRGBA start = ToRgba(initial);
    gtk_color_chooser_set_rgba(chooser, &start);
    const bool chosen = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    if (chosen) {
      GdkRGBA color;
      gtk_color_chooser_get_rgba(chooser, &color);
      *r_color = QdUiRgb{ToByte(color.red), ToByte(color.green), ToByte(color.blue)};
    }
    gtk_widget_destroy(dialog);
    return chosen;
  }

  void runErrorDialog(const std::string &title, const std::string &text, void *owner) override {
    GtkWidget *dialog = gtk_message_dialog_new(
        OwnerWindow(owner), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    if (dialog == nullptr) return;
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
};

}  // namespace

std::unique_ptr<QdUiDialogHost> QdGtkDialogsCreate() {
  return std::make_unique<GtkDialogs>();
}
