#include "engine/core/Platform.h"

#include <cstdlib>
#include <memory>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#if defined(__EMSCRIPTEN__)
EM_JS_DEPS(mf_platform, "$stringToNewUTF8,$UTF8ToString");
#endif

namespace engine::platform {

#if defined(__EMSCRIPTEN__)

namespace {

struct FrameLoop {
    std::function<bool()> frame;
    std::function<void()> done;
};

void RunBrowserFrame(void* arg)
{
    auto* loop = static_cast<FrameLoop*>(arg);
    if (loop->frame())
        return;
    emscripten_cancel_main_loop();
    // The loop ends here, on the browser's call: nothing of it is used afterwards.
    std::unique_ptr<FrameLoop> owned(loop);
    if (owned->done)
        owned->done();
}

// The page's loader (app/web/pre.js) fills Module.mfStorage before main runs.
// clang-format off
int MfStorageMounted()
{
    return EM_ASM_INT({ return Module.mfStorage && Module.mfStorage.mounted ? 1 : 0; });
}

int MfStorageBusy()
{
    return EM_ASM_INT({ return Module.mfStorage && Module.mfStorage.busy ? 1 : 0; });
}

// The page (app/web/index.html) offers Module.mfShowMessage.
void MfShowMessage(const char* text)
{
    EM_ASM({
        if (Module.mfShowMessage)
            Module.mfShowMessage(UTF8ToString($0));
    }, text);
}

// 0: the refusal, 1: the folder, 2: the last push's error. Owned by the caller (free).
char* MfStorageText(int which)
{
    return static_cast<char*>(EM_ASM_PTR({
        const s = Module.mfStorage || {};
        const text = ($0 == 0 ? s.refused : $0 == 1 ? s.folder : s.lastError) || "";
        return stringToNewUTF8(text);
    }, which));
}

void MfStoragePersist()
{
    EM_ASM({
        if (Module.mfPersistStorage)
            Module.mfPersistStorage();
    });
}

int MfHasDocument()
{
    return EM_ASM_INT({ return typeof document !== 'undefined' ? 1 : 0; });
}
// clang-format on

std::string TakeText(char* text)
{
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

} // namespace

bool RunFrameLoop(std::function<bool()> frame, std::function<void()> done)
{
    auto* loop = new FrameLoop { std::move(frame), std::move(done) };
    // 0 frames per second: the browser's animation frames; no simulated
    // infinite loop, so this returns to the caller at once.
    emscripten_set_main_loop_arg(&RunBrowserFrame, loop, 0, 0);
    return false;
}

bool HasScreen()
{
    return MfHasDocument() != 0;
}

BrowserStorage GetBrowserStorage()
{
    BrowserStorage s;
    s.mounted = MfStorageMounted() != 0;
    s.busy = MfStorageBusy() != 0;
    s.refused = TakeText(MfStorageText(0));
    s.folder = TakeText(MfStorageText(1));
    return s;
}

bool PersistBrowserStorage(std::string* error)
{
    std::string refused = TakeText(MfStorageText(0));
    std::string last = TakeText(MfStorageText(2));
    if (!refused.empty() || !last.empty()) {
        if (error)
            *error = "browser storage: " + (refused.empty() ? last : refused);
        // A failed push is tried again with this write.
        if (refused.empty())
            MfStoragePersist();
        return false;
    }
    MfStoragePersist();
    return true;
}

void ShowPageMessage(const std::string& text)
{
    MfShowMessage(text.c_str());
}

#else

bool RunFrameLoop(std::function<bool()> frame, std::function<void()> done)
{
    const std::function<bool()> run = std::move(frame);
    const std::function<void()> end = std::move(done);
    while (run()) { }
    if (end)
        end();
    return true;
}

bool HasScreen()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

BrowserStorage GetBrowserStorage()
{
    return {};
}

bool PersistBrowserStorage(std::string* error)
{
    if (error)
        *error = "no browser storage";
    return false;
}

void ShowPageMessage(const std::string&)
{
}

#endif

} // namespace engine::platform
