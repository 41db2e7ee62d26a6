/*
 * Plays effects and looping music through SDL2_mixer, on a device opened either in place or on a
 * thread. OpenDevice does the blocking start-up for both routes, and Adopt then sets up the mixer
 * on the main thread. The play, stop and volume calls go through Settle, so the first of them
 * after a successful background opening takes the device over. Decoded sounds stay in a cache by
 * clip name until Close or until other bytes replace them. The opener's result crosses threads
 * under the handover mutex, and the audio callback uses the limiter between Adopt and Close.
 */
#include "engine/sdl/SdlAudio.h"

#include "engine/core/Log.h"
#include "engine/sdl/MixerLibrary.h"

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

// Touches no member, so the opening thread can run it while the main thread goes on using the
// backend.
bool SdlAudioBackend::OpenDevice(std::string& error)
{
    const MixerLibrary* mixer = MixerLibrary::Get(error);
    if (!mixer)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio init failed: ") + SDL_GetError();
        return false;
    }
    // Float mixing: channel sums are not clamped, so the limiter below sees
    // the real peaks of a volley and brings them under full scale.
    if (mixer->OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        error = std::string("cannot open the audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// A call during a background opening waits for it and uses its device; if that attempt failed, the
// device is tried once more here.
bool SdlAudioBackend::Open(std::string& error)
{
    if (state == State::Opening)
        JoinOpener(); // its result is taken over below
    if (Poll() == State::Open)
        return true;
    if (!OpenDevice(error)) {
        state = State::Failed;
        openError = error;
        return false;
    }
    Adopt();
    return true;
}

void SdlAudioBackend::OpenInBackground(std::function<void()> first)
{
    if (state == State::Open || state == State::Opening)
        return;
    {
        // Clear the last attempt's result, or Settle would take the old openerDone for the new
        // thread's.
        std::lock_guard<std::mutex> lock(handover);
        openerDone = false;
        openerOpened = false;
        openerError.clear();
    }
    openerFirst = std::move(first);
    opener = SDL_CreateThread(&SdlAudioBackend::RunOpener, "audio-open", this);
    if (!opener) {
        // No thread: open here and now.
        std::string error;
        // The result goes into the fields the thread would have filled, so the next Settle handles
        // both cases alike.
        bool opened = OpenDevice(error);
        std::lock_guard<std::mutex> lock(handover);
        openerDone = true;
        openerOpened = opened;
        openerError = std::move(error);
    }
    state = State::Opening;
}

int SdlAudioBackend::RunOpener(void* self)
{
    auto* backend = static_cast<SdlAudioBackend*>(self);
    if (backend->openerFirst)
        backend->openerFirst();
    std::string error;
    bool opened = OpenDevice(error);
    // Locked only after the slow OpenDevice, so a Poll in the meantime gets the mutex at once.
    std::lock_guard<std::mutex> lock(backend->handover);
    backend->openerDone = true;
    backend->openerOpened = opened;
    backend->openerError = std::move(error);
    return 0;
}

void SdlAudioBackend::JoinOpener()
{
    if (!opener)
        return;
    SDL_WaitThread(opener, nullptr);
    opener = nullptr;
    openerFirst = {};
}

SdlAudioBackend::State SdlAudioBackend::Poll()
{
    return Settle(true);
}

// Moves Opening on to Open or Failed once the opener is done; any other state is returned as it
// is. With takeFailure false a failed opening still reads as Opening, so callers keep remembering
// music and dropping effects until Poll is called.
SdlAudioBackend::State SdlAudioBackend::Settle(bool takeFailure)
{
    if (state != State::Opening)
        return state;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(handover);
        if (!openerDone || (!openerOpened && !takeFailure))
            return state;
        opened = openerOpened;
        openError = openerError;
    }
    JoinOpener();
    if (opened)
        Adopt();
    else
        state = State::Failed;
    return state;
}

void SdlAudioBackend::Adopt()
{
    openError.clear();
    mix = MixerLibrary::Get(openError); // loaded by OpenDevice
    channels = mix->AllocateChannels(16);
    mix->ReserveChannels(MusicChannels);
    int rate = 44100, chans = 2;
    Uint16 format = 0;
    mix->QuerySpec(&rate, &format, &chans);
    // The callback may run on the audio thread as soon as it is registered, so the limiter is
    // filled in first.
    limiter.rate = rate;
    limiter.channels = chans;
    limiter.gain = 1;
    // LimitPeaks reads the stream as floats, so a device with another sample format goes without
    // it.
    if (format == AUDIO_F32SYS)
        mix->SetPostMix(
            [](void* user, Uint8* stream, int len) {
                auto* l = static_cast<Limiter*>(user);
                // For 8192 bytes of stereo float: 8192 / 4 / 2 = 1024 frames.
                int frames = len / int(sizeof(float)) / std::max(1, l->channels);
                LimitPeaks(reinterpret_cast<float*>(stream), frames, l->channels, l->rate, l->gain);
            },
            &limiter);
    GroupEffectChannels();
    // Must come before SetVolume and PlayMusic: both call Settle, which in the Opening state would
    // enter Adopt again, and both need Open to reach the mixer.
    state = State::Open;
    SetVolume(master);
    if (muted)
        mix->Pause(-1);
    // The music asked for while the device was opening.
    AudioClip asked = std::move(pendingMusic);
    pendingMusic = {};
    music.clear();
    if (asked.bytes) {
        std::string error;
        if (!PlayMusic(asked, pendingMusicVolume, 0, error))
            Log("music '" + asked.name + "' cannot be played: " + error);
    }
}

// Tag 1 marks the effect channels for GroupOldest. It is set again after the channels grow, so
// that new ones join: 2 to 15 out of 16, then 2 to 31 out of 32.
void SdlAudioBackend::GroupEffectChannels()
{
    mix->GroupChannels(MusicChannels, channels - 1, 1);
}

void SdlAudioBackend::Close()
{
    if (state == State::Opening) {
        // An opened device is adopted first, so that the full shutdown below releases it; a failed
        // one ends in the early return.
        JoinOpener();
        Poll();
    }
    pendingMusic = {};
    if (state != State::Open) {
        music.clear();
        state = State::Closed;
        return;
    }
    music.clear();
    // The callback points into this object and channels may still be reading chunks, so both are
    // stopped before the chunks are freed.
    mix->SetPostMix(nullptr, nullptr);
    mix->HaltChannel(-1);
    for (auto& [name, c] : chunks)
        mix->FreeChunk(c.chunk);
    chunks.clear();
    mix->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    state = State::Closed;
}

// The chunk stays owned by the cache: it is valid until Close, or until the same name comes with
// other bytes.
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
            if (mix->GetChunk(ch) == it->second.chunk)
                mix->HaltChannel(ch);
        mix->FreeChunk(it->second.chunk);
        chunks.erase(it);
        it = chunks.end();
    }
    if (it == chunks.end()) {
        // The wrapper reads the clip's bytes in place, and the 1 makes LoadWAV_RW close it.
        SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes->data(), int(clip.bytes->size()));
        Mix_Chunk* chunk = rw ? mix->LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            error = "audio clip \"" + clip.name + "\" cannot be decoded: " + SDL_GetError();
            return nullptr;
        }
        it = chunks.emplace(clip.name, Cached { clip.bytes, chunk }).first;
    }
    return it->second.chunk;
}

