// mf_bundle_inspect: lists the assets of a bundle file.
//   mf_bundle_inspect <bundle file> [--verify]
// Prints one line per asset: name, kind, size in bytes, checksum. --verify
// also reads every asset and checks its bytes. Exit code 1 on a damaged file.
#include "engine/assets/Bundle.h"
#include "engine/core/Log.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--verify") != 0)) {
        std::fprintf(stderr, "usage: mf_bundle_inspect <bundle file> [--verify]\n");
        return 2;
    }
    auto opened = engine::BundleFile::Open(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "mf_bundle_inspect: %s\n", opened.error.c_str());
        return 1;
    }
    const engine::BundleFile& bundle = *opened.bundle;
    bool verify = argc == 3;
    engine::SetLogToStderr(false);
    std::size_t width = 4;
    for (const engine::BundleEntry& e : bundle.Entries())
        width = std::max(width, e.name.size());
    std::printf("bundle %s: %zu assets, %" PRIu64 " bytes, format version %u\n", bundle.Name().c_str(),
        bundle.Entries().size(), bundle.FileSize(), engine::BundleFile::FormatVersion);
    std::printf("%-*s  %-10s  %10s  %-16s\n", int(width), "name", "kind", "size", "checksum");
    int damaged = 0;
    for (const engine::BundleEntry& e : bundle.Entries()) {
        const char* state = "";
        if (verify) {
            std::string error;
            if (!bundle.Read(e.name, e.kind, &error)) {
                state = "  CORRUPTED";
                ++damaged;
            }
        }
        std::printf("%-*s  %-10s  %10" PRIu64 "  %016" PRIx64 "%s\n", int(width), e.name.c_str(),
            engine::AssetKindName(e.kind), e.size, e.checksum, state);
    }
    return damaged == 0 ? 0 : 1;
}
