// The font library keeps its caches for the life of the process; those are not the program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
