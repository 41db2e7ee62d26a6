#pragma once
// Interactive widgets: Button, Toggle (with ToggleGroup), Slider and
// InputField. Each reacts to the pointer events of the EventSystem only while
// it is interactable and its node is active; a non-interactable widget still
// takes the touch (nothing below it reacts).
//
// Visual transition (ColorTint): the target graphic (targetGraphic, or the
// graphic on the widget's own node) is tinted with normalColor,
// pressedColor while held, or disabledColor when not interactable.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Event.h"
#include "engine/ui/EventSystem.h"

#include <string>
#include <vector>

namespace engine {

class Graphic;
class RectTransform;
class Text;

// A call of a no-argument operation by name on a node, set in data:
// {"target": {"ref": "path"}, "method": "StartBattle"}. Every component of
// the target registered with that operation runs it (Node::CallMethod).
struct PersistentCall {
    Ref<Node> target;
    std::string method;
    void Invoke() const;
};

template <> struct FieldTraits<PersistentCall> {
    static void Read(const nlohmann::json& j, PersistentCall& out, LoadContext& ctx, const std::function<void()>& f)
    {
        if (!j.is_object() || !j.contains("target") || !j.contains("method") || !j["method"].is_string())
            throw DataError("expected {\"target\": {\"ref\": \"path\"}, \"method\": \"Name\"}");
        for (auto& [key, value] : j.items())
            if (key != "target" && key != "method")
                throw DataError("unknown key '" + key + "' in a call");
        FieldTraits<Ref<Node>>::Read(j["target"], out.target, ctx, f);
        out.method = j["method"].get<std::string>();
    }
    static void Copy(const PersistentCall& src, PersistentCall& dst, const CloneContext& ctx)
    {
        FieldTraits<Ref<Node>>::Copy(src.target, dst.target, ctx);
        dst.method = src.method;
    }
};

enum class Transition { None = 0, ColorTint = 1 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Transition transition = Transition::ColorTint;
    Color normalColor = Color::White();
    Color pressedColor { 0.784f, 0.784f, 0.784f, 1 };
    Color disabledColor { 0.784f, 0.784f, 0.784f, 0.5f };
    // The node's scale while pressed, relative to its scale at the press
    // ("pressedScale"; 1: no change). Buttons shrink a little under the finger.
    float pressedScale = 1;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value);
    bool IsPressed() const { return pressed; }
    bool IsSelected() const { return selectedNow; }
    Graphic* TargetGraphic() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override { selectedNow = true; }
    void OnDeselect() override { selectedNow = false; }
    void OnEnable() override { UpdateVisual(); }
    void OnDisable() override;

protected:
    bool Usable() const { return interactable && IsActiveAndEnabled() && !IsDestroying(); }
    void UpdateVisual();
    bool pressed = false;
    bool selectedNow = false;

private:
    void ApplyPressedScale();
    bool scaledDown = false;
    Vector3 restScale = Vector3::One();
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    // Calls set in data; they run before the listeners added by code, and
    // RemoveAllListeners leaves them alone.
    std::vector<PersistentCall> onClickCalls;

    // What a tap does: runs the calls and listeners when usable.
    void Press();
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = false;
    Ref<ToggleGroup> group;
    // The check mark: fully visible when on, transparent when off.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool GetIsOn() const { return isOn; }
    // Changes the value; listeners hear of it. In an active group, turning
    // one toggle on turns the others off (they report off first), and the
    // last toggle on stays on unless the group allows switching off.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Awake() override { PlayEffect(); }

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void PlayEffect();
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

private:
    std::vector<Ref<Toggle>> toggles;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float GetValue() const { return value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Awake() override { UpdateVisuals(); }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    float Clamped(float v) const;
};

enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Password = 7 };

// Text typed by the player (engine::Input::TypedText) while the field is
// selected. Characters the content type does not allow and control
// characters are dropped; typed text that is not valid UTF-8 is reported and
// dropped. Return ends editing, Escape ends it and restores the text from
// when editing began; both (and losing the selection) report onEndEdit.
class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
public:
    std::string text;
    int characterLimit = 0; // code points; 0 = no limit
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    // Sets the text (filtered like typing, limited) and reports the change.
    void SetText(const std::string& value) { Assign(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Assign(value, false); }
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Appends typed UTF-8 text as if typed (used by OnUpdateSelected).
    void Type(const std::string& utf8);
    void Backspace();

    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerClick(PointerEventData&) override { ActivateInputField(); }
    void OnUpdateSelected() override;
    void Awake() override { UpdateLabel(); }

private:
    void Assign(const std::string& value, bool notify);
    bool Accepts(const std::string& current, uint32_t cp) const;
    void UpdateLabel();
    bool focused = false;
    std::string textAtFocus;
};

} // namespace engine
