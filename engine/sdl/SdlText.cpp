/*
 * Renders and measures lines of UTF-8 text with SDL_ttf, from fonts kept open by name. LoadFont
 * opens a font from memory and stores it with its bytes; Render, Measure and LineHeight look it up
 * and answer false or 0 for an unknown name. Render and Measure share one scratch string, so they
 * must not run at the same time.
 */
#include "engine/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstring>

namespace engine {

SdlFontRasteriser::SdlFontRasteriser()
{
    ready = TTF_Init() == 0;
}

SdlFontRasteriser::~SdlFontRasteriser()
{
    // Fonts have to be closed while SDL_ttf is still running, so before TTF_Quit.
    for (auto& [name, f] : fonts)
        TTF_CloseFont(f.font);
    fonts.clear();
    if (ready)
        TTF_Quit();
}

bool SdlFontRasteriser::LoadFont(
    const std::string& fontName, std::shared_ptr<const std::string> bytes, int pixelSize, std::string& error)
{
    if (!ready) {
        error = std::string("SDL_ttf is not available: ") + TTF_GetError();
        return false;
    }
    if (!bytes || bytes->empty()) {
        error = "font \"" + fontName + "\" has no data";
        return false;
    }
    if (pixelSize <= 0 || pixelSize > 1000) {
        error = "font \"" + fontName + "\": bad pixel size " + std::to_string(pixelSize);
        return false;
    }
    // SDL_ttf reads glyphs from this memory as long as the font is open, so the bytes are stored
    // beside it below. The 1 hands the wrapper to SDL_ttf to close.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        error = "font \"" + fontName + "\" cannot be opened: " + TTF_GetError();
        return false;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // An old font of this name is closed only now, so a failed load leaves it usable.
    auto it = fonts.find(fontName);
    if (it != fonts.end())
        TTF_CloseFont(it->second.font);
    fonts[fontName] = Font { std::move(bytes), font };
    return true;
}

void SdlFontRasteriser::UnloadFont(const std::string& fontName)
{
    auto it = fonts.find(fontName);
    if (it == fonts.end())
        return;
    TTF_CloseFont(it->second.font);
    fonts.erase(it);
}

bool SdlFontRasteriser::Render(const std::string& fontName, std::string_view text, Color color, Image& out)
{
    auto it = fonts.find(fontName);
    if (it == fonts.end())
        return false;
    if (text.empty()) {
        out.Resize(0, 0);
        return true;
    }
    scratch.assign(text.data(), text.size()); // SDL_ttf wants a terminated string
    SDL_Color white { 255, 255, 255, 255 };
    SDL_Surface* s = TTF_RenderUTF8_Blended(it->second.font, scratch.c_str(), white);
    if (!s)
        return false;
    // RGBA32 puts the bytes in the order R, G, B, A on any endianness, which the loop below relies
    // on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba)
        return false;
    if (out.Width() != rgba->w || out.Height() != rgba->h)
        out.Resize(rgba->w, rgba->h);
    std::uint32_t tint = color.ToRgba8();
    // Red is the lowest byte: 0x80FF0000 gives red 0, green 0, blue 255 and alpha 128.
    const unsigned tr = tint & 0xff, tg = (tint >> 8) & 0xff, tb = (tint >> 16) & 0xff, ta = tint >> 24;
    SDL_LockSurface(rgba);
    std::uint8_t* dst = out.Data();
    for (int y = 0; y < rgba->h; ++y) {
        // Surface rows are found by pitch, which can be more than width * 4, while dst runs on
        // without gaps.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x, dst += 4) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            dst[0] = std::uint8_t(p[0] * tr / 255);
            dst[1] = std::uint8_t(p[1] * tg / 255);
            dst[2] = std::uint8_t(p[2] * tb / 255);
            // The glyph's coverage scaled by the tint's alpha: 128 * 128 / 255 = 64.
            dst[3] = std::uint8_t(p[3] * ta / 255);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    out.MarkChanged();
    return true;
}

bool SdlFontRasteriser::Measure(const std::string& fontName, std::string_view text, int& width, int& height)
{
    auto it = fonts.find(fontName);
    if (it == fonts.end())
        return false;
    // Copied to get a terminating zero; a zero byte inside the text would end it early.
    scratch.assign(text.data(), text.size());
    if (TTF_SizeUTF8(it->second.font, scratch.c_str(), &width, &height) != 0)
        return false;
    return true;
}

// The step from one line to the next, which can differ from the height Measure gives for a single
// line.
int SdlFontRasteriser::LineHeight(const std::string& fontName) const
{
    auto it = fonts.find(fontName);
    return it == fonts.end() ? 0 : TTF_FontLineSkip(it->second.font);
}

} // namespace engine
