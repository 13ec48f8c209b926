// The credential prompt: a dialog over the stack window with the request's host, port, realm
// and whether the password travels safely, and two fields. It is not modal
// and runs no loop of its own; the request waits, kept, until the dialog closes and answers it.
// Credentials are handed to the request only and never stored.
#include "browser/webkit/webkit_browser.h"

namespace {

struct Prompt {
  WebKitAuthenticationRequest *request;
  GtkWidget *dialog;
  GtkWidget *user;
  GtkWidget *password;
  gulong cancelled;
};

void Finish(Prompt *prompt) {
  if (prompt->cancelled != 0) g_signal_handler_disconnect(prompt->request, prompt->cancelled);
  g_object_unref(prompt->request);
  gtk_widget_destroy(prompt->dialog);
  delete prompt;
}

void Respond(GtkDialog *dialog, gint response, gpointer data) {
  auto *prompt = static_cast<Prompt *>(data);
  // Answering may cancel the request, which must not close the dialog under this call.
  g_signal_handler_disconnect(prompt->request, prompt->cancelled);
  prompt->cancelled = 0;
  const char *user = gtk_entry_get_text(GTK_ENTRY(prompt->user));
  const char *password = gtk_entry_get_text(GTK_ENTRY(prompt->password));
  // An empty field cancels, as Cancel does.
  if (response == GTK_RESPONSE_OK && *user != 0 && *password != 0) {
    WebKitCredential *credential =
        webkit_credential_new(user, password, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(prompt->request, credential);
    webkit_credential_free(credential);
  } else {
    webkit_authentication_request_cancel(prompt->request);
  }
  gtk_entry_set_text(GTK_ENTRY(prompt->password), "");
  Finish(prompt);
}

// The view went or the load stopped: the dialog closes without an answer.
void Cancelled(WebKitAuthenticationRequest *request, gpointer data) {
  Finish(static_cast<Prompt *>(data));
}

GtkWidget *AddLabel(GtkWidget *box, const char *name, const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_widget_set_name(label, name);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 2);
  return label;
}

GtkWidget *AddField(GtkWidget *grid, int row, const char *name, const char *label, bool secret) {
  gtk_grid_attach(GTK_GRID(grid), gtk_label_new(label), 0, row, 1, 1);
  GtkWidget *entry = gtk_entry_new();
  gtk_widget_set_name(entry, name);
  gtk_entry_set_visibility(GTK_ENTRY(entry), !secret);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_grid_attach(GTK_GRID(grid), entry, 1, row, 1, 1);
  return entry;
}

}  // namespace

bool QdWebKitShowAuthenticationPrompt(QdWebKitBrowser *browser,
                                      WebKitAuthenticationRequest *request) {
  const char *host = webkit_authentication_request_get_host(request);
  guint port = webkit_authentication_request_get_port(request);
  const char *realm = webkit_authentication_request_get_realm(request);
  // Securely when the connection that carries the password is encrypted, or when the scheme
  // of authentication never sends the password itself (digest, NTLM, negotiate).
  WebKitSecurityOrigin *origin = webkit_authentication_request_get_security_origin(request);
  const char *protocol = origin != nullptr ? webkit_security_origin_get_protocol(origin) : nullptr;
  const WebKitAuthenticationScheme scheme = webkit_authentication_request_get_scheme(request);
  const bool secure = (protocol != nullptr && g_ascii_strcasecmp(protocol, "https") == 0) ||
                      scheme == WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST ||
                      scheme == WEBKIT_AUTHENTICATION_SCHEME_NTLM ||
                      scheme == WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE;
  char *message = port != 0
                      ? g_strdup_printf("To view this page, you must log into this area on %s:%u",
                                        host != nullptr ? host : "", port)
                      : g_strdup_printf("To view this page, you must log into this area on %s",
                                        host != nullptr ? host : "");
  if (origin != nullptr) webkit_security_origin_unref(origin);

  GtkWidget *parent = browser->parent();
  GtkWidget *toplevel = parent != nullptr ? gtk_widget_get_toplevel(parent) : nullptr;
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      "Authentication Required",
      toplevel != nullptr && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      GTK_DIALOG_DESTROY_WITH_PARENT, "Cancel", GTK_RESPONSE_CANCEL, "Log In", GTK_RESPONSE_OK,
      nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  GtkWidget *box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  AddLabel(box, "message", message);
  AddLabel(box, "realm", realm != nullptr && *realm != 0 ? realm : "(unknown)");
  AddLabel(
      box, "security",
      secure ? "Your password will be sent securely." : "Your password will be sent unencrypted.");
  g_free(message);
  GtkWidget *grid = gtk_grid_new();
  gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 4);
  auto *prompt = new Prompt{WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request)), dialog,
                            AddField(grid, 0, "user", "Username:", false),
                            AddField(grid, 1, "password", "Password:", true), 0};
  prompt->cancelled = g_signal_connect(request, "cancelled", G_CALLBACK(Cancelled), prompt);
  g_signal_connect(dialog, "response", G_CALLBACK(Respond), prompt);
  gtk_widget_show_all(dialog);
  return true;
}
