// Linked into the suites that open GL. The system GL driver keeps a few allocations for the life of
// the process, in frames that cannot be symbolised for a suppression, so the sanitizer build does
// not check these suites for leaks. Every other suite is checked.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
