/*
 * Holds the pointer, typed text and keys in one static PointerState that the feeding calls write
 * and the query calls read. BeginFrame clears the down and up flags, the text and the keys but
 * leaves held and position, so a button kept down carries into later frames.
 */
#include "engine/core/Input.h"

#include <string>
#include <vector>

namespace engine {
namespace {
struct PointerState {
    bool held = false;
    bool down = false;
    bool up = false;
    Vector2 position {};
    std::string typed;
    std::vector<int> keys;
};
PointerState& P()
{
    static PointerState p;
    return p;
}
} // namespace

bool Input::GetMouseButton(int button)
{
    return button == 0 && P().held;
}
bool Input::GetMouseButtonDown(int button)
{
    return button == 0 && P().down;
}
bool Input::GetMouseButtonUp(int button)
{
    return button == 0 && P().up;
}
Vector3 Input::mousePosition()
{
    return { P().position.x, P().position.y, 0 };
}
int Input::touchCount()
{
    return P().held ? 1 : 0;
}

void Input::BeginFrame()
{
    P().down = false;
    P().up = false;
    P().typed.clear();
    P().keys.clear();
}
void Input::Move(Vector2 p)
{
    P().position = p;
}
void Input::Press(Vector2 p)
{
    P().position = p;
    // Only the change from up to down counts: a repeated Press while held just moves the pointer.
    if (!P().held)
        P().down = true;
    P().held = true;
}
void Input::Release(Vector2 p)
{
    P().position = p;
    // A Release with no Press before it raises no up flag. Press then Release in one frame leaves
    // down and up set and held false.
    if (P().held)
        P().up = true;
    P().held = false;
}
void Input::Reset()
{
    // Drops held and position too, and a button that was held gets no up flag.
    P() = PointerState {};
}
void Input::TypeText(const std::string& utf8)
{
    P().typed += utf8;
}
const std::string& Input::TypedText()
{
    return P().typed;
}
void Input::PressKey(int key)
{
    P().keys.push_back(key);
}
bool Input::GetKeyDown(int key)
{
    for (int k : P().keys)
        if (k == key)
            return true;
    return false;
}

} // namespace engine
