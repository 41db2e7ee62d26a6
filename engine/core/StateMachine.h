#pragma once
// Designer state machines: a component holding one named machine built from
// JSON. The machine calls the game's operations by name on its node (or a
// node below it) and moves between states on named events.
//
// Definition (the component's "definition" field, or an asset named by
// "asset" and read through SetMachineTextProvider):
//   { "machine": "Main", "start": "Init",
//     "states": [
//       { "name": "Init",
//         "actions": [ {"call": "Init"},                      // operation on this node
//                      {"call": "Show", "target": "Child/A"},  // ...or a descendant
//                      {"send": "Go"},                          // immediate event to itself
//                      {"sendNextFrame": "Go"},                 // deferred by one frame
//                      {"wait": 2.0, "send": "Timeout"},        // game seconds, then event
//                      {"enable": "Drag"}, {"disable": "Drag"}, // sibling machines by name
//                      {"log": "text"} ],
//         "transitions": { "StartBattle": "Battle", "FINISHED": "Idle" } } ],
//     "anyState": { "Reset": "Init" } }
// "FINISHED" fires when every action of a state has run without the state
// being left. A "wait" action only starts its timer, so "FINISHED" of a state
// with a wait fires at once, before the wait's event (put the transition on
// that event to go on after the wait). Unknown keys, states, actions or
// operations are errors naming the file, machine, state and name; the
// machine then stays disabled.
//
// Behaviour:
//  - The machine enters its start state in Start, and again each time it is
//    re-enabled after that: a re-enabled machine always restarts.
//  - SendEvent delivers inside the call. An event sent while a state's
//    actions run switches state at once; the left state's remaining actions
//    are skipped and its waits cancelled.
//  - A disabled machine (or one not yet started) ignores events.
//  - Events with no transition from the current state (nor from anyState)
//    are ignored; a state's own transition wins over anyState's.
//  - More than kMaxEntryChain state entries within one outside call (a
//    "FINISHED" that leads back, states sending each other immediate events)
//    is bad data: the machine is marked broken with an error naming the file,
//    machine and state, and stops.
//  - An operation that throws is logged (node and type) and the state's next
//    action runs.
#include "engine/core/Component.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

using MachineTextProvider = std::function<bool(const std::string& asset, std::string& text)>;
void SetMachineTextProvider(MachineTextProvider provider);

class StateMachine : public Component {
public:
    // Data fields.
    std::string machineName; // name used by lookups; the definition's "machine" if empty
    std::string asset; // definition asset name (optional)
    nlohmann::json definition; // inline definition (optional)

    const std::string& Name() const { return machineName; }
    // Current state's name; empty before the machine started or when broken.
    const std::string& ActiveStateName() const { return currentState; }
    bool IsBroken() const { return broken; }

    // Immediate delivery. Returns true if the event switched state.
    bool SendEvent(const std::string& eventName);

    // Loads the definition now (also done on Awake); returns false on error.
    bool Load();

    // Every event delivered (state switches or not), for tests and traces.
    std::function<void(const std::string& eventName, const std::string& fromState, const std::string& toState)> onEvent;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

    static constexpr int kMaxEntryChain = 64;

private:
    struct Action {
        enum Kind { Call, Send, SendNextFrame, Wait, Enable, Disable, LogText } kind;
        std::string text; // operation, event, machine name or log text
        std::string target; // Call only
        float seconds = 0; // Wait only
    };
    struct State {
        std::string name;
        std::vector<Action> actions;
        std::vector<std::pair<std::string, std::string>> transitions;
    };
    void Enter(const std::string& state);
    const State* FindState(const std::string& name) const;
    void Fail(const std::string& message);
    bool Validate();
    void CancelWaits();

    std::vector<State> states;
    std::vector<std::pair<std::string, std::string>> anyState;
    std::string startState;
    std::string currentState;
    std::string sourceName;
    bool loaded = false;
    bool broken = false;
    bool validated = false;
    unsigned entryCount = 0; // bumps on every state entry: detects re-entrant switches
    int entryDepth = 0; // Enter calls on the stack
    int entryChain = 0; // entries since the outermost Enter began
    std::vector<int> waits;
};

} // namespace engine
