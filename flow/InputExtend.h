#pragma once
// Pointer input for gameplay that ignores the pointer while it is over the
// user interface: each query is false while IsPointerOverUIObject() holds,
// otherwise the engine's button state of this frame.
class InputExtend {
public:
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Whether any user-interface graphic is hit at the pointer now (a fresh
    // result list each call).
    static bool IsPointerOverUIObject();
};