namespace {
bool HasBytes(const AudioClip& clip, std::string& error)
{
    if (clip.bytes && !clip.bytes->empty())
        return true;
    error = "audio clip \"" + clip.name + "\" has no data";
    return false;
}
} // namespace

bool SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume, std::string& error)
{
    if (Settle(false) == State::Opening)
        return HasBytes(clip, error); // dropped: the device is not there yet
    if (state != State::Open) {
        error = "audio device is not open";
        return false;
    }
    Mix_Chunk* chunk = Decode(clip, error);
    if (!chunk)
        return false;
    int ch = mix->PlayChannel(-1, chunk, 0);
    if (ch < 0 && channels < MaxChannels) {
        // Doubling gives 16, 32, 64 and then stops at MaxChannels.
        channels = mix->AllocateChannels(std::min(MaxChannels, channels * 2));
        GroupEffectChannels();
        ch = mix->PlayChannel(-1, chunk, 0);
    }
    if (ch < 0) {
        // Only the effect group is searched, so music is not cut to make room.
        int oldest = mix->GroupOldest(1);
        if (oldest >= 0) {
            mix->HaltChannel(oldest);
            ch = mix->PlayChannel(oldest, chunk, 0);
        }
    }
    if (ch < 0) {
        error = std::string("cannot play \"") + clip.name + "\": " + SDL_GetError();
        return false;
    }
    float v = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    // Set on each play, because a channel keeps the volume of its previous sound. A volume of 0.5
    // gives 0.5 * 128 = 64.
    mix->Volume(ch, int(std::lround(v * MIX_MAX_VOLUME)));
    return true;
}

