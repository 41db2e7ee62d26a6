#pragma once
// The SDL2_mixer functions the audio backend plays through, taken from the
// shared library at run time rather than linked. The mixer brings some
// thirty libraries of its own (decoders for formats the game never plays,
// synthesisers, their helpers), whose loading and start-up would otherwise
// run on the main thread before the program starts; loaded here they load on
// the thread that opens the audio device, and stay out of the symbol scope
// the GL driver is bound against. The library is loaded once per process
// and never unloaded. The browser build links the mixer and fills the table
// with its functions directly.
// Threading: Get may be called from any thread (the first call loads); the
// table it returns does not change afterwards.
#include <string>

struct Mix_Chunk;
struct SDL_RWops;

namespace engine {

struct MixerLibrary {
    int (*OpenAudio)(int frequency, unsigned short format, int channels, int chunkSize) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*QuerySpec)(int* frequency, unsigned short* format, int* channels) = nullptr;
    int (*AllocateChannels)(int count) = nullptr;
    int (*ReserveChannels)(int count) = nullptr;
    int (*GroupChannels)(int from, int to, int tag) = nullptr;
    int (*GroupOldest)(int tag) = nullptr;
    void (*SetPostMix)(void (*mix)(void* user, unsigned char* stream, int length), void* user) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* source, int freeSource) = nullptr;
    void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
    Mix_Chunk* (*GetChunk)(int channel) = nullptr;
    int (*PlayChannel)(int channel, Mix_Chunk* chunk, int loops) = nullptr;
    int (*FadeInChannel)(int channel, Mix_Chunk* chunk, int loops, int ms) = nullptr;
    int (*FadeOutChannel)(int channel, int ms) = nullptr;
    int (*HaltChannel)(int channel) = nullptr;
    int (*Playing)(int channel) = nullptr;
    int (*Volume)(int channel, int volume) = nullptr;
    int (*MasterVolume)(int volume) = nullptr;
    void (*Pause)(int channel) = nullptr;
    void (*Resume)(int channel) = nullptr;

    // The loaded table, or null with `error` (the library or one of its
    // functions is missing; every later call gives the same answer).
    static const MixerLibrary* Get(std::string& error);
};

} // namespace engine
