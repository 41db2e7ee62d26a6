/*
 * Runs a scripted demo as a chain of events. Greet, SpawnSoldiers, StartWait and March each log a
 * step and hand an event to the node's "Demo" state machine, so none of them calls the next one
 * directly. Finish sends no event: it halts the soldiers and starts a routine that plays the
 * animations, then opens and closes the page. The steps share the soldiers under `field`, looked
 * up again each time they are needed.
 */
#include "app/DemoDirector.h"

#include "analytics/AFRecorder.h"
#include "base/StateMachineTool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "ui/framework/PageManager.h"

#include <cstdio>

using engine::Log;

namespace {
std::string Stamp()
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "[frame %lld, %.2fs] ", engine::Time::frameCount, engine::Time::time);
    return buf;
}

engine::Routine WaitThenReport(float seconds)
{
    co_await engine::WaitForSeconds { seconds };
    // Keeps four characters of to_string's six decimals: 1.5 gives "1.500000" and is logged as
    // "1.50".
    Log(Stamp() + "routine: waited " + std::to_string(seconds).substr(0, 4) + " s of game time");
}
} // namespace

void DemoDirector::Register()
{
    engine::RegisterType<DemoDirector>("DemoDirector")
        .Field("soldierTemplate", &DemoDirector::soldierTemplate)
        .Field("field", &DemoDirector::field)
        .Field("label", &DemoDirector::label)
        .Field("waitSeconds", &DemoDirector::waitSeconds)
        .Field("soldiers", &DemoDirector::soldiers)
        .Method("Greet", &DemoDirector::Greet)
        .Method("SpawnSoldiers", &DemoDirector::SpawnSoldiers)
        .Method("StartWait", &DemoDirector::StartWait)
        .Method("March", &DemoDirector::March)
        .Method("Finish", &DemoDirector::Finish)
        .Method("OpenPage", &DemoDirector::OpenPage);
}

void DemoPage::Register()
{
    engine::RegisterType<DemoPage>("DemoPage").Inherit("BasePage").Method("Close", &DemoPage::Close);
}

void DemoPage::OnOpen(const std::any&)
{
    Log(Stamp() + "page: DemoPage opened");
}

void DemoPage::Close()
{
    Log(Stamp() + "page: DemoPage closes itself");
    engine::Destroy(GetNode());
}

void DemoSoldier::Register()
{
    engine::RegisterType<DemoSoldier>("DemoSoldier")
        .Field("speed", &DemoSoldier::speed)
        .Field("label", &DemoSoldier::label);
}

engine::StateMachine* DemoDirector::Machine() const
{
    return StateMachineTool::Find(GetNode()->GetComponents<engine::StateMachine>(), "Demo");
}

void DemoDirector::Trace(const std::string& line)
{
    Log(Stamp() + line);
    if (label)
        label->SetText(line);
}

void DemoDirector::Greet()
{
    Trace("machine: state Greet; deferred send of \"Ready\"");
    AFRecorder::I().Login(); // the analytics store delivers it about a second later
    StateMachineTool::SendEventAsyn(Machine(), "Ready");
}

void DemoDirector::SpawnSoldiers()
{
    for (int i = 0; i < soldiers; ++i) {
        engine::Node* copy = engine::Instantiate(*soldierTemplate.Get(), field.Get());
        copy->SetActive(true);
        // `spawned` carries on between calls, so names do not repeat: a second round of three
        // starts at Soldier4.
        copy->SetName("Soldier" + std::to_string(++spawned));
        // A row with gaps of 1.5 from x = -1.5: three soldiers stand at -1.5, 0 and 1.5. Other
        // counts are not centred.
        copy->SetLocalPosition({ static_cast<float>(i) * 1.5f - 1.5f, 0, 0 });
        auto* s = copy->GetComponent<DemoSoldier>();
        s->label = copy->GetName();
        Log(Stamp() + "clone: " + copy->GetPath() + " from template " + soldierTemplate->GetName());
    }
    Trace("machine: immediate send of \"Spawned\"");
    // Sent after the loop, so that all the clones exist by the time the machine reacts.
    Machine()->SendEvent("Spawned");
}

void DemoDirector::StartWait()
{
    Trace("machine: state Waiting; routine waits " + std::to_string(waitSeconds).substr(0, 4) + " s");
    StateMachineTool::SendEventAsyn(Machine(), "Waited", WaitThenReport(waitSeconds));
}

void DemoDirector::March()
{
    Trace("machine: state March; soldiers walk until they pass z = 3");
    marching = true;
    for (auto* s : field->GetComponentsInChildren<DemoSoldier>())
        s->SetWalking(true);
    // Succeeds once no soldier is below z = 3 and names the event through `e`; with no soldiers
    // under `field` that is at once. Those past the line walk on until Finish stops them. The
    // lambda holds `this`, so the director must outlive the check.
    std::vector<FsmAction> checks { FsmAction([this](std::string& e) {
        for (auto* s : field->GetComponentsInChildren<DemoSoldier>())
            if (s->GetNode()->GetPosition().z < 3.0f)
                return false;
        e = "Arrived";
        return true;
    }) };
    StateMachineTool::SendEventAsyn(Machine(), checks);
}

void DemoDirector::Finish()
{
    marching = false;
    for (auto* s : field->GetComponentsInChildren<DemoSoldier>())
        s->SetWalking(false);
    Trace("machine: state Done; every soldier arrived");
    StartCoroutine(ShowStates(this));
    AFRecorder::I().Level(1);
    AFRecorder::I().Level_N(1);
}

void DemoDirector::OpenPage()
{
    if (PageManager* pages = PageManager::I())
        pages->OpenPage<DemoPage>();
}

// Plays every animation state on the soldiers, then opens the page and
// closes it again, so a headless trace shows the whole round.
engine::Routine DemoDirector::ShowStates(DemoDirector* self)
{
    // Five states of one second each, so the page opens about 5 s after Finish. The soldiers are
    // collected anew per state because nodes may come or go during a wait.
    for (const char* state : { "Idle", "Atk", "Raise", "Dead", "Idle" }) {
        for (auto* s : self->field->GetComponentsInChildren<DemoSoldier>())
            if (auto* animator = s->GetNode()->GetComponentInChildren<engine::Animator>())
                animator->CrossFade(state, 0.1f);
        self->Trace(std::string("animator: every soldier plays \"") + state + "\"");
        co_await engine::WaitForSeconds { 1.0f };
    }
    self->OpenPage();
    co_await engine::WaitForSeconds { 1.5f };
    // Searches for the page instead of keeping a pointer: it may have been closed during the wait,
    // and then the loop does nothing.
    for (auto* page : engine::TheWorld().FindObjectsOfType<DemoPage>())
        page->Close();
}

void DemoDirector::Update()
{
}

void DemoSoldier::SetWalking(bool on)
{
    // Flag and animation change together here; setting `walking` directly would move the soldier
    // without its walk animation.
    walking = on;
    if (auto* animator = GetNode()->GetComponentInChildren<engine::Animator>())
        animator->CrossFade(on ? "Walk" : "Idle", 0.2f);
}

void DemoSoldier::Update()
{
    if (walking)
        GetNode()->Translate({ 0, 0, speed * engine::Time::deltaTime });
}