bool SdlAudioBackend::PlayMusic(const AudioClip& clip, float volume, float fadeSeconds, std::string& error)
{
    if (Settle(false) == State::Opening) {
        if (!HasBytes(clip, error))
            return false;
        // Remembered; it starts when the device opens.
        pendingMusic = clip;
        pendingMusicVolume = volume;
        music = clip.name;
        return true;
    }
    if (state != State::Open) {
        error = "audio device is not open";
        return false;
    }
    float v = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    int vol = int(std::lround(v * MIX_MAX_VOLUME));
    // 1.5 seconds gives 1500 ms; a negative or non-finite fade gives 0, an immediate change.
    int ms = std::isfinite(fadeSeconds) ? std::max(0, int(std::lround(fadeSeconds * 1000))) : 0;
    // The track already playing is not restarted; only its volume changes, without a fade.
    if (clip.name == music && mix->Playing(musicChannel)) {
        mix->Volume(musicChannel, vol);
        return true;
    }
    Mix_Chunk* chunk = Decode(clip, error);
    if (!chunk)
        return false;
    // The two music channels take turns (1 - 0 = 1, 1 - 1 = 0), so the old track can fade out
    // under the new one.
    int next = 1 - musicChannel;
    if (mix->Playing(musicChannel)) {
        if (ms > 0)
            mix->FadeOutChannel(musicChannel, ms);
        else
            mix->HaltChannel(musicChannel);
    }
    // A track still fading out here from an earlier change is cut, since its channel is needed
    // now.
    mix->HaltChannel(next);
    mix->Volume(next, vol);
    if ((ms > 0 ? mix->FadeInChannel(next, chunk, -1, ms) : mix->PlayChannel(next, chunk, -1)) < 0) {
        error = std::string("cannot play \"") + clip.name + "\": " + SDL_GetError();
        return false;
    }
    musicChannel = next;
    music = clip.name;
    return true;
}

void SdlAudioBackend::StopMusic(float fadeSeconds)
{
    // Forget the remembered track before Settle, which may adopt the device and would otherwise
    // start it.
    music.clear();
    pendingMusic = {};
    if (Settle(false) != State::Open)
        return;
    int ms = std::isfinite(fadeSeconds) ? std::max(0, int(std::lround(fadeSeconds * 1000))) : 0;
    for (int ch = 0; ch < MusicChannels; ++ch) {
        if (!mix->Playing(ch))
            continue;
        if (ms > 0)
            mix->FadeOutChannel(ch, ms);
        else
            mix->HaltChannel(ch);
    }
}

// A paused channel still counts as playing, so muting does not change the answer.
bool SdlAudioBackend::MusicPlaying() const
{
    return state == State::Open && (mix->Playing(0) || mix->Playing(1));
}

void SdlAudioBackend::StopAll()
{
    music.clear();
    pendingMusic = {};
    if (Settle(false) == State::Open)
        mix->HaltChannel(-1);
}

void SdlAudioBackend::SetVolume(float volume)
{
    // Stored before Settle, because Adopt applies master itself if this call takes the device
    // over.
    master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (Settle(false) == State::Open)
        mix->MasterVolume(muted ? 0 : int(std::lround(master * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::SetMuted(bool on)
{
    if (on == muted)
        return;
    // Changed first: SetVolume chooses between 0 and master by it, and Adopt, if reached from
    // there, pauses by it.
    muted = on;
    SetVolume(master);
    if (state != State::Open)
        return;
    if (muted)
        mix->Pause(-1);
    else
        mix->Resume(-1);
}

float SdlAudioBackend::MixerVolume() const
{
    if (state != State::Open)
        return -1;
    // Passing -1 asks for the volume without changing it. While muted the answer is 0, though
    // GetVolume still gives the game's value.
    return float(mix->MasterVolume(-1)) / float(MIX_MAX_VOLUME);
}

int SdlAudioBackend::PlayingCount() const
{
    return state == State::Open ? mix->Playing(-1) : 0;
}

} // namespace engine
