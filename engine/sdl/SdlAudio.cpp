#include "engine/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::Open(std::string& error) {
    if (open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio init failed: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("cannot open the audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    channels = Mix_AllocateChannels(16);
    open = true;
    SetVolume(master);
    if (muted) Mix_Pause(-1);
    return true;
}

void SdlAudioBackend::Close() {
    if (!open) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks) Mix_FreeChunk(c.chunk);
    chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    open = false;
}

bool SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume, std::string& error) {
    if (!open) {
        error = "audio device is not open";
        return false;
    }
    if (!clip.bytes || clip.bytes->empty()) {
        error = "audio clip \"" + clip.name + "\" has no data";
        return false;
    }
    auto it = chunks.find(clip.name);
    if (it != chunks.end() && it->second.bytes != clip.bytes && *it->second.bytes != *clip.bytes) {
        // Same name, new bytes: let go of the old sound once nothing plays it.
        Mix_HaltChannel(-1);
        Mix_FreeChunk(it->second.chunk);
        chunks.erase(it);
        it = chunks.end();
    }
    if (it == chunks.end()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes->data(), int(clip.bytes->size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            error = "audio clip \"" + clip.name + "\" cannot be decoded: " + Mix_GetError();
            return false;
        }
        it = chunks.emplace(clip.name, Cached{clip.bytes, chunk}).first;
    }
    int ch = Mix_PlayChannel(-1, it->second.chunk, 0);
    if (ch < 0 && channels < MaxChannels) {
        channels = Mix_AllocateChannels(std::min(MaxChannels, channels * 2));
        ch = Mix_PlayChannel(-1, it->second.chunk, 0);
    }
    if (ch < 0) {
        int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            ch = Mix_PlayChannel(oldest, it->second.chunk, 0);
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

void SdlAudioBackend::StopAll() {
    if (open) Mix_HaltChannel(-1);
}

void SdlAudioBackend::SetVolume(float volume) {
    master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (open) Mix_MasterVolume(muted ? 0 : int(std::lround(master * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::SetMuted(bool on) {
    if (on == muted) return;
    muted = on;
    SetVolume(master);
    if (!open) return;
    if (muted) Mix_Pause(-1);
    else Mix_Resume(-1);
}

float SdlAudioBackend::MixerVolume() const {
    if (!open) return -1;
    return float(Mix_MasterVolume(-1)) / float(MIX_MAX_VOLUME);
}

int SdlAudioBackend::PlayingCount() const { return open ? Mix_Playing(-1) : 0; }

} // namespace engine
