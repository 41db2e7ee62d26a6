// The GL driver (llvmpipe), X11, D-Bus and SDL keep process-lifetime
// allocations that are not ours, and fully unwinding every allocation to
// suppress them by library makes the software renderer crawl. Leak checking
// is therefore off in this executable; the engine core's tests keep it.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
