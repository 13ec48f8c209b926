// The shared library the test programs link: the engine's static libraries are linked into it
// whole, so this file only gives the library a translation unit of its own.
