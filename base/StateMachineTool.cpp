/*
 * Looks up machines by name and sends them events from coroutines. Each SendEventAsyn overload
 * starts one file-local routine on the machine; it waits for a frame, a nested routine or a
 * condition and then sends. The routines take their texts, functions and arguments by value,
 * because they go on after the starting call has returned.
 */
#include "base/StateMachineTool.h"

#include "base/ExceptionTool.h"

using engine::NextFrame;
using engine::Routine;

StateMachineTool::Fsm* StateMachineTool::Find(const std::vector<Fsm*>& fsms, const std::string& name)
{
    // Null entries are skipped; of several machines with the same name the earliest in the list
    // wins.
    for (Fsm* f : fsms)
        if (f && f->Name() == name)
            return f;
    ExceptionTool::ThrowException("Cannot found FSM '" + name + "'");
}

namespace {
Routine Deferred(engine::StateMachine* fsm, std::string eventName)
{
    co_await NextFrame {};
    fsm->SendEvent(eventName);
}

Routine AfterRoutine(engine::StateMachine* fsm, std::string eventName, Routine action)
{
    co_await std::move(action);
    fsm->SendEvent(eventName);
}

Routine WhenTrue(
    engine::StateMachine* fsm, std::string eventName, std::function<bool(const std::any&)> action, std::any arg)
{
    // Tested before the first wait, so a condition that already holds costs no frame.
    while (!action(arg))
        co_await NextFrame {};
    fsm->SendEvent(eventName);
}

Routine FirstCheck(engine::StateMachine* fsm, std::vector<FsmAction> actions)
{
    for (;;) {
        for (auto& a : actions) {
            // A fresh text for each check, so what a failed check wrote cannot reach the next one.
            std::string eventName;
            if (a.action(eventName)) {
                // Goes through Deferred, so the event arrives a frame after the check succeeded;
                // the return keeps later checks from sending too.
                StateMachineTool::SendEventAsyn(fsm, eventName);
                co_return;
            }
        }
        co_await NextFrame {};
    }
}
} // namespace

void StateMachineTool::SendEventAsyn(Fsm* fsm, const std::string& eventName)
{
    fsm->StartCoroutine(Deferred(fsm, eventName));
}

void StateMachineTool::SendEventAsyn(Fsm* fsm, const std::string& eventName, Routine action)
{
    fsm->StartCoroutine(AfterRoutine(fsm, eventName, std::move(action)));
}

void StateMachineTool::SendEventAsyn(
    Fsm* fsm, const std::string& eventName, std::function<bool(const std::any&)> action, std::any arg)
{
    fsm->StartCoroutine(WhenTrue(fsm, eventName, std::move(action), std::move(arg)));
}

void StateMachineTool::SendEventAsyn(Fsm* fsm, std::vector<FsmAction> actions)
{
    fsm->StartCoroutine(FirstCheck(fsm, std::move(actions)));
}
