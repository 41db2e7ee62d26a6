/*
 * Moves the window's placement between the preference store, which holds floats, and the
 * configuration the window is opened with. Load checks each key through ReadWhole and takes size
 * and position only as pairs, Save writes the same keys back, and ApplyTo copies the fields over.
 */
#include "app/WindowPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/sdl/Window.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

// A whole number within [lo, hi] under `key`, or nothing (missing or bad).
std::optional<int> ReadWhole(const char* key, double lo, double hi)
{
    if (!engine::PrefsHasKey(key))
        return std::nullopt;
    float v = engine::PrefsGetFloat(key, 0);
    // These checks must precede the cast, because converting a NaN or a float beyond int's range
    // is undefined. 540.5 fails the floor test; a width of 199 fails the range.
    if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > hi) {
        engine::LogWarning(std::string("preference '") + key + "' holds " + std::to_string(v)
            + ", not a usable window value; ignored");
        return std::nullopt;
    }
    return static_cast<int>(v);
}

} // namespace

WindowPlacement WindowPlacement::Load()
{
    WindowPlacement p;
    auto w = ReadWhole("WindowWidth", MinSize, MaxSize);
    auto h = ReadWhole("WindowHeight", MinSize, MaxSize);
    // Half a size is dropped: a stored width of 800 without a usable height leaves 540 by 960.
    if (w && h) {
        p.width = *w;
        p.height = *h;
    }
    // Desktop coordinates stay far inside what a float holds exactly.
    auto x = ReadWhole("WindowX", -100000, 100000);
    auto y = ReadWhole("WindowY", -100000, 100000);
    if (x && y) {
        p.positioned = true;
        p.x = *x;
        p.y = *y;
    }
    if (auto f = ReadWhole("WindowFullScreen", 0, 1))
        p.fullscreen = *f == 1;
    return p;
}

void WindowPlacement::Save() const
{
    engine::PrefsSetFloat("WindowWidth", static_cast<float>(width));
    engine::PrefsSetFloat("WindowHeight", static_cast<float>(height));
    // Without a known position the stored keys stay untouched, so the centred default is not saved
    // as 0, 0.
    if (positioned) {
        engine::PrefsSetFloat("WindowX", static_cast<float>(x));
        engine::PrefsSetFloat("WindowY", static_cast<float>(y));
    }
    engine::PrefsSetFloat("WindowFullScreen", fullscreen ? 1.0f : 0.0f);
    engine::PrefsSave();
}

void WindowPlacement::ApplyTo(engine::WindowConfig& config) const
{
    config.width = width;
    config.height = height;
    config.positioned = positioned;
    config.x = x;
    config.y = y;
    config.fullscreen = fullscreen;
}
