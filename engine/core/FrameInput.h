#pragma once
// Per-frame input as plain data. The platform layer (engine/sdl) fills one
// FrameInput at the start of every frame; the scene reads it during the frame.
// Mouse and the first touch both drive the primary pointer.
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

struct PointerInput {
    bool held = false; // primary button / finger down at the end of the event pump
    bool pressed = false; // went down during this frame
    bool released = false; // went up during this frame (a tap inside one frame sets both)
    // Pixels in the window's drawable area, origin top-left, y down (as the
    // window system reports them).
    Vector2 position;
    // The same point in the engine's screen convention (origin bottom-left,
    // y up) for a drawable `height` pixels high.
    Vector2 BottomLeftPosition(int height) const { return { position.x, float(height) - position.y }; }
};

enum class KeyCode { Unknown, Escape, Enter, Space, Backspace, Back, F1, F2, F3, F11 };

struct FrameInput {
    PointerInput pointer;
    // UTF-8 text typed this frame (for input fields).
    std::string text;
    // Keys that went down this frame, in order.
    std::vector<KeyCode> keysPressed;
    bool quitRequested = false;
    // Drawable size in pixels; `resized` when it changed this frame.
    int width = 0, height = 0;
    bool resized = false;
    // The window is minimised (iconified or unmapped) at the end of the pump.
    bool minimized = false;

    bool KeyPressed(KeyCode k) const
    {
        for (KeyCode c : keysPressed)
            if (c == k)
                return true;
        return false;
    }
    // Clears the per-frame parts, keeps held state, position and size.
    void BeginFrame()
    {
        pointer.pressed = pointer.released = false;
        text.clear();
        keysPressed.clear();
        resized = false;
    }
};

} // namespace engine
