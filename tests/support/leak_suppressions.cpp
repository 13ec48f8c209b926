// What the leak checker of every test program leaves out: blocks the system libraries keep to
// the end of the process on purpose, which are theirs and not leaks of the engine.
extern "C" const char *__lsan_default_suppressions() {
  // Pango keeps the fontconfig configuration of a font map with registered files alive; GTK,
  // GLib and the accessibility bus keep theirs for the life of the process once GTK has been
  // started (or tried to start).
  return "leak:libfontconfig.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libdbus-1.so\n"
         "leak:libatk-bridge-2.0.so\n"
         // GStreamer's registry, plugins and their element classes live as long as the process.
         "leak:libgstreamer-1.0.so\nleak:libgst\n"
         // The CUPS client library, which the engine's printer loads, keeps a search path
         // glibc built for its locale.
         "leak:argz_add_sep\n"
         // WebKitGTK and its JavaScript engine keep their per-process state, and Mesa's
         // software renderer and the X extensions theirs, until the process ends.
         "leak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\nleak:swrast_dri.so\n"
         "leak:libXext.so\nleak:libEGL\nleak:libGLX\nleak:libgbm.so\nleak:libepoxy.so\n";
}
