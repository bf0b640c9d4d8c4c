// Fontconfig, which pango loads for the painter, leaks a few bytes of its
// own while it parses the system's font configuration; the leak checker of
// sanitizer builds passes over fontconfig's allocations. Linked into the
// tests, and into kiv-osk in sanitizer builds only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
