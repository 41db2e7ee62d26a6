// mf_soundgen: writes the synthesised sounds into <out>/audio/<name>.wav.
//   mf_soundgen --config <content/config> --out <generated dir>
// The fixed game sounds ("click", "Merge", "gold", "victory", "fail"),
// every unit's AtkSound and DeathSound from arms.json and the music loops
// "BGM_Prepare" and "BGM_Battle". Only changed files are rewritten.
#include "tools/lib/Adpcm.h"
#include "tools/lib/FileUtil.h"
#include "tools/lib/GameNames.h"
#include "tools/lib/Synth.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    fs::path config, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--config")
            config = argv[i + 1];
        else if (arg == "--out")
            out = argv[i + 1];
    }
    if (config.empty() || out.empty()) {
        std::fprintf(stderr, "usage: mf_soundgen --config <content/config> --out <generated dir>\n");
        return 2;
    }
    std::string error;
    std::vector<tools::UnitNames> units;
    bool fallback = false;
    if (!tools::ReadUnitNames(config / "arms.json", units, fallback, error)) {
        std::fprintf(stderr, "mf_soundgen: error: %s\n", error.c_str());
        return 1;
    }
    if (fallback)
        std::printf("mf_soundgen: no arms.json yet, using the fallback unit list\n");

    struct Sound {
        tools::SoundStyle style;
        int variant;
    };
    std::map<std::string, Sound> sounds = {
        { "click", { tools::SoundStyle::Click, 1 } },
        { "Merge", { tools::SoundStyle::Merge, 1 } },
        { "gold", { tools::SoundStyle::Gold, 1 } },
        { "victory", { tools::SoundStyle::Victory, 1 } },
        { "fail", { tools::SoundStyle::Fail, 1 } },
    };
    // A name shared by several units takes the voice of the lowest id.
    for (const tools::UnitNames& u : units) {
        auto attack = u.type == 2 ? tools::SoundStyle::RangedAttack : tools::SoundStyle::MeleeAttack;
        if (!u.atkSound.empty())
            sounds.emplace(u.atkSound, Sound { attack, u.grade });
        // Each kind falls differently: armour and a heavy body, or a bow and a cry.
        auto death = u.type == 2 ? tools::SoundStyle::RangedDeath : tools::SoundStyle::Death;
        if (!u.deathSound.empty())
            sounds.emplace(u.deathSound, Sound { death, u.grade });
    }
    int written = 0;
    for (const auto& [name, sound] : sounds) {
        if (!tools::IsSafeAssetName(name)) {
            std::fprintf(stderr, "mf_soundgen: error: '%s' names sound '%s', which is not a valid asset name\n",
                (config / "arms.json").string().c_str(), name.c_str());
            return 1;
        }
        bool changed = false;
        std::string wav = tools::EncodeAdpcmWav(tools::Synthesize(sound.style, sound.variant), tools::kSampleRate);
        if (!tools::WriteIfChanged((out / "audio" / (name + ".wav")).string(), wav, &changed, &error)) {
            std::fprintf(stderr, "mf_soundgen: error: %s\n", error.c_str());
            return 1;
        }
        written += changed;
    }
    // The music loops of the two phases (the names the audio manager plays).
    const std::pair<const char*, tools::MusicStyle> music[]
        = { { "BGM_Prepare", tools::MusicStyle::Prepare }, { "BGM_Battle", tools::MusicStyle::Battle } };
    for (const auto& [name, style] : music) {
        bool changed = false;
        std::string wav = tools::EncodeAdpcmWav(tools::SynthesizeMusic(style), tools::kMusicSampleRate);
        if (!tools::WriteIfChanged((out / "audio" / (std::string(name) + ".wav")).string(), wav, &changed, &error)) {
            std::fprintf(stderr, "mf_soundgen: error: %s\n", error.c_str());
            return 1;
        }
        written += changed;
    }
    std::printf("mf_soundgen: %zu sounds, 2 music loops, %d rewritten\n", sounds.size(), written);
    return 0;
}
