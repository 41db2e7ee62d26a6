// mf_packer: builds the bundle files from the content folders.
//   mf_packer --out <data dir> --source <root> [--source <root>...] [bundle...]
// Without bundle names it builds every shipped bundle. Each root holds one
// folder per bundle; later roots add to earlier ones (a clash is an error).
#include "tools/lib/Packer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> roots;
    std::filesystem::path out;
    std::vector<std::string> bundles;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--source" && i + 1 < argc) {
            roots.emplace_back(argv[++i]);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (!arg.empty() && arg[0] != '-') {
            bundles.push_back(arg);
        } else {
            std::fprintf(stderr, "usage: mf_packer --out <data dir> --source <root>... [--quiet] [bundle...]\n");
            return 2;
        }
    }
    if (out.empty() || roots.empty()) {
        std::fprintf(stderr, "usage: mf_packer --out <data dir> --source <root>... [--quiet] [bundle...]\n");
        return 2;
    }
    if (bundles.empty())
        bundles = tools::ShippedBundles();

    int failures = 0;
    for (const std::string& bundle : bundles) {
        tools::PackStats stats;
        std::vector<std::string> warnings;
        std::string error;
        bool ok = tools::PackBundle(roots, bundle, out, stats, warnings, error);
        for (const std::string& w : warnings)
            std::fprintf(stderr, "mf_packer: warning: %s\n", w.c_str());
        if (!ok) {
            std::fprintf(stderr, "mf_packer: error: %s\n", error.c_str());
            ++failures;
            continue;
        }
        if (!quiet || stats.written)
            std::printf("mf_packer: %-10s %4d assets %10llu bytes%s\n", bundle.c_str(), stats.assets,
                static_cast<unsigned long long>(stats.bytes), stats.written ? " (written)" : "");
    }
    return failures == 0 ? 0 : 1;
}
