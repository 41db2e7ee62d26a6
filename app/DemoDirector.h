#pragma once
// The demo scene's director: the operations its machine calls. It clones a
// soldier template, waits on game time in a routine and reports every step to
// the log, so a headless run shows the engine's loop at work.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/StateMachine.h"
#include "engine/ui/Graphic.h"

#include <string>

class DemoDirector : public engine::Component {
public:
    engine::Ref<engine::Node> soldierTemplate; // inactive node in the scene
    engine::Ref<engine::Node> field; // parent of the clones
    engine::Ref<engine::Text> label; // on-screen trace line (optional)
    float waitSeconds = 1.5f;
    int soldiers = 3;

    void Greet();
    void SpawnSoldiers();
    void StartWait();
    void March();
    void Finish();
    void OpenPage();

    void Update() override;
    static void Register();

private:
    engine::StateMachine* Machine() const;
    void Trace(const std::string& line);
    static engine::Routine ShowStates(DemoDirector* self);
    int spawned = 0;
    bool marching = false;
};

// The demo's page: a panel with a close button; closes by destroying itself.
#include "ui/framework/BasePage.h"
class DemoPage : public BasePage {
public:
    void OnOpen(const std::any& arg) override;
    void Close();
    static void Register();
};

// A clone's own behaviour: walks forward while the director marches.
class DemoSoldier : public engine::Component {
public:
    float speed = 2.0f;
    std::string label;
    bool walking = false;
    void SetWalking(bool on);
    void Update() override;
    static void Register();
};
