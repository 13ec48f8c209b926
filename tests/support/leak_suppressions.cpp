// What the leak checker of every test program leaves out: blocks the system libraries keep to
// the end of the process on purpose, which are theirs and not leaks of the engine.
extern "C" const char *__lsan_default_suppressions() {
  // Pango keeps the fontconfig configuration of a font map with registered files alive.
  return "leak:libfontconfig.so\n";
}
