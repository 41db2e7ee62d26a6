#pragma once
// The host's real window for the tests that take pictures of a running game:
// Folder() reads the picture folder from an environment variable, Open()
// opens the window, Shot() draws frames of the world in it and writes the
// last one as a PNG into that folder. Owns the window; the world stays the
// caller's. Main thread only.
#include "app/HostOptions.h"
#include "app/WindowLoop.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/Input.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class ScreenshotWindow {
public:
    // The folder that `variable` names, or empty when it names none or no
    // display is there; the caller then skips its test.
    static std::string Folder(const char* variable)
    {
        const char* shots = std::getenv(variable);
        return shots && *shots && std::getenv("DISPLAY") ? shots : "";
    }
    // Opens the window; the pictures go to `into`, which is created.
    bool Open(const std::string& into, std::string& error)
    {
        folder = into;
        std::filesystem::create_directories(folder);
        engine::SetDataDir(MF_TEST_DATA_DIR); // the window takes its font from the "ui" bundle
        HostOptions o;
        window = std::make_unique<WindowLoop>();
        return window->Open(o, error);
    }
    // Draws `frames` frames of `world`, each a step of `dt` seconds, and
    // writes the last one as `name`.png.
    void Shot(engine::World& world, float dt, const std::string& name, int frames)
    {
        HostOptions o;
        o.screenshot = folder + "/" + name + ".png";
        int left = frames;
        window->Run(world, o, [&](float, float) {
            world.Step(dt);
            engine::ads::MobileAds::DeliverPending();
            return --left > 0;
        });
        // The window loop fed its own (idle) pointer; start clean again.
        engine::Input::Reset();
    }

private:
    std::string folder;
    std::unique_ptr<WindowLoop> window;
};
