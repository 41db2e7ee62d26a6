/*
 * Loads a state machine from JSON and runs it by events. Load parses and checks the definition,
 * Start checks the called operations, and Enter then runs a state's actions in order. Actions and
 * timers feed events to SendEvent, which picks a transition and calls Enter again, often while an
 * outer Enter is still on the stack. entryCount tells that outer call that its state was left, and
 * the broken flag blocks all further events and entries.
 */
#include "engine/core/StateMachine.h"

#include "engine/core/GameCall.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// A function-local static is built on first use, so the provider can be set at any point of
// program start-up.
MachineTextProvider& MachineProvider()
{
    static MachineTextProvider provider;
    return provider;
}
} // namespace

void SetMachineTextProvider(MachineTextProvider provider)
{
    MachineProvider() = std::move(provider);
}

void StateMachine::Register()
{
    RegisterType<StateMachine>("StateMachine")
        .Field("machineName", &StateMachine::machineName)
        .Field("asset", &StateMachine::asset)
        .Field("definition", &StateMachine::definition);
}

// Nothing in this class sets broken back to false, so a failure is final for this component.
// Emptying currentState also makes ActiveStateName report no state.
void StateMachine::Fail(const std::string& message)
{
    broken = true;
    currentState.clear();
    LogError(sourceName + ": machine '" + machineName + "' on node '" + (GetNode() ? GetNode()->GetPath() : "?")
        + "': " + message);
}

// Makes one attempt only: loaded is set before parsing, so a later call returns the first result
// and never appends the states a second time.
bool StateMachine::Load()
{
    if (loaded)
        return !broken;
    loaded = true;
    sourceName = asset.empty() ? std::string("inline machine") : asset;
    // Works on a copy, so the component's field stays as it was. With an asset named, the parsed
    // text replaces this copy and the inline definition has no effect.
    nlohmann::json def = definition;
    if (!asset.empty()) {
        std::string text;
        if (!MachineProvider() || !MachineProvider()(asset, text)) {
            Fail("cannot read the machine asset");
            return false;
        }
        std::string error;
        if (!TryParseJsonLimited(text, "definition", def, error)) {
            Fail(error);
            return false;
        }
    }
    try {
        if (!def.is_object())
            throw DataError("the definition is not an object");
        for (auto& [k, v] : def.items())
            if (k != "machine" && k != "start" && k != "states" && k != "anyState")
                throw DataError("unknown key '" + TextExcerpt(k) + "'");
        // A name set on the component wins over the one in the definition.
        if (def.contains("machine") && machineName.empty())
            machineName = def["machine"].get<std::string>();
        if (!def.contains("start") || !def["start"].is_string())
            throw DataError("no \"start\" state");
        startState = def["start"].get<std::string>();
        if (!def.contains("states") || !def["states"].is_array())
            throw DataError("no \"states\" array");
        auto readTransitions = [](const nlohmann::json& t, std::vector<std::pair<std::string, std::string>>& out,
                                   const std::string& where) {
            if (!t.is_object())
                throw DataError(where + ": transitions must be an object of event -> state");
            for (auto& [ev, to] : t.items()) {
                if (!to.is_string())
                    throw DataError(where + ": transition '" + ev + "' does not name a state");
                out.emplace_back(ev, to.get<std::string>());
            }
        };
        for (const auto& sj : def["states"]) {
            State st;
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
                throw DataError("a state without a \"name\"");
            st.name = sj["name"].get<std::string>();
            std::string where = "state '" + st.name + "'";
            for (auto& [k, v] : sj.items())
                if (k != "name" && k != "actions" && k != "transitions")
                    throw DataError(where + ": unknown key '" + TextExcerpt(k) + "'");
            if (sj.contains("actions")) {
                for (const auto& aj : sj["actions"]) {
                    Action a {};
                    // Call this only for a key already found with contains: aj is const, and a
                    // const lookup of a missing key is undefined in the JSON library.
                    auto str = [&](const char* key) {
                        if (!aj[key].is_string())
                            throw DataError(where + ": action '" + key + "' needs a text");
                        return aj[key].get<std::string>();
                    };
                    if (!aj.is_object())
                        throw DataError(where + ": an action is not an object");
                    if (aj.contains("call")) {
                        a.kind = Action::Call;
                        a.text = str("call");
                        if (aj.contains("target"))
                            a.target = str("target");
                    } else if (aj.contains("wait")) {
                        // Tested before "send", because a wait carries that key too: {"wait": 2.0,
                        // "send": "Timeout"} would otherwise be read as an immediate send.
                        a.kind = Action::Wait;
                        std::string why;
                        if (!JsonToFloat(aj["wait"], a.seconds, why))
                            throw DataError(where + ": \"wait\" needs seconds (" + JsonExcerpt(aj["wait"]) + ")");
                        if (!aj.contains("send"))
                            throw DataError(where + ": \"wait\" needs the event to \"send\"");
                        a.text = str("send");
                    } else if (aj.contains("send")) {
                        a.kind = Action::Send;
                        a.text = str("send");
                    } else if (aj.contains("sendNextFrame")) {
                        a.kind = Action::SendNextFrame;
                        a.text = str("sendNextFrame");
                    } else if (aj.contains("enable")) {
                        a.kind = Action::Enable;
                        a.text = str("enable");
                    } else if (aj.contains("disable")) {
                        a.kind = Action::Disable;
                        a.text = str("disable");
                    } else if (aj.contains("log")) {
                        a.kind = Action::LogText;
                        a.text = str("log");
                    } else {
                        throw DataError(where + ": unknown action " + JsonExcerpt(aj));
                    }
                    st.actions.push_back(std::move(a));
                }
            }
            if (sj.contains("transitions"))
                readTransitions(sj["transitions"], st.transitions, where);
            states.push_back(std::move(st));
        }
        if (def.contains("anyState"))
            readTransitions(def["anyState"], anyState, "anyState");
        // Names are resolved only after all states are read, so a transition may point to a state
        // defined later. Enter and SendEvent rely on this check when they use FindState's result
        // without a null test.
        if (!FindState(startState))
            throw DataError("start state '" + startState + "' does not exist");
        for (auto& st : states)
            for (auto& [ev, to] : st.transitions)
                if (!FindState(to))
                    throw DataError(
                        "state '" + st.name + "': transition '" + ev + "' goes to unknown state '" + to + "'");
        for (auto& [ev, to] : anyState)
            if (!FindState(to))
                throw DataError("anyState: transition '" + ev + "' goes to unknown state '" + to + "'");
    } catch (const DataError& e) {
        Fail(e.what());
        return false;
    } catch (const nlohmann::json::exception& e) {
        // Catches type errors from the library itself, such as "machine": 5, where
        // get<std::string> throws.
        Fail(e.what());
        return false;
    }
    return true;
}

