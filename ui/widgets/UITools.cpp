/*
 * Changes buttons, labels and images through the node that carries them. The node-based operations
 * find their component through one checked lookup, which throws instead of returning null, so
 * callers use the result directly. Gold amounts are formatted first and then take the same path as
 * plain text, while button clicks go through a stored listener that plays a sound before the
 * action.
 */
#include "ui/widgets/UITools.h"

#include "assets/ABManager.h"
#include "audio/AudioManager.h"
#include "base/ExceptionTool.h"
#include "base/MathTool.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"

namespace {

// `widget` serves only the error message; the type W decides what is looked up. The null check
// comes first because both the lookup and the second message use the node.
template <class W> W* Widget(engine::Node* node, const char* operation, const char* widget)
{
    if (!node)
        ExceptionTool::ThrowException(std::string("UITools.") + operation + ": the node does not exist");
    W* w = node->GetComponent<W>();
    if (!w)
        ExceptionTool::ThrowException(std::string("Cannot found component '") + widget + "' on node '" + node->GetPath()
            + "' (UITools." + operation + ")");
    return w;
}

} // namespace

void UITools::PlaySound(const std::string& audio)
{
    // Without an audio manager in the scene the sound is skipped.
    if (AudioManager* manager = AudioManager::Instance())
        manager->PlayOneShot(audio);
}

void UITools::SetButtonInvalid(engine::Node* node)
{
    // Both components are looked up before either is changed, so a node lacking an Image throws
    // with its button still interactable.
    auto* button = Widget<engine::Button>(node, "SetButtonInvalid", "Button");
    auto* image = Widget<engine::UiImage>(node, "SetButtonInvalid", "Image");
    button->SetInteractable(false);
    image->SetMaterial(ABManager::I().UIGray());
}

void UITools::SetButtonValid(engine::Node* node)
{
    auto* button = Widget<engine::Button>(node, "SetButtonValid", "Button");
    auto* image = Widget<engine::UiImage>(node, "SetButtonValid", "Image");
    button->SetInteractable(true);
    image->SetMaterial(nullptr);
}

void UITools::SetButtonEvent(engine::Node* node, std::function<void()> action, const std::string& audio)
{
    SetButtonEvent(Widget<engine::Button>(node, "SetButtonEvent", "Button"), std::move(action), audio);
}

void UITools::SetButtonEvent(engine::Button* button, std::function<void()> action, const std::string& audio)
{
    if (!button)
        ExceptionTool::ThrowException("UITools.SetButtonEvent: the button does not exist");
    // Clearing first keeps repeated calls from stacking: after two calls, a click runs only the
    // second action.
    button->onClick.RemoveAllListeners();
    // The action and the sound name are held by value, since the listener runs after this call has
    // returned. An empty action leaves a button that only plays its sound.
    button->onClick.AddListener([action = std::move(action), audio] {
        PlaySound(audio);
        if (action)
            action();
    });
}

void UITools::SetGoldText(engine::Node* node, const BigDecimal& number)
{
    SetText(node, MathTool::GetGameGoldText(number));
}

void UITools::SetText(engine::Node* node, const std::string& content)
{
    Widget<engine::Text>(node, "SetText", "Text")->SetText(content);
}

void UITools::SetImage(engine::Node* node, std::shared_ptr<const engine::Image> picture)
{
    Widget<engine::UiImage>(node, "SetImage", "Image")->SetSprite(std::move(picture));
}
