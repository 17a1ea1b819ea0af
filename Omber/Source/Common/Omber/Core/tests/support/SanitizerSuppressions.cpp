// Leak checking in sanitizer builds: allocations that libraries keep for the
// life of the process are not leaks of ours. fontconfig keeps parts of its
// configuration until FcFini, which nothing may call while cairo and the
// font objects of the process still hold its patterns. glibc keeps the search
// path it splits from LOCPATH when setlocale loads a locale from there (the
// comma locale of the tests), once per locale name.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:__argz_add_sep\n";
}