// Runs from Start, not from Load, because it needs the node's descendants and their components.
// The outcome is kept, so the tree is searched once.
bool StateMachine::Validate()
{
    if (validated)
        return !broken;
    validated = true;
    for (auto& st : states)
        for (auto& a : st.actions) {
            if (a.kind != Action::Call)
                continue;
            Node* target = a.target.empty() ? GetNode() : GetNode()->Find(a.target);
            if (!target) {
                Fail("state '" + st.name + "': call '" + a.text + "': no node '" + a.target + "'");
                return false;
            }
            // One component with the operation is enough; components without type info are passed
            // over.
            bool found = false;
            for (auto& c : target->Components()) {
                const TypeInfo* ti = FindTypeInfoFor(*c);
                if (ti && ti->FindMethod(a.text))
                    found = true;
            }
            if (!found) {
                Fail("state '" + st.name + "': no component on '" + target->GetPath() + "' has the operation '" + a.text
                    + "'");
                return false;
            }
        }
    return true;
}

void StateMachine::Awake()
{
    Load();
}

void StateMachine::Start()
{
    if (broken || !Validate())
        return;
    Enter(startState);
}

void StateMachine::OnEnable()
{
    // The first entry happens in Start; later enables restart the machine.
    if (started && !broken)
        Enter(startState);
}

// Stops the timers first, then empties currentState, so SendEvent returns false until the machine
// enters a state again.
void StateMachine::OnDisable()
{
    CancelWaits();
    ++entryCount; // abandons a state whose actions are running
    currentState.clear();
}

// Ids leave the list only here, so it can also hold timers that have already fired, including the
// one whose event caused the current entry.
void StateMachine::CancelWaits()
{
    for (int id : waits)
        StopCoroutine(id);
    waits.clear();
}

