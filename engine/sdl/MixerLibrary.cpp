/*
 * Fills a table of SDL_mixer function pointers once per process and hands out the same table
 * afterwards. The browser build takes the addresses of linked functions, while other builds open
 * the shared library and look up each name. Both branches define their own Loaded and Load, so Get
 * works unchanged with either.
 */
#include "engine/sdl/MixerLibrary.h"

#include <mutex>
#if defined(__EMSCRIPTEN__)
#include <SDL_mixer.h>
#else
#include <dlfcn.h>
#endif

namespace engine {

namespace {
#if defined(__EMSCRIPTEN__)
// The page links the mixer: its functions are taken as they are.
struct Loaded {
    MixerLibrary table;
    bool ok = false;
    std::string error;
};

void Load(Loaded& loaded)
{
    MixerLibrary& t = loaded.table;
    t.OpenAudio = &Mix_OpenAudio;
    t.CloseAudio = &Mix_CloseAudio;
    t.QuerySpec = &Mix_QuerySpec;
    t.AllocateChannels = &Mix_AllocateChannels;
    t.ReserveChannels = &Mix_ReserveChannels;
    t.GroupChannels = &Mix_GroupChannels;
    t.GroupOldest = &Mix_GroupOldest;
    t.SetPostMix = &Mix_SetPostMix;
    t.LoadWAV_RW = &Mix_LoadWAV_RW;
    t.FreeChunk = &Mix_FreeChunk;
    t.GetChunk = &Mix_GetChunk;
    t.PlayChannel = &Mix_PlayChannel;
    t.FadeInChannel = &Mix_FadeInChannel;
    t.FadeOutChannel = &Mix_FadeOutChannel;
    t.HaltChannel = &Mix_HaltChannel;
    t.Playing = &Mix_Playing;
    t.Volume = &Mix_Volume;
    t.MasterVolume = &Mix_MasterVolume;
    t.Pause = &Mix_Pause;
    t.Resume = &Mix_Resume;
    loaded.ok = true;
}
#else
// The SONAME of SDL2_mixer 2.x, the version the backend is written for.
constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Keeps only the first missing name in error, so later failures do not overwrite it. The cast is
// unchecked: the compiler cannot notice a table signature that differs from the library's, so the
// two must be kept in step by hand.
template <class F> bool Resolve(void* library, const char* name, F& out, std::string& error)
{
    out = reinterpret_cast<F>(::dlsym(library, name));
    if (!out && error.empty())
        error = std::string("the sound mixer has no ") + name;
    return out != nullptr;
}

struct Loaded {
    MixerLibrary table;
    bool ok = false;
    std::string error;
};

void Load(Loaded& loaded)
{
    // Local: the mixer's libraries do not join the global symbol scope.
    void* library = ::dlopen(kMixerSoname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message when read and may return null, so it is called once and its
        // result tested.
        const char* why = ::dlerror();
        loaded.error = std::string("cannot load the sound mixer ") + kMixerSoname + ": " + (why ? why : "not found");
        return;
    }
    MixerLibrary& t = loaded.table;
    std::string& e = loaded.error;
    bool ok = Resolve(library, "Mix_OpenAudio", t.OpenAudio, e);
    // Resolve stands left of && so that it runs even after a failure; the other way round, the
    // first missing function would leave the remaining pointers unfilled.
    ok = Resolve(library, "Mix_CloseAudio", t.CloseAudio, e) && ok;
    ok = Resolve(library, "Mix_QuerySpec", t.QuerySpec, e) && ok;
    ok = Resolve(library, "Mix_AllocateChannels", t.AllocateChannels, e) && ok;
    ok = Resolve(library, "Mix_ReserveChannels", t.ReserveChannels, e) && ok;
    ok = Resolve(library, "Mix_GroupChannels", t.GroupChannels, e) && ok;
    ok = Resolve(library, "Mix_GroupOldest", t.GroupOldest, e) && ok;
    ok = Resolve(library, "Mix_SetPostMix", t.SetPostMix, e) && ok;
    ok = Resolve(library, "Mix_LoadWAV_RW", t.LoadWAV_RW, e) && ok;
    ok = Resolve(library, "Mix_FreeChunk", t.FreeChunk, e) && ok;
    ok = Resolve(library, "Mix_GetChunk", t.GetChunk, e) && ok;
    ok = Resolve(library, "Mix_PlayChannel", t.PlayChannel, e) && ok;
    ok = Resolve(library, "Mix_FadeInChannel", t.FadeInChannel, e) && ok;
    ok = Resolve(library, "Mix_FadeOutChannel", t.FadeOutChannel, e) && ok;
    ok = Resolve(library, "Mix_HaltChannel", t.HaltChannel, e) && ok;
    ok = Resolve(library, "Mix_Playing", t.Playing, e) && ok;
    ok = Resolve(library, "Mix_Volume", t.Volume, e) && ok;
    ok = Resolve(library, "Mix_MasterVolume", t.MasterVolume, e) && ok;
    ok = Resolve(library, "Mix_Pause", t.Pause, e) && ok;
    ok = Resolve(library, "Mix_Resume", t.Resume, e) && ok;
    // One missing function makes the whole load fail, so Get never hands out a table with null
    // entries.
    loaded.ok = ok;
}
#endif
} // namespace

const MixerLibrary* MixerLibrary::Get(std::string& error)
{
    static Loaded loaded;
    static std::once_flag once;
    // Threads arriving during the first load wait here until it finishes, so they see a complete
    // table or the final error. A failed load also counts as done and is not retried.
    std::call_once(once, [] { Load(loaded); });
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

} // namespace engine
