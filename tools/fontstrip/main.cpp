// mf_fontstrip: copies a TrueType font for the ui bundle with the outlines
// of glyphs outside the game's text ranges emptied (glyph indices, metrics
// and shaping rules unchanged, so the game's text renders the same).
//   mf_fontstrip <in.ttf> <out.ttf>
// The output is rewritten only when it changes.
#include "tools/lib/FileUtil.h"
#include "tools/lib/TrueTypeFont.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mf_fontstrip <in.ttf> <out.ttf>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tools::TrueTypeFont font;
    std::string error;
    if (!in || !font.Parse(bytes.str(), error)) {
        std::fprintf(stderr, "mf_fontstrip: error: %s: %s\n", argv[1], in ? error.c_str() : "cannot be read");
        return 1;
    }
    std::string out = font.Stripped(tools::IsGameTextCodePoint);
    bool changed = false;
    if (!tools::WriteIfChanged(argv[2], out, &changed, &error)) {
        std::fprintf(stderr, "mf_fontstrip: error: %s\n", error.c_str());
        return 1;
    }
    std::printf("mf_fontstrip: %s: %zu of %zu bytes%s\n", argv[2], out.size(), bytes.str().size(),
        changed ? "" : ", unchanged");
    return 0;
}
