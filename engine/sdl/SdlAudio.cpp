#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

#if defined(__EMSCRIPTEN__)
#include <emscripten/em_macros.h>
// SDL's browser audio calls these helpers of the page's runtime.
EM_JS_DEPS(mf_sdl_audio, "$autoResumeAudioContext,$dynCall");
#endif

namespace engine {

SdlAudioBackend::~SdlAudioBackend()
{
    Close();
}

bool SdlAudioBackend::Open(std::string& error)
{
    if (open)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio init failed: ") + SDL_GetError();
        return false;
    }
    // Float mixing: channel sums are not clamped, so the limiter below sees
    // the real peaks of a volley and brings them under full scale.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        error = std::string("cannot open the audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    channels = Mix_AllocateChannels(16);
    Mix_ReserveChannels(MusicChannels);
    int rate = 44100, chans = 2;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &chans);
    limiter.rate = rate;
    limiter.channels = chans;
    limiter.gain = 1;
    if (format == AUDIO_F32SYS)
        Mix_SetPostMix(
            [](void* user, Uint8* stream, int len) {
                auto* l = static_cast<Limiter*>(user);
                int frames = len / int(sizeof(float)) / std::max(1, l->channels);
                LimitPeaks(reinterpret_cast<float*>(stream), frames, l->channels, l->rate, l->gain);
            },
            &limiter);
    GroupEffectChannels();
    open = true;
    SetVolume(master);
    if (muted)
        Mix_Pause(-1);
    return true;
}

void SdlAudioBackend::GroupEffectChannels()
{
    Mix_GroupChannels(MusicChannels, channels - 1, 1);
}

void SdlAudioBackend::Close()
{
    if (!open)
        return;
    music.clear();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks)
        Mix_FreeChunk(c.chunk);
    chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    open = false;
}

Mix_Chunk* SdlAudioBackend::Decode(const AudioClip& clip, std::string& error)
{
    if (!clip.bytes || clip.bytes->empty()) {
        error = "audio clip \"" + clip.name + "\" has no data";
        return nullptr;
    }
    auto it = chunks.find(clip.name);
    // The same sound loaded again (the asset cache let go of it meanwhile):
    // keep its decoded chunk and hold the bytes the game holds, not a second copy.
    if (it != chunks.end() && it->second.bytes != clip.bytes && *it->second.bytes == *clip.bytes)
        it->second.bytes = clip.bytes;
    if (it != chunks.end() && it->second.bytes != clip.bytes && *it->second.bytes != *clip.bytes) {
        // Same name, new bytes: let go of the old sound once nothing plays it.
        for (int ch = 0; ch < channels; ++ch)
            if (Mix_GetChunk(ch) == it->second.chunk)
                Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second.chunk);
        chunks.erase(it);
        it = chunks.end();
    }
    if (it == chunks.end()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes->data(), int(clip.bytes->size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            error = "audio clip \"" + clip.name + "\" cannot be decoded: " + Mix_GetError();
            return nullptr;
        }
        it = chunks.emplace(clip.name, Cached { clip.bytes, chunk }).first;
    }
    return it->second.chunk;
}

bool SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume, std::string& error)
{
    if (!open) {
        error = "audio device is not open";
        return false;
    }
    Mix_Chunk* chunk = Decode(clip, error);
    if (!chunk)
        return false;
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0 && channels < MaxChannels) {
        channels = Mix_AllocateChannels(std::min(MaxChannels, channels * 2));
        GroupEffectChannels();
        ch = Mix_PlayChannel(-1, chunk, 0);
    }
    if (ch < 0) {
        int oldest = Mix_GroupOldest(1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            ch = Mix_PlayChannel(oldest, chunk, 0);
        }
    }
    if (ch < 0) {
        error = std::string("cannot play \"") + clip.name + "\": " + Mix_GetError();
        return false;
    }
    float v = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    Mix_Volume(ch, int(std::lround(v * MIX_MAX_VOLUME)));
    return true;
}

bool SdlAudioBackend::PlayMusic(const AudioClip& clip, float volume, float fadeSeconds, std::string& error)
{
    if (!open) {
        error = "audio device is not open";
        return false;
    }
    float v = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    int vol = int(std::lround(v * MIX_MAX_VOLUME));
    int ms = std::isfinite(fadeSeconds) ? std::max(0, int(std::lround(fadeSeconds * 1000))) : 0;
    if (clip.name == music && Mix_Playing(musicChannel)) {
        Mix_Volume(musicChannel, vol);
        return true;
    }
    Mix_Chunk* chunk = Decode(clip, error);
    if (!chunk)
        return false;
    int next = 1 - musicChannel;
    if (Mix_Playing(musicChannel)) {
        if (ms > 0)
            Mix_FadeOutChannel(musicChannel, ms);
        else
            Mix_HaltChannel(musicChannel);
    }
    Mix_HaltChannel(next);
    Mix_Volume(next, vol);
    if ((ms > 0 ? Mix_FadeInChannel(next, chunk, -1, ms) : Mix_PlayChannel(next, chunk, -1)) < 0) {
        error = std::string("cannot play \"") + clip.name + "\": " + Mix_GetError();
        return false;
    }
    musicChannel = next;
    music = clip.name;
    return true;
}

void SdlAudioBackend::StopMusic(float fadeSeconds)
{
    music.clear();
    if (!open)
        return;
    int ms = std::isfinite(fadeSeconds) ? std::max(0, int(std::lround(fadeSeconds * 1000))) : 0;
    for (int ch = 0; ch < MusicChannels; ++ch) {
        if (!Mix_Playing(ch))
            continue;
        if (ms > 0)
            Mix_FadeOutChannel(ch, ms);
        else
            Mix_HaltChannel(ch);
    }
}

bool SdlAudioBackend::MusicPlaying() const
{
    return open && (Mix_Playing(0) || Mix_Playing(1));
}

void SdlAudioBackend::StopAll()
{
    music.clear();
    if (open)
        Mix_HaltChannel(-1);
}

void SdlAudioBackend::SetVolume(float volume)
{
    master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (open)
        Mix_MasterVolume(muted ? 0 : int(std::lround(master * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::SetMuted(bool on)
{
    if (on == muted)
        return;
    muted = on;
    SetVolume(master);
    if (!open)
        return;
    if (muted)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

float SdlAudioBackend::MixerVolume() const
{
    if (!open)
        return -1;
    return float(Mix_MasterVolume(-1)) / float(MIX_MAX_VOLUME);
}

int SdlAudioBackend::PlayingCount() const
{
    return open ? Mix_Playing(-1) : 0;
}

} // namespace engine
