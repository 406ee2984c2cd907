// Sanitizer defaults of the tests that start the engine (velmor_test_sanitizer_defaults).
//
// The engine unloads the platform at djExit, and with it the system libraries the platform
// pulled in (FFmpeg's dependencies, JACK and ALSA plug-ins). Allocations their constructors made
// while dlopen ran them are reported as leaks once the libraries are gone and their frames can
// no longer be named; only the loader's constructor call is left to match, and full unwinding on
// malloc is needed to see it.
extern "C" {

__attribute__((used, visibility("default"))) const char *__asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

__attribute__((used, visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:call_init\n"
           "leak:libasound.so\n"
           "leak:libcdio.so\n";
}

}  // extern "C"
