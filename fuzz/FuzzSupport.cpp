/*
 * Gives each fuzz process a folder of its own, named by its process id and made at the first
 * Scratch call, and points the engine's storage and data paths at it. The folder goes away through
 * an exit handler.
 */
#include "fuzz/FuzzSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzz {

const std::string& Scratch()
{
    // Kept alive past static destruction: the exit handler below needs it.
    static const std::string* dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("mf_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        auto* path = new std::string(d.string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return path;
    }();
    return *dir;
}

void QuietSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    engine::SetLogToStderr(false);
    engine::SetPersistentDataPath(Scratch());
    engine::SetDataDir(Scratch());
}

void WriteScratch(const std::string& name, std::string_view bytes)
{
    // Truncating matters: a shorter text must not keep the tail of a longer one.
    std::ofstream out(Scratch() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace fuzz
