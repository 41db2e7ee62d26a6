#pragma once
// UITools: conveniences on the widgets of a node. Each operation works on the
// widget component of the node itself (a Button for the button operations,
// a Text for SetText, an Image for SetImage). A null node or a node without
// that widget is bad template data: it raises GameException naming the
// operation and the node, which stops the asking operation.
//
// Sounds: SetButtonEvent plays its sound through AudioManager::PlayOneShot
// (the audio layer sits below this one; a failed sound is logged there).
// Without an audio manager the sound is skipped and the action still runs.
#include "base/BigDecimal.h"
#include "engine/core/Node.h"
#include "engine/render/Render.h"
#include "engine/ui/Selectable.h"

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class UITools {
public:
    // The button stops reacting and its image is drawn with ABManager's UIGray.
    static void SetButtonInvalid(engine::Node* node);
    // The button reacts again and its image gets its default material back.
    static void SetButtonValid(engine::Node* node);
    // Replaces every code listener of the button with one that plays `audio`
    // once and then runs `action`.
    static void SetButtonEvent(engine::Node* node, std::function<void()> action, const std::string& audio = "click");
    static void SetButtonEvent(
        engine::Button* button, std::function<void()> action, const std::string& audio = "click");
    static void SetGoldText(engine::Node* node, const BigDecimal& number);
    // The node's text label shows the text form of `content`.
    static void SetText(engine::Node* node, const std::string& content);
    static void SetText(engine::Node* node, const char* content) { SetText(node, std::string(content ? content : "")); }
    static void SetText(engine::Node* node, const BigDecimal& content) { SetText(node, content.ToString()); }
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    static void SetText(engine::Node* node, T content)
    {
        SetText(node, ToText(content));
    }
    // The node's image shows `picture` (null: no picture).
    static void SetImage(engine::Node* node, std::shared_ptr<const engine::Image> picture);

    // Shortest text that reads back as the same number ("2", "0.5", "1e+20").
    template <class T> static std::string ToText(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, value);
            return std::string(buf, res.ptr);
        }
    }

    // Plays a click or other sound of the audio bundle once.
    static void PlaySound(const std::string& audio);
};
