#pragma once
// Pointer input as gameplay sees it: the primary button (left mouse or first
// touch) held, pressed this frame, released this frame, and the pointer
// position in screen pixels (origin bottom-left, y up — the convention of
// every screen point in the engine).
//
// Feeding: once per frame, before the update phase, the host calls
// BeginFrame(); the SDL module or a scripted driver then reports button and
// position changes with Press/Release/Move. Pressed/released flags last for
// that frame only. A press and a release may both happen in one frame.
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <vector>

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

// A scripted pointer for tests and bots: a queue of steps applied one per
// frame from the world's frame start.
class ScriptedInput {
public:
    struct Step {
        enum Kind { Move, Press, Release, Click, Wait } kind;
        Vector2 point;
        int frames = 1; // Wait only
    };
    void Add(Step s) { steps.push_back(s); }
    void Click(Vector2 p) { steps.push_back({ Step::Click, p }); }
    void Drag(Vector2 from, Vector2 to, int frames);
    // Applies the next step; returns false when empty.
    bool ApplyNext();
    bool Empty() const { return next >= steps.size(); }

private:
    std::vector<Step> steps;
    size_t next = 0;
    int waited = 0;
};

} // namespace engine
