/*
 * Gives a test a fresh world and drives it in steps of 1/60 s. The constructor sets the
 * process-wide display size and input state before it makes the world. The pointer helpers open an
 * input frame, queue their events and then step the world, so the effect of a press or release can
 * be checked as soon as the helper returns. Frame alone steps the world without opening an input
 * frame.
 */
#pragma once
// A world with a 1080 x 1920 screen, the UI types registered and helpers to
// build canvases and widgets and to feed taps frame by frame.
#include "engine/core/Display.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

struct UiFixture : ::testing::Test {
    std::unique_ptr<engine::World> world;
    engine::EventSystem* events = nullptr;

    UiFixture()
    {
        engine::Display::width = 1080;
        engine::Display::height = 1920;
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        engine::Input::Reset();
        world = std::make_unique<engine::World>();
        events = world->CreateNode("EventSystem")->AddComponent<engine::EventSystem>();
    }
    ~UiFixture() override
    {
        // The world goes first, so input touched while its nodes are torn down is wiped by the
        // reset and does not reach the next test.
        world.reset();
        engine::Input::Reset();
    }

    engine::Canvas* MakeCanvas(const std::string& name, int order = 0, bool scaler = true)
    {
        engine::Node* n = world->CreateNode(name);
        if (scaler)
            n->AddComponent<engine::CanvasScaler>();
        auto* c = n->AddComponent<engine::Canvas>();
        c->sortingOrder = order;
        // Called after the scaler and the sorting order are in place, so the caller gets an
        // updated canvas without running a frame.
        c->UpdateCanvas();
        return c;
    }
    // A rect below `parent` centred at anchoredPosition `pos` with `size`.
    engine::RectTransform* MakeRect(
        engine::Node* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size)
    {
        engine::Node* n = world->CreateNode(name, parent);
        auto* rt = n->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    engine::Button* MakeButton(
        engine::Node* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size = { 200, 100 })
    {
        auto* rt = MakeRect(parent, name, pos, size);
        // The image is what a pointer can hit; the button shares its node.
        rt->GetNode()->AddComponent<engine::UiImage>();
        return rt->GetNode()->AddComponent<engine::Button>();
    }

    void Frame() { world->Step(1.0f / 60.0f); }
    void PressAt(engine::Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        Frame();
    }
    // The point may differ from that of PressAt: pressing at one place and releasing at another
    // plays a drag.
    void ReleaseAt(engine::Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Move(p);
        engine::Input::Release(p);
        Frame();
    }
    void MoveTo(engine::Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Move(p);
        Frame();
    }
    // Press and release fall in one input frame, so a single step sees both; PressAt followed by
    // ReleaseAt takes two steps.
    void TapAt(engine::Vector2 p)
    {
        engine::Input::BeginFrame();
        engine::Input::Press(p);
        engine::Input::Release(p);
        Frame();
    }
};
