#pragma once
// FontRasteriser on SDL2_ttf: anti-aliased UTF-8 lines into RGBA images.
// Fonts are registered by name and pixel size; the font bytes stay owned
// (shared) by the rasteriser while the font is open. Main thread only.
#include "engine/render/Render.h"

#include <map>
#include <memory>
#include <string>

struct _TTF_Font;

namespace engine {

class SdlFontRasteriser : public FontRasteriser {
public:
    SdlFontRasteriser();
    ~SdlFontRasteriser() override;
    SdlFontRasteriser(const SdlFontRasteriser&) = delete;
    SdlFontRasteriser& operator=(const SdlFontRasteriser&) = delete;

    bool LoadFont(const std::string& fontName, std::shared_ptr<const std::string> bytes, int pixelSize,
        std::string& error) override;
    bool Render(const std::string& fontName, std::string_view text, Color color, Image& out) override;
    bool Measure(const std::string& fontName, std::string_view text, int& width, int& height) override;
    void UnloadFont(const std::string& fontName) override;
    // Fonts open now (one per name and size).
    std::size_t OpenFontCount() const { return fonts.size(); }
    int LineHeight(const std::string& fontName) const;

private:
    struct Font {
        std::shared_ptr<const std::string> bytes;
        _TTF_Font* font = nullptr;
    };
    std::map<std::string, Font> fonts;
    std::string scratch;
    bool ready = false;
};

} // namespace engine