// With duplicate names the first state wins. The pointer stays valid because states is filled only
// during Load.
const StateMachine::State* StateMachine::FindState(const std::string& name) const
{
    for (auto& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Looks for the event in the current state's transitions, then in anyState, tells the hook, and
// enters the target before returning. True means Enter was called; by then the actions may already
// have moved the machine on to another state.
bool StateMachine::SendEvent(const std::string& eventName)
{
    if (broken || !IsActiveAndEnabled() || tearingDown || !started || currentState.empty())
        return false;
    GameCall::Scope scope; // this machine stays readable if an action destroys it
    const State* cur = FindState(currentState);
    std::string to;
    for (auto& [ev, st] : cur->transitions)
        if (ev == eventName) {
            to = st;
            break;
        }
    // An empty name means no match so far. If the current state has no "Reset" but anyState maps
    // it to "Init", the target becomes "Init".
    if (to.empty())
        for (auto& [ev, st] : anyState)
            if (ev == eventName) {
                to = st;
                break;
            }
    // The hook runs before the switch and also for unmatched events, which it sees with an empty
    // target. The old name is copied because the hook can itself change currentState.
    if (onEvent) {
        std::string from = currentState;
        GameCall::Run(this, "machine event hook", [&] { onEvent(eventName, from, to); });
        // The hook can run arbitrary code, so the machine may be on its way out or broken by now.
        if (tearingDown || broken)
            return false;
    }
    if (to.empty())
        return false;
    Enter(to);
    return true;
}

namespace {
// The event name is taken by value so that it lives in the coroutine frame; a reference could
// dangle while the timer is suspended. The raw machine pointer relies on the component owning the
// routine.
Routine WaitThenSend(StateMachine* machine, float seconds, std::string eventName)
{
    co_await WaitForSeconds { seconds };
    machine->SendEvent(eventName);
}
Routine NextFrameSend(StateMachine* machine, std::string eventName)
{
    co_await NextFrame {};
    machine->SendEvent(eventName);
}
} // namespace

// Makes stateName current and runs its actions, recursing when an action or "FINISHED" leads to
// another state.
void StateMachine::Enter(const std::string& stateName)
{
    if (broken)
        return;
    GameCall::Scope scope;
    // Only an outermost call resets the counter; nested entries add to it. A state whose
    // "FINISHED" leads to itself gets 64 entries, and the 65th stops the machine.
    if (entryDepth == 0)
        entryChain = 0;
    if (++entryChain > kMaxEntryChain) {
        // Timers go first, since this path returns before the regular cancel below.
        CancelWaits();
        Fail("state '" + stateName + "': more than " + std::to_string(kMaxEntryChain)
            + " state entries in one call (a cycle of \"FINISHED\" or immediate events); the machine stops");
        return;
    }
    // Lowers the depth on every way out, early returns and exceptions included. A depth left above
    // zero would keep entryChain from ever being reset.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d)
            : depth(d)
        {
            ++depth;
        }
        ~DepthGuard() { --depth; }
    } guard(entryDepth);
    CancelWaits();
    // Remembers this entry's number. If this is entry 5 and an action sends an event that switches
    // state, the counter reads 6 afterwards and the loop stops. Comparing names would miss a state
    // that re-enters itself.
    unsigned entry = ++entryCount;
    currentState = stateName;
    const State* st = FindState(stateName);
    for (const Action& a : st->actions) {
        switch (a.kind) {
        case Action::Call: {
            // Looked up again on each run, because the tree can change after Validate. A missing
            // node is logged and the next action still runs.
            Node* target = a.target.empty() ? GetNode() : GetNode()->Find(a.target);
            if (target)
                target->CallMethod(a.text);
            else
                LogError("machine '" + machineName + "': no node '" + a.target + "' for '" + a.text + "'");
            break;
        }
        case Action::Send:
            // The result can be ignored: a switch shows up in entryCount, which is checked after
            // the action.
            SendEvent(a.text);
            break;
        case Action::SendNextFrame: {
            int id = StartCoroutine(NextFrameSend(this, a.text));
            // A zero id means there is nothing to cancel later. Stored ids let CancelWaits drop
            // the event if the state is left first.
            if (id)
                waits.push_back(id);
            break;
        }
        case Action::Wait: {
            int id = StartCoroutine(WaitThenSend(this, a.seconds, a.text));
            if (id)
                waits.push_back(id);
            break;
        }
        case Action::Enable:
        case Action::Disable:
            // Names are matched when the action runs, and each machine on this node with that name
            // is switched. The loop does not skip this machine, so it can disable itself; the
            // check after the switch then ends the entry.
            for (auto* m : GetNode()->GetComponents<StateMachine>())
                if (m->Name() == a.text)
                    m->SetEnabled(a.kind == Action::Enable);
            break;
        case Action::LogText:
            Log(a.text);
            break;
        }
        if (entry != entryCount || tearingDown || broken)
            return; // an action switched state (or disabled or destroyed us): the rest is skipped
    }
    // Reached only if no action left the state. The transition is taken directly, not through
    // SendEvent, so the onEvent hook is not called and a "FINISHED" in anyState is not considered.
    for (auto& [ev, to] : st->transitions)
        if (ev == "FINISHED") {
            Enter(to);
            return;
        }
}

} // namespace engine
