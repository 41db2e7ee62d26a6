/*
 * Binds the widget components to the reflection registry, so that data can name a type and set its
 * members by key. One function does it with a chain per type: RegisterType gives the type its data
 * name, Inherit names a base, Field ties a key to a member pointer, and Method exposes an
 * operation by name. Bases are registered ahead of the types that inherit from them. The strings
 * are what authored data refers to, so renaming one here leaves data with the old name unmatched.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Reflection.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

void RegisterUiTypes()
{
    // The flag outlives the call, so a second call, for example through RegisterFieldTypes,
    // returns before registering anything again.
    static bool done = false;
    if (!FirstRegistration(done))
        return;
    // The render layer's types go in first, because the widgets build on that layer.
    RegisterRenderTypes();
    RegisterType<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    RegisterType<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("receivesEvents", &Canvas::receivesEvents);
    RegisterType<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);

    // Registered as a type of its own as well as a base: data can build a plain coloured
    // rectangle, and the types below take over color and raycastTarget by inheriting.
    RegisterType<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    // The data name differs from the class: data says "Image", code says UiImage. Inherit takes
    // the base's data name, not its C++ name, so it must match the string registered above.
    RegisterType<UiImage>("Image")
        .Inherit("Graphic")
        .Field("sprite", &UiImage::sprite)
        .Field("type", &UiImage::type)
        .Field("fillMethod", &UiImage::fillMethod)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("border", &UiImage::border)
        .Field("preserveAspect", &UiImage::preserveAspect);
    RegisterType<Text>("Text")
        .Inherit("Graphic")
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineSize", &Text::outlineSize);
    // Has no fields; the entry exists so that data can attach the component by name.
    RegisterType<RectMask2D>("RectMask2D");
    RegisterType<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .Field("padding", &HorizontalLayoutGroup::padding)
        .Field("center", &HorizontalLayoutGroup::center);
    RegisterType<GridLayoutGroup>("GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("columns", &GridLayoutGroup::columns)
        .Field("paddingTop", &GridLayoutGroup::paddingTop);

    // The base of Button, Toggle, Slider and InputField. Its keys are listed once here, and those
    // four add only their own.
    RegisterType<Selectable>("Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("pressedScale", &Selectable::pressedScale)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("transition", &Selectable::transition)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
    RegisterType<KeyShortcut>("KeyShortcut")
        .Field("cancel", &KeyShortcut::cancel)
        .Field("submit", &KeyShortcut::submit);
    // The key "onClick" fills the member onClickCalls, the list of target and method pairs. Press
    // is exposed as a method, so such a list can itself name another button's Press.
    RegisterType<Button>("Button")
        .Inherit("Selectable")
        .Field("onClick", &Button::onClickCalls)
        .Method("Press", &Button::Press);
    // The key "group" points at a ToggleGroup, which is registered only afterwards; base before
    // derived is the one order kept among the widget types.
    RegisterType<Toggle>("Toggle")
        .Inherit("Selectable")
        .Field("isOn", &Toggle::isOn)
        .Field("group", &Toggle::group)
        .Field("graphic", &Toggle::graphic);
    RegisterType<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    RegisterType<Slider>("Slider")
        .Inherit("Selectable")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    RegisterType<InputField>("InputField")
        .Inherit("Selectable")
        .Field("text", &InputField::text)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("readOnly", &InputField::readOnly)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder);

    RegisterType<EventSystem>("EventSystem").Field("dragThreshold", &EventSystem::dragThreshold);
}

} // namespace engine
