/*
 * Turns pointer, selection and keyboard events into widget state, visuals and change events.
 * Selectable holds the shared pressed and interactable state and draws it; the other widgets add
 * their own value on top. Value changes in Toggle, Slider and InputField follow one pattern:
 * filter or clamp the input, return if nothing changed, store the value, refresh the visuals and
 * then notify listeners. Storing before notifying matters, since listeners and toggle groups may
 * call back into the widget and must find the new value.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameCall.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PersistentCall::Invoke() const
{
    if (Node* n = target.Get())
        n->CallMethod(method);
    else
        LogError("Button call '" + method + "': its target node is gone");
}

// ---- Selectable ---------------------------------------------------------------

Graphic* Selectable::TargetGraphic() const
{
    // An assigned graphic wins; the node's own graphic is used only when the reference yields
    // nothing.
    if (Graphic* g = targetGraphic.Get())
        return g;
    return node ? node->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetInteractable(bool value)
{
    // The press is dropped before the visuals are updated, so the scale returns to rest and
    // enabling the widget again does not show it as held.
    interactable = value;
    if (!value)
        pressed = false;
    UpdateVisual();
}

void Selectable::ApplyPressedScale()
{
    bool down = pressed && interactable && pressedScale != 1;
    if (down == scaledDown || !node)
        return;
    if (down) {
        restScale = node->GetLocalScale();
        node->SetLocalScale(restScale * pressedScale);
    } else {
        node->SetLocalScale(restScale);
    }
    scaledDown = down;
}

void Selectable::UpdateVisual()
{
    ApplyPressedScale();
    if (transition != Transition::ColorTint)
        return;
    // Disabled outranks pressed, and pressed outranks normal.
    if (Graphic* g = TargetGraphic())
        g->tint = !interactable ? disabledColor : pressed ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!Usable())
        return;
    pressed = true;
    if (EventSystem* es = EventSystem::current())
        es->SetSelectedGameObject(node);
    UpdateVisual();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    pressed = false;
    UpdateVisual();
}

void Selectable::OnDisable()
{
    // A widget disabled while held must not keep its pressed look, so the press ends here without
    // waiting for a pointer-up.
    pressed = false;
    UpdateVisual();
}

// ---- Button -------------------------------------------------------------------

void Button::Press()
{
    if (!Usable())
        return;
    GameCall::Scope scope; // a call may destroy this button's page
    for (const auto& call : onClickCalls) {
        call.Invoke();
        // Tested after each call, because any one of them can start the destruction, and neither
        // the remaining calls nor onClick should run after that.
        if (IsDestroying())
            return; // the rest of the click went with the button
    }
    onClick.InvokeFrom(this);
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}

// ---- Toggle -------------------------------------------------------------------

void Toggle::Set(bool value, bool notify)
{
    if (isOn == value)
        return;
    // Stored before the group is told. When B is turned on while A is on, the group calls
    // A.Set(false), and A looks for another toggle that is on. It has to find B, or A would switch
    // itself back on.
    isOn = value;
    ToggleGroup* g = group.Get();
    if (g && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // Runs for a toggle going on, and for the last one going off in a group that forbids it.
        // In the second case isOn is already false, so AnyTogglesOn finds none and the toggle is
        // put back on.
        if (isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    PlayEffect();
    if (notify)
        onValueChanged.InvokeFrom(this, isOn);
}

void Toggle::PlayEffect()
{
    if (Graphic* g = graphic.Get())
        g->tint.a = isOn ? 1.0f : 0.0f;
}

void Toggle::SetGroup(ToggleGroup* g)
{
    // Leaves the old group first, so that the toggle is not listed in two groups at once.
    if (ToggleGroup* old = group.Get())
        old->UnregisterToggle(this);
    group = Ref<ToggleGroup>(g);
    if (g && IsActiveAndEnabled()) {
        g->RegisterToggle(this);
        // Joining while on counts as being turned on: the other toggles in the group go off and
        // their listeners are told.
        if (isOn)
            g->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (!Usable())
        return;
    SetIsOn(!isOn);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (ToggleGroup* g = group.Get())
        g->RegisterToggle(this);
    PlayEffect();
}

void Toggle::OnDisable()
{
    Selectable::OnDisable();
    // Membership follows the enabled state, so a disabled toggle neither counts in AnyTogglesOn
    // nor gets switched off by the others. OnEnable registers it again.
    if (ToggleGroup* g = group.Get())
        g->UnregisterToggle(this);
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    // OnEnable and SetGroup can both register the same toggle, so a duplicate is ignored.
    for (auto& t : toggles)
        if (t.Get() == toggle)
            return;
    toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    // Entries whose toggle no longer exists are swept out in the same pass.
    std::erase_if(toggles, [toggle](const Ref<Toggle>& t) { return !t.Get() || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify)
{
    // Iterates over a copy, because listeners run by SetIsOn may enable, disable or regroup
    // toggles and so change the list during the loop.
    auto copy = toggles;
    for (auto& t : copy) {
        Toggle* other = t.Get();
        if (!other || other == toggle)
            continue;
        if (notify)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    for (auto& t : toggles)
        if (t.Get() && t->isOn)
            return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> out;
    for (auto& t : toggles)
        if (t.Get() && t->isOn)
            out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    bool old = allowSwitchOff;
    // With switching off forbidden, the last toggle would turn itself back on in Set. The rule is
    // lifted for the loop and restored after it.
    allowSwitchOff = true;
    auto copy = toggles;
    for (auto& t : copy)
        if (Toggle* tg = t.Get())
            tg->Set(false, notify);
    allowSwitchOff = old;
}

// ---- Slider -------------------------------------------------------------------

float Slider::Clamped(float v) const
{
    // The limits may be given in either order, so they are sorted before clamping.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

float Slider::NormalizedValue() const
{
    // An empty range would divide by zero, so it reads as 0. A reversed range works: from 10 to 0,
    // a value of 4 gives -6 / -10 = 0.6.
    if (maxValue == minValue)
        return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n)
{
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void Slider::Set(float v, bool notify)
{
    v = Clamped(v);
    // Compared after clamping, so dragging on past the end of the track raises no further events.
    if (v == value)
        return;
    value = v;
    UpdateVisuals();
    if (notify)
        onValueChanged.InvokeFrom(this, value);
}

void Slider::UpdateVisuals()
{
    float n = NormalizedValue();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto setAxis = [axis](Vector2 v, float f) {
        if (axis == 0)
            v.x = f;
        else
            v.y = f;
        return v;
    };
    // The fill stretches from the starting end to the value, and the handle sits at the value with
    // both anchors equal. At n = 0.25 in a reversed direction, the fill spans 0.75 to 1 and the
    // handle stands at 0.75. The anchors of the other axis are kept.
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 mn = setAxis(fill->anchorMin, reverse ? 1 - n : 0);
        Vector2 mx = setAxis(fill->anchorMax, reverse ? 1 : n);
        // Assigned directly, so the subtree is laid out once, by SetAnchorMax, with both anchors
        // in place.
        fill->anchorMin = mn;
        fill->SetAnchorMax(mx);
    }
    if (RectTransform* handle = handleRect.Get()) {
        float p = reverse ? 1 - n : n;
        handle->anchorMin = setAxis(handle->anchorMin, p);
        handle->SetAnchorMax(setAxis(handle->anchorMax, p));
    }
}

void Slider::UpdateDrag(const PointerEventData& e)
{
    // The track is the handle's parent rectangle, else the fill's parent, else the slider's own
    // rectangle. The parent is used because the visuals place the handle and fill by anchors
    // within it.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get())
        area = h->ParentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get())
            area = f->ParentRect();
    if (!area)
        area = node->GetComponent<RectTransform>();
    if (!area)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera, local))
        return;
    Rect r = area->GetRect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float len = vertical ? r.height : r.width;
    if (len <= 0)
        return;
    // Measures from the low edge of the track: with r.x = -100, a width of 200 and local.x = 50, n
    // is 150 / 200 = 0.75, or 0.25 once reversed.
    float n = Clamp01(((vertical ? local.y - r.y : local.x - r.x)) / len);
    SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    // The press itself moves the value to the touched point, without waiting for a drag.
    if (Usable())
        UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e)
{
    if (Usable())
        UpdateDrag(e);
}

// ---- InputField ---------------------------------------------------------------

namespace {
// Decodes UTF-8; false on malformed input.
bool DecodeUtf8(const std::string& s, std::vector<std::pair<uint32_t, std::string>>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length. A stray continuation byte
        // matches none of the patterns and yields 0, which is rejected.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size())
            return false;
        // Keeps the payload bits of the lead byte; each continuation byte then adds six more. E2
        // 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may encode, indexed by length. It rejects overlong
        // forms such as C0 80, which decodes to 0 in two bytes. Surrogates and values above
        // 0x10FFFF are refused as well.
        static const uint32_t minimum[5] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Characters ahead of a malformed byte are already in the output when false is returned,
        // so callers must discard it then.
        out.emplace_back(cp, s.substr(i, size_t(len)));
        i += size_t(len);
    }
    return true;
}

int CodepointsIn(const std::string& s)
{
    // Counts the bytes that are not continuation bytes, which equals the number of code points in
    // valid UTF-8.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}
} // namespace

// Judges one character against the text accepted so far, so callers must append each accepted
// character before asking about the next. For IntegerNumber, "1-2" becomes "12", because the minus
// sign is allowed only at the start.
bool InputField::Accepts(const std::string& current, uint32_t cp) const
{
    if (cp < 0x20 || cp == 0x7F)
        return false;
    if (characterLimit > 0 && CodepointsIn(current) >= characterLimit)
        return false;
    switch (contentType) {
    case ContentType::IntegerNumber:
        return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty());
    case ContentType::DecimalNumber:
        return (cp >= '0' && cp <= '9') || (cp == '-' && current.empty())
            || (cp == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    default:
        return true;
    }
}

void InputField::Assign(const std::string& value, bool notify)
{
    std::vector<std::pair<uint32_t, std::string>> cps;
    // Filtering starts from an empty string, since the value replaces the old text instead of
    // extending it.
    std::string filtered;
    if (!DecodeUtf8(value, cps)) {
        LogWarning(
            "InputField '" + (node ? node->GetPath() : std::string("?")) + "': text is not valid UTF-8; ignored");
        return;
    }
    for (auto& [cp, bytes] : cps)
        if (Accepts(filtered, cp))
            filtered += bytes;
    if (filtered == text)
        return;
    text = filtered;
    UpdateLabel();
    if (notify)
        onValueChanged.InvokeFrom(this, text);
}

void InputField::Type(const std::string& utf8)
{
    if (readOnly || utf8.empty())
        return;
    std::vector<std::pair<uint32_t, std::string>> cps;
    if (!DecodeUtf8(utf8, cps)) {
        LogWarning(
            "InputField '" + (node ? node->GetPath() : std::string("?")) + "': typed text is not valid UTF-8; ignored");
        return;
    }
    // Builds the result on a copy, so a batch of several characters raises a single change event.
    std::string next = text;
    for (auto& [cp, bytes] : cps)
        if (Accepts(next, cp))
            next += bytes;
    if (next == text)
        return;
    text = next;
    UpdateLabel();
    onValueChanged.InvokeFrom(this, text);
}

void InputField::Backspace()
{
    if (readOnly || text.empty())
        return;
    // Steps back over continuation bytes to the lead byte, so a whole code point goes and the rest
    // stays valid UTF-8.
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    text.erase(i);
    UpdateLabel();
    onValueChanged.InvokeFrom(this, text);
}

void InputField::UpdateLabel()
{
    // A password shows one star per code point, not per byte.
    if (Text* t = textComponent.Get())
        t->text = contentType == ContentType::Password ? std::string(size_t(CodepointsIn(text)), '*') : text;
    if (Graphic* p = placeholder.Get())
        p->SetEnabled(text.empty());
}

void InputField::ActivateInputField()
{
    // Activating a field that already has focus must not replace textAtFocus, or Escape would
    // restore half-edited text.
    if (focused || !Usable())
        return;
    focused = true;
    textAtFocus = text;
}

void InputField::DeactivateInputField()
{
    if (!focused)
        return;
    // Cleared before the event, so a listener that causes a deselect does not trigger a second
    // onEndEdit.
    focused = false;
    onEndEdit.InvokeFrom(this, text);
}

void InputField::OnSelect()
{
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect()
{
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnUpdateSelected()
{
    if (!focused)
        return;
    // Typed text is taken before the ending keys are checked, so characters arriving together with
    // Return are kept, and those arriving with Escape are undone.
    Type(Input::TypedText());
    if (Input::GetKeyDown(Input::KeyBackspace))
        Backspace();
    if (Input::GetKeyDown(Input::KeyEscape)) {
        if (text != textAtFocus) {
            text = textAtFocus;
            UpdateLabel();
            onValueChanged.InvokeFrom(this, text);
        }
        DeactivateInputField();
    } else if (Input::GetKeyDown(Input::KeyReturn)) {
        DeactivateInputField();
    }
}

} // namespace engine
