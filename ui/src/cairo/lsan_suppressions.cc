// Pango's font map loads the system's default font configuration on a
// thread of its own, and fontconfig leaks a few bytes while parsing it; the
// leak checker of sanitizer builds is told to pass over fontconfig's own
// allocations. Compiled into the tests of every folder that draws with pango
// (and into kiv-osk and the art generator in sanitizer builds), never linked
// from a library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
