#pragma once
// Pointer input as gameplay sees it: the primary button (left mouse or first
// touch) held, pressed this frame, released this frame, and the pointer
// position in screen pixels (origin bottom-left, y up — the convention of
// every screen point in the engine).
//
// Feeding: once per frame, before the update phase, the host calls
// BeginFrame(); the SDL module, a test or a bot then reports button and
// position changes with Press/Release/Move. Pressed/released flags last for
// that frame only. A press and a release may both happen in one frame.
#include "engine/core/Math.h"

#include <string>

namespace engine {

class Input {
public:
    static bool GetMouseButton(int button); // held
    static bool GetMouseButtonDown(int button); // pressed this frame
    static bool GetMouseButtonUp(int button); // released this frame
    static Vector3 mousePosition(); // pixels, z = 0
    static int touchCount();

    // Feeding side (host, SDL module, tests, bots).
    static void BeginFrame();
    static void Move(Vector2 screenPoint);
    static void Press(Vector2 screenPoint);
    static void Release(Vector2 screenPoint);
    static void Reset();
    // Typed text of this frame (UTF-8) and key presses, for input fields.
    static void TypeText(const std::string& utf8);
    static const std::string& TypedText();
    static void PressKey(int key); // engine key codes below
    static bool GetKeyDown(int key);
    enum Key { KeyBackspace = 8, KeyReturn = 13, KeyEscape = 27, KeySpace = 32, KeyDelete = 127 };
};

} // namespace engine
