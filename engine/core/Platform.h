#pragma once
// What the platform the game is built for offers, for the few engine modules
// whose work differs by it. Game code never tests these; it reaches the
// differences through the engine's interfaces.
//  - kWeb: the browser build (WebAssembly, one thread, a main loop that
//    returns to the browser after every frame, storage synced to the
//    browser's persistent store).
//  - kThreads: worker threads can be started (false on the web build, which
//    runs on any static host without cross-origin isolation).
namespace engine::platform {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kWeb = true;
inline constexpr bool kThreads = false;
#else
inline constexpr bool kWeb = false;
inline constexpr bool kThreads = true;
#endif

} // namespace engine::platform

#include <functional>
#include <string>

namespace engine::platform {

// Runs `frame` once per display frame until it returns false, then `done`.
// Natively this is a plain loop and both have run when the call returns
// (true). In the browser the frames run from the browser's animation frames
// after the call has returned (false), so that the page stays responsive:
// `frame`, `done` and everything they reach must live on the heap, not in
// the caller's stack frame.
bool RunFrameLoop(std::function<bool()> frame, std::function<void()> done);

// Whether a screen can be drawn on: a display (X11 or Wayland) natively, a
// page in the browser build (not under node, which runs it headless).
bool HasScreen();

// The browser build's storage folder: what the page mounted there before the
// game started. Natively and under node: not mounted.
struct BrowserStorage {
    bool mounted = false; // the browser's persistent store backs the folder
    bool busy = false; // another tab of the page holds the store: nothing is mounted
    std::string refused; // non-empty: the browser refused its store (the reason)
    std::string folder; // where it is mounted
};
BrowserStorage GetBrowserStorage();
// Starts pushing the mounted folder to the browser's persistent store (one
// push at a time; a write during a push asks for another). False with
// `error` when the last push failed or the browser refused the store.
bool PersistBrowserStorage(std::string* error);
// Shows `text` on the page in place of the game (the browser build's
// counterpart of a message box before the game starts). Natively and under
// node: nothing.
void ShowPageMessage(const std::string& text);

} // namespace engine::platform
