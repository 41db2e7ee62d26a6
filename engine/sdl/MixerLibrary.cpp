#include "engine/sdl/MixerLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace engine {

namespace {
// The SONAME of SDL2_mixer 2.x, the version the backend is written for.
constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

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
        const char* why = ::dlerror();
        loaded.error = std::string("cannot load the sound mixer ") + kMixerSoname + ": " + (why ? why : "not found");
        return;
    }
    MixerLibrary& t = loaded.table;
    std::string& e = loaded.error;
    bool ok = Resolve(library, "Mix_OpenAudio", t.OpenAudio, e);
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
    loaded.ok = ok;
}
} // namespace

const MixerLibrary* MixerLibrary::Get(std::string& error)
{
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] { Load(loaded); });
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

} // namespace engine
