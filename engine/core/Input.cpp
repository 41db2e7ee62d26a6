#include "engine/core/Input.h"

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
    if (!P().held)
        P().down = true;
    P().held = true;
}
void Input::Release(Vector2 p)
{
    P().position = p;
    if (P().held)
        P().up = true;
    P().held = false;
}
void Input::Reset()
{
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

void ScriptedInput::Drag(Vector2 from, Vector2 to, int frames)
{
    steps.push_back({ Step::Press, from });
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        steps.push_back({ Step::Move, from + (to - from) * t });
    }
    steps.push_back({ Step::Release, to });
}

bool ScriptedInput::ApplyNext()
{
    if (next >= steps.size())
        return false;
    Step& s = steps[next];
    switch (s.kind) {
    case Step::Move:
        Input::Move(s.point);
        break;
    case Step::Press:
        Input::Press(s.point);
        break;
    case Step::Release:
        Input::Release(s.point);
        break;
    case Step::Click:
        Input::Press(s.point);
        Input::Release(s.point);
        break;
    case Step::Wait:
        if (++waited < s.frames)
            return true;
        waited = 0;
        break;
    }
    ++next;
    return true;
}
} // namespace engine
