#pragma once
// Finds designer machines by name and sends them named events: at once
// (StateMachine::SendEvent), or from a routine started on the machine's own
// node, so that it ends (without sending) when that node goes away.
#include "engine/core/Routine.h"
#include "engine/core/StateMachine.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

// A check for a polling send: true means `eventName` is to be sent now.
class FsmAction {
public:
    using FsmFun = std::function<bool(std::string& eventName)>;
    explicit FsmAction(FsmFun action)
        : action(std::move(action))
    {
    }
    FsmFun action;
};

class StateMachineTool {
public:
    using Fsm = engine::StateMachine;

    // The first machine named `name` (exact match). None: throws through
    // ExceptionTool with "Cannot found FSM '<name>'".
    static Fsm* Find(const std::vector<Fsm*>& fsms, const std::string& name);

    // Waits one frame, then sends.
    static void SendEventAsyn(Fsm* fsm, const std::string& eventName);
    // Runs `action` as a nested routine, then sends.
    static void SendEventAsyn(Fsm* fsm, const std::string& eventName, engine::Routine action);
    // Each frame (the first inside the call) calls action(arg); sends at once
    // when it returns true.
    static void SendEventAsyn(
        Fsm* fsm, const std::string& eventName, std::function<bool(const std::any&)> action, std::any arg);
    // Each frame (the first inside the call) runs the checks in order; at the
    // first that succeeds, a deferred send of the event it produced starts.
    static void SendEventAsyn(Fsm* fsm, std::vector<FsmAction> actions);
};
