// The window opens Mesa, X11, D-Bus and SDL, which keep allocations for the
// life of the process; leak checks stay on in every other test binary.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
